// The stand-in's server hands each handler the socket of the request it answers, also across the
// requests of one kept-alive connection, without looking through the process's descriptors.
#include "ConnectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Checks that a handler can find the socket of the request it is answering, by letting it answer
// with the peer port of that socket. The client compares this with the local port of its own end,
// which is the same number on a loopback connection. Two connections stay open together and take
// turns, so an answer drawn from the wrong socket would show the other one's port.
int peerPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    return fd >= 0 && getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : -1;
}

int localPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : -1;
}

// One request on the connection; the answer's body.
std::string ask(int fd, const std::string& path) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the test program.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        return "<send failed>";
    }
    std::string answer;
    char buffer[1024];
    for (;;) {
        const size_t end = answer.find("\r\n\r\n");
        const size_t length = answer.find("Content-Length: ");
        if (end != std::string::npos && length != std::string::npos) {
            // 16 is the length of "Content-Length: ", and stoul stops at the line break after the
            // digits.
            const size_t size = std::stoul(answer.substr(length + 16));
            // The body may arrive in a later recv than the headers. The server keeps the
            // connection open, so the length, not a close, must end the reading.
            if (answer.size() >= end + 4 + size) {
                return answer.substr(end + 4, size);
            }
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return "<closed>";
        }
        answer.append(buffer, size_t(n));
    }
}

TEST(StandinConnections, EachHandlerKnowsTheSocketOfItsRequest) {
    kivo::standin::ConnectionServer server;
    server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(peerPort(kivo::standin::ConnectionServer::currentSocket())),
                        "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&] { server.listen_after_bind(); });

    auto connect = [port] {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    };
    const int first = connect(), second = connect();
    const std::string mine = std::to_string(localPort(first));
    EXPECT_EQ(ask(first, "/a"), mine);
    EXPECT_EQ(ask(second, "/b"), std::to_string(localPort(second)));
    EXPECT_EQ(ask(first, "/c"), mine);                               // the same connection, kept alive
    EXPECT_EQ(kivo::standin::ConnectionServer::currentSocket(), -1); // outside a handler
    close(first);
    close(second);

    server.stop();
    listener.join();
}

} // namespace
