// The internet calls against a server that misbehaves on purpose: lengths that cannot be trusted, and
// answers that come too slowly to be worth waiting for.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "hostile_server.h"
#include "platform/inet.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "real_time.h"

namespace {

using testnet::HostileScript;
using testnet::HostileServer;
using Clock = std::chrono::steady_clock;

// Checks that opening and reading a URL end with a definite error when the server's lengths
// contradict each other or its bytes come too slowly, and that a slow reader is spared. A test
// scripts a HostileServer, opens its URL on the session made in SetUp, and drains the body with
// readAll. Limits go on the session through set() before open(), so that the request is opened
// under them. A fault in the headers shows as a null handle from open(), one in the body as a
// false readAll.
class InetHostile : public ::testing::Test {
protected:
    void SetUp() override {
        session = InternetOpenW(L"InetHostile", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    }
    void TearDown() override { InternetCloseHandle(session); }

    // ASSERT_TRUE needs a void function, and when it fails it leaves only this helper: the test is
    // marked failed but runs on.
    void set(DWORD option, DWORD value) {
        ASSERT_TRUE(InternetSetOptionW(session, option, &value, sizeof value));
    }
    HINTERNET open(const HostileServer& server) {
        return InternetOpenUrlW(session, platform::fromUtf8(server.url()).c_str(), nullptr, 0, 0, 0);
    }
    // Reads to the end; false with the error of the failed read.
    static bool readAll(HINTERNET h, std::string& body, DWORD& error) {
        char buffer[6144];
        for (;;) {
            DWORD got = 0;
            // The error is fetched before any other call can replace it. Bytes appended by earlier
            // reads stay in body, so the caller can see how far the answer got.
            if (!InternetReadFile(h, buffer, sizeof buffer, &got)) {
                error = GetLastError();
                return false;
            }
            // A successful read of zero bytes is the end of the body, not an error.
            if (got == 0) {
                return true;
            }
            body.append(buffer, got);
        }
    }

    HINTERNET session = nullptr;
};

TEST_F(InetHostile, LengthsThatOverflowOrDisagreeFailTheAnswer) {
    struct Case {
        const char* lengths;
        bool accepted;
    };
    // 18446744073709551616 is 2 to the 64th, which would wrap to 0 in unchecked 64-bit arithmetic.
    // Repeated lengths pass only when they agree, and the accepted 5 is the size of "hello".
    const Case cases[] = {
        {"Content-Length: 99999999999999999999999\r\n", false},
        {"Content-Length: 18446744073709551616\r\n", false}, // one past 64 bits
        {"Content-Length: 5\r\nContent-Length: 7\r\n", false},
        {"Content-Length: 5, 7\r\n", false},
        {"Content-Length: 5x\r\n", false},
        {"Content-Length: 5\r\nContent-Length: 5\r\n", true},
        {"Content-Length: 5, 5\r\n", true},
        {"Content-Length: 5\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengths);
        HostileServer server(HostileScript{std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n") +
                                           c.lengths + "Connection: close\r\n\r\nhello"});
        HINTERNET h = open(server);
        if (!c.accepted) {
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_INVALID_SERVER_RESPONSE));
            // Matters only when the expectation above failed and a handle came back after all.
            InternetCloseHandle(h);
            continue;
        }
        ASSERT_NE(h, nullptr) << GetLastError();
        std::string body;
        DWORD error = 0;
        EXPECT_TRUE(readAll(h, body, error)) << error;
        EXPECT_EQ(body, "hello");
        InternetCloseHandle(h);
    }
}

// A byte every 100 ms never trips the receive time-out; the minimum rate ends it, in the headers and in
// the body alike.
TEST_F(InetHostile, TrickledAnswersFailTheMinimumRate) {
    set(KIVO_INTERNET_OPTION_MIN_RATE, 100);
    set(KIVO_INTERNET_OPTION_MIN_RATE_WINDOW, 600);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    {
        // At 100 ms a byte the 200 body bytes alone would take 20 seconds, so the limit of four
        // shows that the call was cut off and did not simply run out.
        HostileScript script{head + std::string(200, 'x')};
        script.trickleHead = true;
        HostileServer server(script);
        const auto start = Clock::now();
        EXPECT_EQ(open(server), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
        EXPECT_LT(Clock::now() - start, testsupport::scaled(std::chrono::seconds(4)));
    }
    {
        HostileScript script{head};
        script.streamBytes = 200;
        script.chunkBytes = 1;
        script.pauseAfterChunkMs = 100;
        HostileServer server(script);
        // The head is not trickled here, so the open succeeds and the failure has to come from the
        // reads.
        HINTERNET h = open(server);
        ASSERT_NE(h, nullptr) << GetLastError();
        const auto start = Clock::now();
        std::string body;
        DWORD error = 0;
        EXPECT_FALSE(readAll(h, body, error));
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
        EXPECT_LT(Clock::now() - start, testsupport::scaled(std::chrono::seconds(4)));
        EXPECT_LT(body.size(), 200u);
        InternetCloseHandle(h);
    }
}

TEST_F(InetHostile, TheDeadlineEndsAnAnswerThatNeverEnds) {
    set(KIVO_INTERNET_OPTION_MIN_RATE, 100); // kept well above by the server
    set(KIVO_INTERNET_OPTION_MIN_RATE_WINDOW, 300);
    set(KIVO_INTERNET_OPTION_DEADLINE, 800);
    HostileScript script{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n"};
    // 1 GiB in 1024-byte chunks, 20 ms apart, would take more than five hours; the stream cannot
    // finish by itself within the test.
    script.streamBytes = 1 << 30;
    script.chunkBytes = 1024;
    script.pauseAfterChunkMs = 20;
    HostileServer server(script);
    // Taken before the open, so the lower bound of 800 ms holds even if the deadline starts
    // counting there.
    const auto start = Clock::now();
    HINTERNET h = open(server);
    ASSERT_NE(h, nullptr) << GetLastError();
    std::string body;
    DWORD error = 0;
    EXPECT_FALSE(readAll(h, body, error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(800));
    EXPECT_LT(took, testsupport::scaled(std::chrono::seconds(4)));
    // More than one chunk arrived: the deadline cut a flowing stream, not a stalled one.
    EXPECT_GT(body.size(), 1024u);
    InternetCloseHandle(h);
}

// The rate is the server's: a reader that takes its time (the transfer pauses meanwhile) is not cut off.
TEST_F(InetHostile, ASlowReaderIsNotTakenForASlowServer) {
    set(KIVO_INTERNET_OPTION_MIN_RATE, 1000000);
    set(KIVO_INTERNET_OPTION_MIN_RATE_WINDOW, 300);
    HostileScript script{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2097152\r\n\r\n"};
    script.streamBytes = 2097152;
    HostileServer server(script);
    HINTERNET h = open(server);
    ASSERT_NE(h, nullptr) << GetLastError();
    char buffer[6144];
    DWORD got = 0;
    ASSERT_TRUE(InternetReadFile(h, buffer, sizeof buffer, &got));
    // The pause is longer than three of the 300 ms windows, with most of the body still unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::string body;
    DWORD error = 0;
    EXPECT_TRUE(readAll(h, body, error)) << error;
    // got still holds the count of the first read, because readAll keeps its own; the two together
    // must make the whole body.
    EXPECT_EQ(body.size() + got, 2097152u);
    InternetCloseHandle(h);
}

} // namespace
