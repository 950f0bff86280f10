// A listening socket on 127.0.0.1 (an ephemeral port) with a thread that takes one connection at a time
// and hands it to the owner's handler; shared by the loopback HTTP servers of the network tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace testnet {

// Reads a request up to the blank line after its head; gives up after 2 s of silence or when the client
// closes (the servers answer the same either way).
inline void readRequestHead(int c) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) {
            return;
        }
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<size_t>(n));
    }
}

class LoopbackServer {
public:
    // The handler owns the connection it is given (it closes it); stop is set once the server is going.
    using Handler = std::function<void(int connection, const std::atomic<bool>& stop)>;

    explicit LoopbackServer(Handler handler) : _handler(std::move(handler)) {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_fd, 8) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        _stop = true;
        if (_thread.joinable()) {
            _thread.join();
        }
        ::close(_fd);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return _port; }

private:
    void serve() {
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int c = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                continue;
            }
            _handler(c, _stop);
        }
    }

    Handler _handler;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace testnet
