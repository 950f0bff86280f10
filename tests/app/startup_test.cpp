// Start-up through the intro dialog, the main frame and its map view window: the order of the start-up and
// its failure paths, the engine's start on the first size, the first and later views, the stylus mapping
// and the zoom control's idle hiding, and the map of the stand-in drawn in the frame.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clock_pusher.h"
#include "core/App.h"
#include "core/AppLinks.h"
#include "core/IntroDialog.h"
#include "core/MainFrame.h"
#include "core/MainToolbar.h"
#include "core/MapViewWindow.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "frame_pace.h"
#include "host/SeamCheck.h"
#include "map/camera/MapCamera.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "real_time.h"
#include "services/panorama/map/StrevioViewer.h"
#include "standin/StandinProcess.h"
#include "standin/TileColor.h"
#include "ui_harness.h"

namespace {

// Drives the application's start from the splash to the running map, and then the main frame by
// itself. The StartUp tests run the whole App, whose message box and connection calls are replaced
// by functions that log into one list of steps, so the order of events can be compared. The
// MapView tests skip the App and create a MainFrame directly. Settings, camera, host factory and
// panorama mode are shared by the program, so tests set them before the frame is created or its
// timers run, and the fixtures or the tests put back what would disturb the next one.
class TestApp : public App {
public:
    bool createMainFrame() override {
        // Logged before the refusal, so the step shows up in the list even when no frame is
        // created.
        steps.push_back(L"main frame");
        return refuseFrame ? false : App::createMainFrame();
    }
    bool refuseFrame = false;
    std::vector<std::wstring> steps;
};

// What the engine's requests still hold when the window is gone: the answers queued for the UI thread and
// the objects of the global pool.
void releaseEngineObjects() {
    // The order matters: the layers stop first, so that the pump empties a queue they no longer
    // fill, and the pool goes last because the handlers run by the pump may still use its objects.
    LayerRegistry::instance()->stop();
    testui::pump();
    destroyGlobalAutoreleasePool();
}

// Refuses to attach to the window, which makes the creation of the main frame fail without
// touching the graphics setup.
class FailingEglHost : public MapViewHost {
public:
    bool attach(HWND, HDC) override { return false; }
};

int gEngineStarts = 0;
// Counts the engine starts and passes each one on, so the engine really runs and the window still
// reports it as initialized.
class CountingHost : public MapViewHost {
public:
    void initEngine(float width, float height) override {
        ++gEngineStarts;
        MapViewHost::initEngine(width, height);
    }
};

class StartUp : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::startShell();
        // The app must exist before the links are set, since both functions write into its list of
        // steps.
        app = std::make_unique<TestApp>();
        appLinks() = AppLinks{};
        appLinks().messageBox = [this](const wchar_t* text, const wchar_t*, int) {
            app->steps.push_back(std::wstring(L"box: ") + text);
            return 0;
        };
        appLinks().startConnection = [this] {
            app->steps.push_back(L"connection");
            // Read at the time of the call, so a test can still change the answer after SetUp has
            // run.
            return connects;
        };
    }
    // The links are cleared before the app is destroyed, because their functions reach into it.
    // The base class comes last, as releasing the engine's objects still pumps messages.
    void TearDown() override {
        MapViewWindow::setViewHostFactory(nullptr);
        appLinks() = AppLinks{};
        app.reset();
        Settings::destroyInstance();
        releaseEngineObjects();
        testui::UiTest::TearDown();
    }
    // The clock object is made only after initInstance and lives until runSplash has returned. The
    // result tells whether the program may go on to its main loop.
    bool runSplash() {
        EXPECT_TRUE(app->initInstance(GetModuleHandleW(nullptr)));
        testapp::ClockPusher clock;
        return app->runSplash();
    }
    std::unique_ptr<TestApp> app;
    bool connects = true;
};

TEST_F(StartUp, RunsInItsOrderAndEndsWhenTheEngineHasStarted) {
    ASSERT_TRUE(runSplash());
    std::vector<std::wstring> expected{L"connection", L"main frame"};
    // Message boxes are logged in the same list, so this comparison also proves that none was
    // shown.
    EXPECT_EQ(app->steps, expected);
    ASSERT_NE(app->mainFrame(), nullptr);
    EXPECT_TRUE(app->mainFrame()->mapView().isEngineInitialized());
    EXPECT_EQ(FindWindowW(kMainFrameClass, nullptr), app->mainFrame()->m_hWnd);
    app->exitInstance();
}

TEST_F(StartUp, TheProgramLeavesNoSeamSlotOfTheEngineEmpty) {
    ASSERT_TRUE(runSplash());
    // Comparing with an empty list, rather than checking for emptiness, makes a failure print the
    // names of the slots.
    EXPECT_EQ(enginehost::emptySeamSlots(enginehost::SlotOwner::Engine), std::vector<std::string>{});
    EXPECT_EQ(enginehost::emptySeamSlots(enginehost::SlotOwner::Application), std::vector<std::string>{});
    app->exitInstance();
}

// Each failure: the boxes in order, and whether the program reaches its main loop.
struct Failure {
    const char* name;
    bool connects;
    bool eglFails;
    bool refuseFrame;
    bool started;
    std::vector<std::wstring> steps;
};

// A missing network is only reported: its box comes between the connection and the main frame, and
// the start goes on. Without EGL or without a main frame, the step "main frame" is logged first,
// then the box appears and runSplash returns false.
TEST_F(StartUp, ItsThreeFailuresEachShowTheirBoxAndOnlyTheNetworkLetsTheMapStart) {
    const std::wstring noNetwork = L"box: 네트워크에 연결되지 않았습니다.";
    const std::wstring cannotStart = L"box: Kivo 지도를 시작할 수 없습니다.";
    std::vector<Failure> cases{
        {"no network", false, false, false, true, {L"connection", noNetwork, L"main frame"}},
        {"no EGL", true, true, false, false, {L"connection", L"main frame", cannotStart}},
        {"no main frame", true, false, true, false, {L"connection", L"main frame", cannotStart}},
    };
    for (const Failure& c : cases) {
        // Called by hand to give each case a new app and an empty list of steps. The first pass
        // takes down what the framework has set up, and the framework takes down the last case.
        TearDown();
        SetUp();
        connects = c.connects;
        app->refuseFrame = c.refuseFrame;
        MapViewHost* (*failing)() = []() -> MapViewHost* { return new FailingEglHost(); };
        // Set after the fixture has been rebuilt, because TearDown clears the factory.
        MapViewWindow::setViewHostFactory(c.eglFails ? failing : nullptr);
        EXPECT_EQ(runSplash(), c.started) << c.name;
        EXPECT_EQ(app->steps, c.steps) << c.name;
        if (c.started) {
            EXPECT_TRUE(app->mainFrame()->mapView().isEngineInitialized()) << c.name;
        }
    }
}

class MapView : public testui::UiTest {
protected:
    void TearDown() override {
        // The frame goes first, while the settings and the engine's objects that its windows work
        // with still exist.
        frame.reset();
        MapViewWindow::setViewHostFactory(nullptr);
        Settings::destroyInstance();
        releaseEngineObjects();
        testui::UiTest::TearDown();
    }
    void createFrame() {
        frame = std::make_unique<MainFrame>();
        RECT r{0, 52, 480, 748};
        // A failed assertion leaves only this function, so the calling test would go on without a
        // window.
        ASSERT_NE(frame->Create(nullptr, r, L"Kivo 지도", WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
                  nullptr);
        testui::pump();
    }
    std::unique_ptr<MainFrame> frame;
};

TEST_F(MapView, TheFirstPositiveSizeStartsTheEngineOnce) {
    gEngineStarts = 0;
    // The factory must be in place before the frame is created, since the view takes its host
    // during creation. The counter is global and is therefore set to zero first.
    MapViewWindow::setViewHostFactory([]() -> MapViewHost* { return new CountingHost(); });
    createFrame();
    HWND view = frame->mapView().m_hWnd;
    EXPECT_EQ(gEngineStarts, 1); // the window's size at creation
    // Neither shrinking to nothing nor growing again to a new positive size may start the engine a
    // second time.
    SetWindowPos(view, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE);
    SetWindowPos(view, nullptr, 0, 0, 400, 500, SWP_NOZORDER | SWP_NOMOVE);
    testui::pump();
    EXPECT_EQ(gEngineStarts, 1);
    EXPECT_TRUE(frame->mapView().isEngineInitialized());
}

TEST_F(MapView, TheFirstRunOpensAtTheDefaultViewAndALaterRunAtTheSavedOne) {
    Settings* settings = Settings::instance();
    // The saved view is filled in on purpose although this counts as a first run, so the checks
    // below show that it is ignored.
    settings->m_firstRun = 1;
    settings->m_viewX = 500000.0f;
    settings->m_viewY = 1100000.0f;
    settings->m_zoom = 0.25f;
    createFrame();
    MapCamera* camera = MapCamera::instance();
    CoordPoint home = defaultViewpoint()->getCenter();
    EXPECT_DOUBLE_EQ(camera->target()->getCenter().x, home.x);
    EXPECT_DOUBLE_EQ(camera->target()->getCenter().y, home.y);
    EXPECT_FLOAT_EQ(camera->target()->getScale(), defaultViewpoint()->getScale());
    // The first frame has to be gone before the next one is created. The camera is shared, so the
    // pointer taken above stays in use for the second frame.
    frame.reset();

    settings->m_firstRun = 0;
    createFrame();
    EXPECT_NEAR(camera->target()->getCenter().x, 500000.0, 0.5);
    EXPECT_NEAR(camera->target()->getCenter().y, 1100000.0, 0.5);
    EXPECT_FLOAT_EQ(camera->target()->getScale(), 0.25f);
    // The displayed camera already has the target's scale, so a later run opens at the saved zoom
    // at once instead of moving towards it.
    EXPECT_FLOAT_EQ(camera->displayed()->getScale(), 0.25f);
}

// In map mode the map is busy exactly when the window is inactive; in viewer mode it is busy
// either way. Mode 0 leaves it free even in an inactive window. The flag is read after some frame
// ticks, not straight after setActive.
TEST_F(MapView, TheMapPausesWhileTheWindowIsInactiveAndWhileThePanoramaViewerRuns) {
    createFrame();
    const struct {
        int32_t mode;
        bool active;
        bool busy;
    } cases[] = {{kStrevioModeMap, true, false},   {kStrevioModeMap, false, true},
                 {kStrevioModeViewer, true, true}, {kStrevioModeViewer, false, true},
                 {kStrevioModeMap, true, false},   {0, false, false}};
    for (const auto& c : cases) {
        strevioModeValue = c.mode;
        frame->mapView().setActive(c.active);
        testui::advance(50); // a few frame ticks
        EXPECT_EQ(MapViewRedrawFlags::instance()->isBusy(), c.busy) << c.mode << " " << c.active;
    }
    // The mode is a global variable, so it is set back to the map for the tests that follow.
    strevioModeValue = kStrevioModeMap;
    frame->mapView().setActive(true);
    testui::advance(50);
}

// With clamping, the raw 16 bits are read as a signed number and limited to 0 through 480, both
// included: 0xFFFF is -1 and gives 0, 0x7FFF is 32767 and gives 480. Without it the raw value
// passes unchanged, so 0xFFFF stays 65535 and 600 stays 600.
TEST(StylusMapping, ClampsMovesAndReleasesToTheScreenButNotPresses) {
    struct Case {
        uint16_t raw;
        bool clamp;
        int32_t expected;
    } cases[] = {
        {100, true, 100},  {0, true, 0},        {480, true, 480},        {481, true, 480},  {0xFFFF, true, 0},
        {0x8000, true, 0}, {0x7FFF, true, 480}, {0xFFFF, false, 0xFFFF}, {600, false, 600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stylusCoordinate(c.raw, c.clamp, 480), c.expected) << c.raw << " clamp " << c.clamp;
    }
}

TEST_F(MapView, TheZoomControlHidesAfterSevenSecondsWithoutTouchAndComesBackOnTheNext) {
    createFrame();
    MapViewWindow& view = frame->mapView();
    ASSERT_TRUE(view.isZoomControlShown());
    testui::tap(240, 400);
    // Checked on both sides of the limit: 6.9 seconds after the tap the control is still shown,
    // and at 7.1 seconds it is hidden.
    testui::advance(6900);
    EXPECT_TRUE(view.isZoomControlShown());
    testui::advance(200);
    EXPECT_FALSE(view.isZoomControlShown());
    // The press alone brings the control back; the release comes after the check and only leaves
    // the stylus up.
    testui::press(240, 400);
    EXPECT_TRUE(view.isZoomControlShown());
    testui::release(240, 400);
}

TEST_F(MapView, TheRightSoftKeyOpensTheMainMenu) {
    createFrame();
    std::vector<UINT> reached;
    // The hook collects commands reported as not available, so an empty list means that this one
    // was handled. It holds a reference to a local variable and must be removed before the test
    // ends.
    MainFrame::setNotAvailableHook([&](UINT command) { reached.push_back(command); });
    SendMessageW(frame->m_hWnd, WM_COMMAND, 40004, 0);
    testui::pump();
    MainFrame::setNotAvailableHook(nullptr);
    EXPECT_TRUE(reached.empty());
    EXPECT_TRUE(IsWindow(frame->toolbar().mainMenuWindow())); // the right soft key opens the main menu
    EXPECT_TRUE(IsWindow(frame->m_hWnd));
}

TEST_F(MapView, CloseTakesTheChildrenAndTheFrameDownAndEndsTheLoop) {
    createFrame();
    // The handles are copied first, because they are still needed after the close has destroyed
    // the windows.
    HWND window = frame->m_hWnd, view = frame->mapView().m_hWnd;
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(view));
    EXPECT_FALSE(IsWindow(window));
    MSG msg;
    bool quit = false;
    // The queue is drained to the end, which also keeps the quit message from reaching a later
    // test. The flag stays set once WM_QUIT has been seen.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        quit = quit || msg.message == WM_QUIT;
    }
    EXPECT_TRUE(quit);
}

// The first time, the ticks give 2, 1, 0 and then 2 again, which is four refreshes before the
// timer ends. The second time the counter starts from its resting 2, so the first tick already
// gives 1, and 1, 0, 2 makes three.
TEST_F(MapView, TheFirstConnectionOfARunRefreshesFourTimesAndEveryLaterOneThree) {
    createFrame();
    // The refresh counter after each 5 s tick tells the refreshes apart; it rests at 2 once the timer ends.
    auto ticks = [&] {
        std::vector<int32_t> seen;
        SetTimer(frame->m_hWnd, kConnectedRefreshTimerId, 5000, nullptr);
        // Six ticks are more than either run needs, so the repeated 2 at the end shows that the
        // refreshes have stopped.
        for (int i = 0; i < 6; ++i) {
            testui::advance(5000);
            seen.push_back(frame->refreshCounter());
        }
        return seen;
    };
    EXPECT_EQ(ticks(), (std::vector<int32_t>{2, 1, 0, 2, 2, 2}));
    EXPECT_EQ(ticks(), (std::vector<int32_t>{1, 0, 2, 2, 2, 2}));
}

TEST_F(StartUp, TheFrameShowsTheStandinsTilesUnderTheShellBars) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    standin.useForAllHosts();
    ASSERT_TRUE(runSplash());
    // Frames on the frame timer, with real time for the HTTP workers, until the map's tiles are in.
    auto mapPixels = [] {
        int n = 0;
        // One picture serves all the probes of a count, so they all see the same frame. Nine rows
        // by ten columns make 90 points.
        platform::ScreenImage s = testui::screen();
        for (int y = 80; y < 600; y += 60) { // the map, above the toolbar
            for (int x = 20; x < 480; x += 50) {
                uint32_t p = s.at(x, y);
                // The map's tiles, or the panorama coverage a first run shows over them.
                auto kind = kivo::standin::decodeTileColor((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF).kind;
                n += kind == kivo::standin::TileKind::Map || kind == kivo::standin::TileKind::Coverage;
            }
        }
        return n;
    };
    // Frames of the virtual clock while the tiles come in real time.
    int shown = 0;
    // The condition keeps its last count in a variable, so the check after the wait can report how
    // many probes matched if the time runs out.
    testsupport::waitUntil([&] { return (shown = mapPixels()) >= 82; },
                           [] {
                               const auto began = std::chrono::steady_clock::now();
                               testui::advance(22);
                               testsupport::endFrame(began, 22);
                           });
    testui::saveScreen("kivo-maps-map");
    EXPECT_GE(shown, 82); // of 90 probes, away from tile edges
    // The shell's bars stay: the task bar above the frame and the menu bar below it.
    platform::ScreenImage s = testui::screen();
    // This point lies in the task bar; a map colour here would mean that the frame had drawn over
    // it.
    EXPECT_NE(kivo::standin::decodeTileColor((s.at(240, 20) >> 16) & 0xFF, (s.at(240, 20) >> 8) & 0xFF,
                                             s.at(240, 20) & 0xFF)
                  .kind,
              kivo::standin::TileKind::Map);
    app->exitInstance();
}

} // namespace
