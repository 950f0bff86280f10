// A loopback HTTP server (127.0.0.1, an ephemeral port) that misbehaves on purpose, for the HTTP roads'
// limits: each connection gets the head as raw bytes (status line and headers, as written), then a body
// that is streamed (a number of bytes as fast as the client takes them) or trickled (one byte at a time
// with a pause after each), after which the connection is closed. One connection at a time.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "loopback_server.h"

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
    explicit HostileServer(HostileScript script) : _script(std::move(script)) {}
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string url(const std::string& target = "/") const {
        return "http://127.0.0.1:" + std::to_string(_server.port()) + target;
    }
    // Body bytes the server got out before the client went away or the script ended.
    size_t bodyBytesSent() const { return _bodySent; }

private:
    void take(int c, const std::atomic<bool>& stop) {
        readRequestHead(c);
        answer(c, stop);
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    }
    // False once the client is gone or the server stops.
    static bool sendSome(int c, const char* data, size_t n, const std::atomic<bool>& stop) {
        while (n > 0 && !stop) {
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
        return !stop;
    }
    static bool pause(int ms, const std::atomic<bool>& stop) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
        }
        return !stop;
    }
    void answer(int c, const std::atomic<bool>& stop) {
        if (_script.trickleHead) {
            for (char ch : _script.head) {
                if (!sendSome(c, &ch, 1, stop) || !pause(_script.trickleEveryMs, stop)) {
                    return;
                }
            }
        } else if (!sendSome(c, _script.head.data(), _script.head.size(), stop)) {
            return;
        }
        const std::string chunk(_script.chunkBytes, 'x');
        for (size_t left = _script.streamBytes; left > 0;) {
            const size_t n = std::min(left, chunk.size());
            if (!sendSome(c, chunk.data(), n, stop)) {
                return;
            }
            _bodySent += n;
            left -= n;
            if (_script.pauseAfterChunkMs > 0 && !pause(_script.pauseAfterChunkMs, stop)) {
                return;
            }
        }
    }

    HostileScript _script;
    std::atomic<size_t> _bodySent{0};
    // Last, so that its thread is joined before the script and the count go.
    LoopbackServer _server{[this](int c, const std::atomic<bool>& stop) { take(c, stop); }};
};

} // namespace testnet
