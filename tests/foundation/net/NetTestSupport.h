// Shared by the HTTP tests: a recording listener, the draw-loop pump, a canned-answer loopback server for
// header shapes the stand-in does not make, and the stand-in itself (one per test program).
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/net/NetListener.h"
#include "foundation/net/NetResponse.h"
#include "loopback_server.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "real_time.h"
#include "standin/StandinProcess.h"

namespace nettest {

inline std::atomic<bool> gInDrawLoopTick{false};

// Ticks the draw loop (as the UI thread does every frame) until done() or the time, scaled, is up: the
// workers and the servers run in real time.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = testsupport::kRealLimit.count()) {
    const auto tick = [] {
        gInDrawLoopTick = true;
        DrawLoop::getInstance()->tick();
        gInDrawLoopTick = false;
    };
    tick();
    return testsupport::waitUntil(done, tick, std::chrono::milliseconds(timeoutMs));
}

// Ticks for a while, after which what should not come has had its chance.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

// Records every listener call as a line ("response 200 image/png", "data 6144", "complete", "error").
class Recorder : public NetListener {
public:
    ~Recorder() override { releaseAndClear(response); }

    void onResponse(NetResponse* r, int32_t) override {
        note();
        if (r) {
            setRetained(response, r);
            BasicString* type = r->contentType();
            events.push_back("response " + std::to_string(r->statusCode()) + " " +
                             (type && type->c_str() ? platform::toUtf8(type->c_str()) : ""));
        } else {
            events.push_back("response null");
        }
        if (onEvent) {
            onEvent("response");
        }
    }
    void onData(const uint8_t* bytes, int32_t length) override {
        note();
        body.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        events.push_back("data " + std::to_string(length));
        if (onEvent) {
            onEvent("data");
        }
    }
    void onError(NetError*, int32_t) override {
        note();
        events.push_back("error");
        if (onEvent) {
            onEvent("error");
        }
    }
    void onComplete() override {
        note();
        events.push_back("complete");
        if (onEvent) {
            onEvent("complete");
        }
    }

    bool finished() const {
        return !events.empty() && (events.back() == "complete" || events.back() == "error");
    }
    std::string header(const wchar_t* name) const {
        auto* map = response ? dynamic_cast<BasicNetHeaderMap*>(response->headers()) : nullptr;
        BasicString* value = map ? map->get(name) : nullptr;
        return value ? platform::toUtf8(value->c_str()) : "<absent>";
    }

    std::vector<std::string> events;
    std::string body;
    NetResponse* response = nullptr;
    DWORD expectedThread = GetCurrentThreadId();
    bool requireDrawLoop = false; // the asynchronous road calls only from inside the delivery job
    bool wrongPlace = false;
    std::function<void(const char*)> onEvent;

private:
    void note() {
        if (GetCurrentThreadId() != expectedThread || (requireDrawLoop && !gInDrawLoopTick)) {
            wrongPlace = true;
        }
    }
};

// Answers every connection with one canned reply (raw bytes), on 127.0.0.1.
class CannedServer {
public:
    explicit CannedServer(std::string reply) : _reply(std::move(reply)) {}
    std::wstring url(const std::string& target = "/") const {
        return platform::fromUtf8("http://127.0.0.1:" + std::to_string(_server.port()) + target);
    }
    int requests() const { return _served; }

private:
    void take(int c) {
        testnet::readRequestHead(c);
        ::send(c, _reply.data(), _reply.size(), MSG_NOSIGNAL);
        ::shutdown(c, SHUT_WR);
        ::close(c);
        ++_served;
    }

    std::string _reply;
    std::atomic<int> _served{0};
    // Last, so that its thread is joined before the reply and the count go.
    testnet::LoopbackServer _server{[this](int c, const std::atomic<bool>&) { take(c); }};
};

// A test with the stand-in running (started once per program) and the UI thread's pool in place.
class StandinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One stand-in for the whole program; the static's destructor stops it at exit.
        static kivo::standin::harness::StandinProcess process;
        standin = &process;
        ASSERT_TRUE(standin->start());
        createGlobalAutoreleasePool();
    }
    void SetUp() override { ASSERT_TRUE(standin->reset()); }
    void TearDown() override { renewGlobalAutoreleasePool(); }

    static std::wstring url(const std::string& target) { return platform::fromUtf8(standin->url(target)); }

    static inline kivo::standin::harness::StandinProcess* standin = nullptr;
};

inline const char* kTile = "/tiles/map/L2/7947/3601.png";

} // namespace nettest
