// The panorama host against the stand-in's photographs: full screen while the viewer runs, the exit
// button and the dialog's cancel both leave it and give the last place back, and the host is kept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetConnectionWin.h"
#include "foundation/net/NetFactories.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "real_time.h"
#include "screen_support.h"
#include "screens/panorama/StrevioHostWindow.h"
#include "services/panorama/viewer/StrevioMain.h"
#include "services/request/ServiceHosts.h"
#include "standin/StandinProcess.h"

// An injected allocation failure: the next allocation, once armed, throws std::bad_alloc.
namespace {
std::atomic<bool> gFailNextAllocation{false};
} // namespace

void* operator new(std::size_t size) {
    if (gFailNextAllocation.exchange(false)) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
// The replaced new takes its blocks from malloc, so free gives them back.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using screentest::ScreenTest;

struct Exit {
    std::wstring id;
    CoordPoint where;
};

class RecordingLauncher : public StrevioViewerLauncher {
public:
    static RecordingLauncher* create() { return new RecordingLauncher(); }
    void launch() override {}
    void onExit(StrevioViewerResult* result) override {
        exits.push_back(
            {result->id() && result->id()->c_str() ? result->id()->c_str() : L"", result->coordinate()});
    }
    std::vector<Exit> exits;
};

class PanoramaHost : public ScreenTest {
protected:
    static void SetUpTestSuite() {
        static kivo::standin::harness::StandinProcess process;
        gStandin = &process;
        ASSERT_TRUE(gStandin->start());
    }
    void SetUp() override {
        ScreenTest::SetUp();
        MapCorePlatformAbstractionWin::Factories factories;
        installNetConnectionFactories(factories);
        platformParts.core.set(factories);
        setMapViewWindow(_frame);
        auto* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        core->release();
        const std::wstring host = platform::fromUtf8(gStandin->host(""));
        setServiceHosts(host.c_str(), host.c_str());
        const std::wstring pano = L"http://" + host + L"/pano";
        setMapHosts(pano.c_str(), pano.c_str(), L"");
        launcher = RecordingLauncher::create();
        app = std::make_unique<PanoramaApplication>(_frame, nullptr);
    }
    void TearDown() override {
        app.reset();
        launcher->release();
        MapCore::getInstance()->set(nullptr);
        platformParts.core.clear();
        setMapHosts(L"", L"", L"");
        _egl->makeCurrent(true);
        ScreenTest::TearDown();
    }
    StrevioHostWindow* enter(const wchar_t* id, const CoordPoint& lookAt) {
        auto* host = static_cast<StrevioHostWindow*>(app->openStreetPanoramaHost());
        launcher->setBusy(true);
        host->setLauncher(&connector);
        StrevioViewerArgument* argument = StrevioViewerArgument::create();
        argument->setId(BasicString::create(id));
        argument->setCoordinate(CoordPoint(200000, 450000, kCoordSystemCong));
        argument->setLaunchCoordinate(lookAt);
        host->enterViewer(argument);
        return host;
    }
    // The host's frame timer on the test clock, with the network's deliveries, until done() holds (within
    // the generous limit, real_time.h). A frame takes as much real time as it moves the clock, so that a
    // photograph the stand-in serves slowly is not timed out by the clock alone.
    static bool runUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil(done, [] {
            const auto began = std::chrono::steady_clock::now();
            NetConnectionWin::deliverFinished();
            testui::advance(kStrevioFrameMs);
            std::this_thread::sleep_until(began + std::chrono::milliseconds(kStrevioFrameMs));
        });
    }
    static bool taskBarShown() {
        HWND bar = FindWindowW(L"HHTaskBar", nullptr);
        return bar && IsWindowVisible(bar);
    }

    static kivo::standin::harness::StandinProcess* gStandin;
    RecordingLauncher* launcher = nullptr;
    StrevioLauncherConnector connector{nullptr};
    std::unique_ptr<PanoramaApplication> app;
};

kivo::standin::harness::StandinProcess* PanoramaHost::gStandin = nullptr;

TEST_F(PanoramaHost, TheViewerRunsFullScreenAndTheExitButtonGivesTheLastPlaceBack) {
    connector = StrevioLauncherConnector(launcher);
    StrevioHostWindow* host = enter(L"PN0002", CoordPoint::invalid(kCoordSystemWcong));
    ASSERT_NE(host->viewer(), nullptr);
    EXPECT_EQ(host->idleTicks(), -10); // the set-up keeps the count's start: the first frames stay coarse
    EXPECT_EQ(host->panoramaId(), L"PN0002");
    EXPECT_TRUE(IsWindowVisible(host->m_hWnd));
    EXPECT_TRUE(host->isFullScreen());
    EXPECT_FALSE(taskBarShown());
    ASSERT_TRUE(runUntil([&] { return host->viewer()->loadState == kLoadStreaming; }));
    runUntil([&] { return !host->viewer()->renderer || !host->viewer()->renderer->hasMotion(); });
    testui::saveScreen("panorama_host.png");
    // A tap on a photo point (the compass label of a link) walks there and holds the finer drawing back.
    POINT spot{-1, -1};
    for (int sy = 100; sy < 800 && spot.x < 0; sy += 4) {
        for (int sx = 0; sx < 400 && spot.x < 0; sx += 4) {
            if (host->viewer()->findRecordNear(static_cast<float>(sx), static_cast<float>(800 - sy)) >= 0) {
                spot = POINT{sx, sy};
            }
        }
    }
    ASSERT_GE(spot.x, 0);
    testui::tap(spot.x, spot.y);
    EXPECT_EQ(host->idleTicks(), -25);
    ASSERT_TRUE(
        runUntil([&] { return host->viewer()->loadState == kLoadStreaming && host->viewer()->photoLoaded; }));
    const std::wstring walkedTo = host->viewer()->current.id;
    EXPECT_NE(walkedTo, L"PN0002");
    const int32_t x = host->viewer()->current.x;
    const int32_t y = host->viewer()->current.y;
    ASSERT_GT(x, 0);
    // The exit button, at (16, 7) 128 x 64 in the landscape viewer: (441, 80) on the portrait screen.
    testui::tap(441, 80);
    EXPECT_EQ(host->viewer(), nullptr);
    EXPECT_FALSE(IsWindowVisible(host->m_hWnd));
    EXPECT_TRUE(IsWindow(host->m_hWnd)); // kept for the next entry
    EXPECT_TRUE(taskBarShown());         // given back to the shell
    ASSERT_EQ(launcher->exits.size(), 1u);
    EXPECT_EQ(launcher->exits[0].id, walkedTo);
    EXPECT_EQ(launcher->exits[0].where.system, kCoordSystemCong);
    EXPECT_EQ(launcher->exits[0].where.x, x);
    EXPECT_EQ(launcher->exits[0].where.y, y);
    EXPECT_FALSE(launcher->isBusy());

    // Entered again on the same host, looking at a place: the dialog's cancel leaves as the button does,
    // and a position the viewer does not know gives the invalid point.
    StrevioHostWindow* again = enter(L"PN0002", CoordPoint(200100, 450000, kCoordSystemCong));
    ASSERT_EQ(again, host);
    ASSERT_NE(host->viewer(), nullptr);
    EXPECT_TRUE(host->viewer()->launchHeadingPending);
    host->viewer()->current.x = 0;
    SendMessageW(host->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    testui::pump();
    EXPECT_TRUE(IsWindow(host->m_hWnd));
    EXPECT_EQ(host->viewer(), nullptr);
    ASSERT_EQ(launcher->exits.size(), 2u);
    EXPECT_TRUE(launcher->exits[1].where.isInvalid());
}

TEST_F(PanoramaHost, DeactivationStopsTheFramesAndActivationGoesFullScreenAgain) {
    connector = StrevioLauncherConnector(launcher);
    StrevioHostWindow* host = enter(L"PN0002", CoordPoint::invalid(kCoordSystemWcong));
    ASSERT_TRUE(runUntil([&] { return host->viewer()->loadState == kLoadStreaming; }));
    SendMessageW(host->m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    const int32_t idle = host->idleTicks();
    for (int i = 0; i < 10; ++i) {
        NetConnectionWin::deliverFinished();
        testui::advance(kStrevioFrameMs);
    }
    EXPECT_EQ(host->idleTicks(), idle); // no frame while inactive
    SHFullScreen(host->m_hWnd, SHFS_SHOWTASKBAR);
    SendMessageW(host->m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_FALSE(taskBarShown());
    EXPECT_TRUE(host->isFullScreen());
    // A still stylus does not turn the view; a real stroke does.
    const float heading = host->viewer()->heading;
    testui::press(240, 400);
    testui::move(241, 401);
    EXPECT_FLOAT_EQ(host->viewer()->heading, heading);
    testui::release(241, 401);
    SendMessageW(host->m_hWnd, WM_COMMAND, kStrevioLeaveCommand, 0);
    testui::pump();
    EXPECT_EQ(launcher->exits.size(), 1u);
}

TEST_F(PanoramaHost, AnEntryThatRunsOutOfMemoryLeavesAtOnceAndThePanoramaStaysClosed) {
    connector = StrevioLauncherConnector(launcher);
    auto* host = static_cast<StrevioHostWindow*>(app->openStreetPanoramaHost());
    ASSERT_NE(host, nullptr);
    launcher->setBusy(true);
    host->setLauncher(&connector);
    StrevioViewerArgument* argument = StrevioViewerArgument::create();
    argument->setId(BasicString::create(L"PN0002"));
    gFailNextAllocation = true;
    host->enterViewer(argument);
    gFailNextAllocation = false;
    EXPECT_EQ(host->viewer(), nullptr);
    EXPECT_FALSE(IsWindowVisible(host->m_hWnd));
    ASSERT_EQ(launcher->exits.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"메모리 부족으로 스트레비오에 진입 할 수 없습니다.");
    EXPECT_EQ(boxes[0].title, L"Kivo 지도");
    EXPECT_TRUE(app->memoryShortage());
    EXPECT_EQ(app->openStreetPanoramaHost(), nullptr);
}

} // namespace
