// Both HTTP roads against a server that misbehaves on purpose: an answer too big to hold, and answers
// that come too slowly to be worth a worker.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "NetTestSupport.h"
#include "foundation/net/HttpRequestWrapper.h"
#include "foundation/net/NetConnectionWin.h"
#include "foundation/net/NetLimits.h"
#include "hostile_server.h"

using namespace nettest;
using testnet::HostileScript;
using testnet::HostileServer;

namespace {

// Runs both roads against a HostileServer that plays a HostileScript: a raw head, then a number of
// body bytes, optionally in small chunks with pauses. Each test first lowers the shared limits,
// then fetches and checks that the last event is an error and that the road gave up early;
// TearDown restores the limits. The head below lacks the blank line that ends a header block, so
// every script must add its own "\r\n", after a Content-Length line if it wants one.
constexpr const char* kHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";

// One byte every 100 ms: the 400 bytes would take about 40 seconds, with no single long silence on
// the way.
HostileScript trickled() {
    HostileScript s{std::string(kHead) + "\r\n"};
    s.streamBytes = 400;
    s.chunkBytes = 1;
    s.pauseAfterChunkMs = 100;
    return s;
}

// 1024 bytes every 20 ms is a steady 50 KB a second, but 4 GiB at that pace would take most of a
// day.
HostileScript endless() {
    HostileScript s{std::string(kHead) + "\r\n"};
    s.streamBytes = size_t(1) << 32;
    s.chunkBytes = 1024;
    s.pauseAfterChunkMs = 20;
    return s;
}

class HostileRoads : public StandinTest {
protected:
    void TearDown() override {
        netLimits().reset();
        StandinTest::TearDown();
    }

    // The asynchronous road's events for one request to the server.
    static std::vector<std::string> fetchAsync(const HostileServer& server, std::string* body = nullptr) {
        // Lives until the function returns, past the release of the connection that calls it.
        Recorder recorder;
        NetConnectionWin* connection = new NetConnectionWin();
        connection->setListener(&recorder);
        // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(connection->request(platform::fromUtf8(server.url()).c_str()));
        EXPECT_TRUE(pumpUntil([&] { return recorder.finished(); }));
        connection->release();
        if (body) {
            *body = recorder.body;
        }
        return recorder.events;
    }
    // Needs no pumping: every event has been delivered by the time request returns.
    static std::vector<std::string> fetchSync(const HostileServer& server) {
        Recorder recorder;
        HttpRequestWrapper* wrapper = new HttpRequestWrapper();
        wrapper->setListener(&recorder);
        EXPECT_TRUE(wrapper->request(platform::fromUtf8(server.url()).c_str()));
        wrapper->release();
        return recorder.events;
    }
};

TEST_F(HostileRoads, AnAsynchronousBodyPastTheLimitIsAnError) {
    constexpr size_t kLimit = 1 << 20;
    netLimits().bodyLimitBytes = kLimit;
    {
        // Nothing announces the size, so the excess can only be noticed by counting the bytes as
        // they come.
        HostileScript script{std::string(kHead) + "\r\n"}; // no length: ends with the connection
        script.streamBytes = 64 << 20;
        HostileServer server(script);
        EXPECT_EQ(fetchAsync(server), (std::vector<std::string>{"error"}));
        EXPECT_LT(server.bodyBytesSent(), size_t(64) << 20); // the road stopped reading
    }
    {
        // 1048577 is one byte more than the limit of 1 << 20 = 1048576, so this is the smallest
        // announced body that must fail.
        HostileScript script{std::string(kHead) + "Content-Length: 1048577\r\n\r\n"};
        script.streamBytes = kLimit + 1;
        HostileServer server(script);
        EXPECT_EQ(fetchAsync(server), (std::vector<std::string>{"error"}));
    }
    {
        HostileScript script{std::string(kHead) + "\r\n"};
        // The limit itself is allowed; only a body above it fails.
        script.streamBytes = kLimit; // up to the limit is an answer
        HostileServer server(script);
        std::string body;
        const auto events = fetchAsync(server, &body);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "complete");
        EXPECT_EQ(body.size(), kLimit);
    }
}

// The synchronous road delivers chunks as they come: past the same limit its last word is an error, and
// it stops reading.
TEST_F(HostileRoads, ASynchronousBodyPastTheLimitIsAnError) {
    constexpr size_t kLimit = 1 << 20;
    // The same setting as for the asynchronous road: one limit governs both.
    netLimits().bodyLimitBytes = kLimit;
    struct Case {
        std::string lengthHeader;
        size_t bytes;
        bool answer;
    };
    const Case cases[] = {
        {"", size_t(64) << 20, false},                      // no length: ends with the connection
        {"Content-Length: 1048577\r\n", kLimit + 1, false}, // announced past the limit
        {"", kLimit, true},                                 // up to the limit is an answer
    };
    for (const Case& c : cases) {
        HostileScript script{std::string(kHead) + c.lengthHeader + "\r\n"};
        script.streamBytes = c.bytes;
        HostileServer server(script);
        Recorder recorder;
        HttpRequestWrapper* wrapper = new HttpRequestWrapper();
        wrapper->setListener(&recorder);
        EXPECT_TRUE(wrapper->request(platform::fromUtf8(server.url()).c_str()));
        wrapper->release();
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back(), c.answer ? "complete" : "error") << c.bytes;
        // Holds for the failed cases as well: bytes past the limit are never handed to the
        // listener.
        EXPECT_LE(recorder.body.size(), kLimit);
        if (c.answer) {
            EXPECT_EQ(recorder.body.size(), kLimit);
        } else if (c.bytes > 2 * kLimit) {
            // Checked for the 64 MiB case only. A body one byte over the limit may be sent in full
            // before the road hangs up, so its count would prove nothing.
            EXPECT_LT(server.bodyBytesSent(), c.bytes); // the road stopped reading
        }
    }
}

TEST_F(HostileRoads, SlowServersCannotHoldTheAsynchronousWorkers) {
    // The usual time-out stays as it is and the other three limits are lowered, so the short run
    // is owed to those.
    netLimits().pool.store({kPoolLimitDefaults.timeoutMs, 100, 500, 1500});
    for (const HostileScript& script : {trickled(), endless()}) {
        HostileServer server(script);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fetchAsync(server), (std::vector<std::string>{"error"}));
        // Left alone, the trickle would last about 40 seconds and the endless body for hours, so
        // ending within 5 means the road cut it off.
        EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
    }
}

TEST_F(HostileRoads, SlowServersCannotHoldTheSynchronousCaller) {
    netLimits().sync.store({kSyncLimitDefaults.timeoutMs, 100, 500, 1500});
    for (const HostileScript& script : {trickled(), endless()}) {
        HostileServer server(script);
        const auto start = std::chrono::steady_clock::now();
        const auto events = fetchSync(server);
        ASSERT_FALSE(events.empty());
        // This road passes things on as they come, so the response is out before the slowness is
        // known. The asynchronous road reports the error alone for the same scripts.
        EXPECT_EQ(events.front(), "response 200 text/plain");
        EXPECT_EQ(events.back(), "error");
        EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(5)));
    }
}

} // namespace
