// One connection at a time per worker thread: its requests are read and answered in turn (keep-alive, as
// the library does), with the socket noted for the thread while they are.
#include "ConnectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace kivo::standin {
namespace {

thread_local int tSocket = -1;

// How long one wait for the socket lasts at most, so that a stopping server is noticed.
constexpr int kWaitSliceMs = 50;

// Waits for the event up to the time-out; false on a time-out or an error.
bool waitFor(int fd, short event, time_t sec, time_t usec) {
    pollfd p{fd, event, 0};
    int ms = static_cast<int>(sec * 1000 + usec / 1000);
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 && !(p.revents & (POLLERR | POLLNVAL));
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ip.clear();
    port = -1;
    if (rc != 0 || a.ss_family != AF_INET) {
        return;
    }
    const auto& in = reinterpret_cast<const sockaddr_in&>(a);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in.sin_port);
}

// The accepted socket as the library's request reader wants it: reads come from a small buffer (the
// header reader takes a byte at a time), writes go straight out, both within the server's time-outs.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
        : _fd(fd), _readSec(readSec), _readUsec(readUsec), _writeSec(writeSec), _writeUsec(writeUsec) {}

    bool is_readable() const override { return buffered() || waitFor(_fd, POLLIN, _readSec, _readUsec); }
    // Bytes of the next request already read.
    bool buffered() const { return _at < _filled; }
    bool is_writable() const override { return waitFor(_fd, POLLOUT, _writeSec, _writeUsec); }

    ssize_t read(char* out, size_t size) override {
        if (_at == _filled) {
            if (!waitFor(_fd, POLLIN, _readSec, _readUsec)) {
                return -1;
            }
            ssize_t n;
            do {
                n = ::recv(_fd, _buffer, sizeof _buffer, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) {
                return n;
            }
            _at = 0;
            _filled = static_cast<size_t>(n);
        }
        const size_t take = std::min(size, _filled - _at);
        std::memcpy(out, _buffer + _at, take);
        _at += take;
        return static_cast<ssize_t>(take);
    }
    ssize_t write(const char* data, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        ssize_t n;
        do {
            n = ::send(_fd, data, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(_fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(_fd, false, ip, port); }
    socket_t socket() const override { return _fd; }

private:
    int _fd;
    time_t _readSec, _readUsec, _writeSec, _writeUsec;
    char _buffer[4096];
    size_t _at = 0, _filled = 0;
};

} // namespace

int ConnectionServer::currentSocket() {
    return tSocket;
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
    tSocket = sock;
    ConnectionStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                            write_timeout_usec_);
    bool ok = false;
    // Up to the keep-alive count of requests, each awaited for the keep-alive time-out while the server runs.
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        bool readable = false;
        while (svr_sock_ != INVALID_SOCKET && std::chrono::steady_clock::now() < until) {
            if (stream.buffered() || waitFor(sock, POLLIN, 0, kWaitSliceMs * 1000)) {
                readable = true;
                break;
            }
        }
        if (!readable) {
            break;
        }
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed) {
            break;
        }
    }
    tSocket = -1;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace kivo::standin
