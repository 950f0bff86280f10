// The watched connection against the scripted Connection Manager: which report each status gives, what
// ends the watch, restarts and stops, and the prober against a real listening socket.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/AppConnection.h"
#include "real_time.h"
#include "ui_harness.h"

namespace {

// Records each report; the answers are those of the application's connection (keep watching).
class Recorder : public AppConnection {
public:
    ~Recorder() override { finish(); }
    HRESULT onStarted() override { return note("started"); }
    HRESULT onFailed() override { return note("failed"); }
    HRESULT onConnected() override { return note("connected"); }
    HRESULT onDisconnected() override { return note("disconnected"); }
    HRESULT onWaiting() override { return note("waiting"); }
    HRESULT onFinished() override { return note("finished"); }
    std::vector<std::string> reports() {
        std::lock_guard<std::mutex> g(mu);
        return log;
    }
    // The worker reports in real time.
    bool waitFor(size_t count) {
        return testsupport::waitUntil([&] { return reports().size() >= count; });
    }

private:
    HRESULT note(const char* what) {
        std::lock_guard<std::mutex> g(mu);
        log.push_back(what);
        return 0;
    }
    std::mutex mu;
    std::vector<std::string> log;
};

class Connection : public ::testing::Test {
protected:
    void SetUp() override { platform::setConnectionScripted(true); }
    void TearDown() override { platform::setConnectionScripted(false); }
};

TEST_F(Connection, EachStatusGivesItsReport) {
    struct Case {
        DWORD status;
        const char* report; // null: no report, the watch goes on
    } cases[] = {{0x10, "connected"}, {0x20, "disconnected"}, {0x21, "failed"},       {0x33, "failed"},
                 {0x40, "waiting"},   {0x41, "waiting"},      {0x02, "disconnected"}, {0x06, "disconnected"},
                 {0x00, nullptr},     {0x01, nullptr}};
    for (const Case& c : cases) {
        Recorder r;
        ASSERT_EQ(r.start(L"http://portal.example", 0), S_OK);
        ASSERT_TRUE(r.waitFor(1));
        platform::pushConnectionStatus(c.status);
        if (c.report) {
            ASSERT_TRUE(r.waitFor(2)) << std::hex << c.status;
            EXPECT_EQ(r.reports()[1], c.report) << std::hex << c.status;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(r.reports().size(), 1u) << std::hex << c.status;
        }
        EXPECT_TRUE(r.watching()) << std::hex << c.status;
        EXPECT_EQ(r.lastStatus(), c.status);
    }
}

TEST_F(Connection, TheBaseEndsItsWatchOnAFailureOrDrop) {
    AppConnection base;
    ASSERT_EQ(base.start(L"http://portal.example", 0), S_OK);
    ASSERT_TRUE(testsupport::waitUntil([] { return platform::openConnectionCount() > 0; }));
    platform::pushConnectionStatus(CONNMGR_STATUS_CONNECTIONFAILED);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !base.watching(); }));
    EXPECT_EQ(platform::openConnectionCount(), 0); // released
}

TEST_F(Connection, RestartsStopsAndTheExitNeverLeaveAWorkerBehind) {
    EXPECT_EQ(AppConnection().start(L"ftp://portal.example", 0), E_INVALIDARG); // no mapping, no worker
    Recorder r;
    ASSERT_EQ(r.start(L"http://portal.example", 0), S_OK);
    r.stop(); // asked at once, while the worker may still be establishing: honoured, not timed out
    EXPECT_FALSE(r.watching()); // a stop that timed out would leave the worker watching
    ASSERT_EQ(r.start(L"http://portal.example", 0), S_OK);
    ASSERT_EQ(r.start(L"http://portal.example:8080/", 0), S_OK); // the first watch ends before the next
    ASSERT_TRUE(r.waitFor(5));
    EXPECT_EQ(platform::openConnectionCount(), 1);
    std::vector<std::string> reports = r.reports();
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports.back(), "started");
    // The application's connection goes with the exit sequence while its worker watches.
    ASSERT_EQ(startAppConnection(L"http://portal.example"), S_OK);
    ASSERT_NE(appConnection(), nullptr);
    platform::pushConnectionStatus(CONNMGR_STATUS_DISCONNECTED); // no main frame: no timer, still watching
    stopAppConnection();
    EXPECT_EQ(appConnection(), nullptr);
}

// The application's connection arms the main frame's timers: 1013 when connected, 1012 on a failure or
// drop, none while waiting for a path.
class AppConnectionTimers : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::setConnectionScripted(true);
        spy = std::make_unique<testui::MessageSpy>();
        frame = spy->create(WS_POPUP, 0, 0, 10, 10);
    }
    void TearDown() override {
        platform::setConnectionScripted(false);
        spy.reset();
        testui::UiTest::TearDown();
    }
    std::vector<WPARAM> timers() {
        std::vector<WPARAM> ids;
        for (const auto& e : spy->entries()) {
            if (e.hwnd == frame && e.message == WM_TIMER) {
                ids.push_back(e.wParam);
            }
        }
        return ids;
    }
    std::unique_ptr<testui::MessageSpy> spy;
    HWND frame = nullptr;
};

TEST_F(AppConnectionTimers, EachStatusArmsItsTimer) {
    struct Case {
        DWORD status;
        WPARAM timer; // 0: none
    } cases[] = {{0x10, kConnectionRefreshTimerId},
                 {0x20, kConnectionRetryTimerId},
                 {0x21, kConnectionRetryTimerId},
                 {0x02, kConnectionRetryTimerId},
                 {0x40, 0}};
    for (const Case& c : cases) {
        MapAppConnection connection([this] { return frame; });
        ASSERT_EQ(connection.start(L"http://portal.example", 0), S_OK);
        ASSERT_TRUE(testsupport::waitUntil([] { return platform::openConnectionCount() > 0; }));
        platform::pushConnectionStatus(c.status);
        ASSERT_TRUE(testsupport::waitUntil([&] { return connection.lastStatus() == c.status; }));
        // The report follows the read: its timer, or for a status without one a moment without any.
        if (c.timer) {
            EXPECT_TRUE(testsupport::waitUntil([] { return platform::nextTimerDueMs() != 0; }));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        spy->clear();
        testui::advance(kConnectionRefreshMs);
        std::vector<WPARAM> fired = timers();
        if (c.timer) {
            ASSERT_FALSE(fired.empty()) << std::hex << c.status;
            EXPECT_EQ(fired.front(), c.timer) << std::hex << c.status;
        } else {
            EXPECT_TRUE(fired.empty()) << std::hex << c.status;
        }
        EXPECT_TRUE(connection.watching()); // the application's watch never ends by itself
        KillTimer(frame, kConnectionRetryTimerId);
        KillTimer(frame, kConnectionRefreshTimerId);
    }
}

TEST(ConnectionProber, ConnectedWhileTheServiceHostListens) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);

    Recorder r;
    platform::setConnectionProbeTarget("127.0.0.1", port);
    ASSERT_EQ(r.start(L"http://portal.example", 0), S_OK);
    ASSERT_TRUE(r.waitFor(2));
    EXPECT_EQ(r.reports()[1], "connected");
    r.stop();
    ::close(listener);
    Recorder unreachable;
    ASSERT_EQ(unreachable.start(L"http://portal.example", 0), S_OK);
    ASSERT_TRUE(unreachable.waitFor(2));
    EXPECT_EQ(unreachable.reports()[1], "failed");
    platform::setConnectionProbeTarget("", 0);
}

} // namespace
