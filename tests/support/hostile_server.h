// A loopback HTTP server (127.0.0.1, an ephemeral port) that misbehaves on purpose, for the HTTP roads'
// limits: each connection gets the head as raw bytes (status line and headers, as written), then a body
// that is streamed (a number of bytes as fast as the client takes them) or trickled (one byte at a time
// with a pause after each), after which the connection is closed. One connection at a time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace testnet {

struct HostileScript {
    std::string head; // sent first, a byte at a time when trickleHead
    bool trickleHead = false;
    size_t streamBytes = 0; // then this many body bytes, in chunks of chunkBytes
    size_t chunkBytes = 16384;
    int pauseAfterChunkMs = 0; // between chunks
    int trickleEveryMs = 100;  // the pause after each trickled byte
};

class HostileServer {
public:
    explicit HostileServer(HostileScript script) : _script(std::move(script)) {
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
    ~HostileServer() {
        _stop = true;
        if (_thread.joinable()) {
            _thread.join();
        }
        ::close(_fd);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string url(const std::string& target = "/") const {
        return "http://127.0.0.1:" + std::to_string(_port) + target;
    }
    // Body bytes the server got out before the client went away or the script ended.
    size_t bodyBytesSent() const { return _bodySent; }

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
            readRequest(c);
            answer(c);
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    }
    static void readRequest(int c) {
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
    // False once the client is gone or the server stops.
    bool sendSome(int c, const char* data, size_t n) {
        while (n > 0 && !_stop) {
            pollfd q{c, POLLOUT, 0};
            if (::poll(&q, 1, 50) <= 0) {
                continue;
            }
            const ssize_t sent = ::send(c, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                continue;
            }
            if (sent <= 0) {
                return false;
            }
            data += sent;
            n -= static_cast<size_t>(sent);
        }
        return !_stop;
    }
    bool pause(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!_stop && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
        }
        return !_stop;
    }
    void answer(int c) {
        if (_script.trickleHead) {
            for (char ch : _script.head) {
                if (!sendSome(c, &ch, 1) || !pause(_script.trickleEveryMs)) {
                    return;
                }
            }
        } else if (!sendSome(c, _script.head.data(), _script.head.size())) {
            return;
        }
        const std::string chunk(_script.chunkBytes, 'x');
        for (size_t left = _script.streamBytes; left > 0;) {
            const size_t n = std::min(left, chunk.size());
            if (!sendSome(c, chunk.data(), n)) {
                return;
            }
            _bodySent += n;
            left -= n;
            if (_script.pauseAfterChunkMs > 0 && !pause(_script.pauseAfterChunkMs)) {
                return;
            }
        }
    }

    HostileScript _script;
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<size_t> _bodySent{0};
    std::thread _thread;
};

} // namespace testnet
