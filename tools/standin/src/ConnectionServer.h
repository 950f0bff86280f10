// The stand-in's HTTP server: the library's, except that it serves each accepted connection itself, so
// that a handler can learn the socket of the request it is answering. Some faults must write past the
// library's answer or cut the connection without one.
#pragma once

#include <httplib.h>

namespace kivo::standin {

class ConnectionServer : public httplib::Server {
public:
    // The socket of the connection whose request the calling thread is handling, or -1 outside a handler.
    static int currentSocket();

private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace kivo::standin
