// The application object: frame pacing on the virtual clock, the main loop, start-up checks, the
// database templates and the exit sequence.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "clock_pusher.h"
#include "core/App.h"
#include "core/DatabaseFiles.h"
#include "core/HandsetMessageBox.h"
#include "core/MainFrame.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "foundation/store/TextHelpers.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "real_time.h"
#include "screens/common/ScreenBox.h"
#include "toolkit/BaseWindow.h"
#include "toolkit/MessageBoxWindow.h"
#include "ui_harness.h"

namespace {

// An application whose frame goes to a spy window, and which counts its ticks.
class TestApp : public App {
public:
    // Falls back to the base class while frame is null, so tests that build the real main frame
    // get its real handle; a test that sets frame diverts the frame messages to a spy window.
    HWND mainFrameWindow() const override { return frame ? frame : App::mainFrameWindow(); }
    void tick() override {
        ++ticks;
        App::tick();
    }
    void setSettingsLoaded() { m_settingsLoaded = true; }
    HWND frame = nullptr;
    // Atomic because a helper thread reads it while the loop on the test's thread raises it.
    std::atomic<int> ticks{0};
};

class Application : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::startShell();
        spyHolder = std::make_unique<testui::MessageSpy>();
        app = std::make_unique<TestApp>();
    }
    // The application goes first, while the settings and the spy's windows still exist. The hooks
    // outlive a test and some capture its locals by reference, so they are cleared before another
    // test could run into them.
    void TearDown() override {
        app.reset();
        Settings::destroyInstance();
        spyHolder.reset();
        platform::setLaunchHook(nullptr);
        setHandsetMessageBoxHook(nullptr);
        testui::UiTest::TearDown();
    }
    testui::MessageSpy& spy() { return *spyHolder; }
    // Counts over the whole spy log, which the tests here do not clear between steps, so callers
    // compare running totals.
    int frames(HWND w) {
        int n = 0;
        for (const auto& e : spy().entries()) {
            n += e.hwnd == w && e.message == WM_TIMER && e.wParam == kFrameTimerId;
        }
        return n;
    }
    std::unique_ptr<testui::MessageSpy> spyHolder;
    std::unique_ptr<TestApp> app;
};

// A frame needs more than 33 milliseconds since the last one: at 33 the total stays 0, at 34 it
// becomes 1, and a further tick at the same moment adds nothing because the frame just sent
// restarted the count.
TEST_F(Application, ThePacerSendsAFrameOnlyAfterMoreThan33Milliseconds) {
    app->frame = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    app->showSipButton(0); // marks the last frame now
    platform::advanceVirtualClock(33);
    app->App::tick();
    EXPECT_EQ(frames(app->frame), 0);
    platform::advanceVirtualClock(1);
    app->App::tick();
    EXPECT_EQ(frames(app->frame), 1);
    app->App::tick();
    EXPECT_EQ(frames(app->frame), 1);
    app->setAnimating(0);
    platform::advanceVirtualClock(500);
    app->App::tick();
    EXPECT_EQ(frames(app->frame), 1);
    app->setAnimating(1);
    // The clock has not moved since the animation came back; the 500 milliseconds spent without it
    // still count, so the frame goes out on this first tick.
    app->App::tick();
    EXPECT_EQ(frames(app->frame), 2);
}

// The loop must run on this thread, which owns the window's queue, so the message that wakes it
// comes from a second thread. The expected path is one tick, a blocking wait, the wake-up message,
// one more tick and the quit.
TEST_F(Application, WithoutAnimationTheLoopSleepsAndAMessageCanWakeThePolling) {
    HWND w = spy().create(WS_POPUP, 0, 0, 10, 10);
    spy().setHandler(w, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER + 1) {
            app->setAnimating(1);
            PostMessageW(w, WM_USER + 2, 0, 0);
            // The quit is handed out only once the posted messages are used up, so the WM_USER + 2
            // posted just before still arrives; 4 becomes the result of run().
            PostQuitMessage(4);
        }
        return std::nullopt;
    });
    testui::pump();
    app->setAnimating(0);
    int base = app->ticks;
    int ticksWhileAsleep = -1;
    std::thread later([&] {
        // The 150 milliseconds start only after the first tick, so a slow start of the loop cannot
        // pass for a sleeping one.
        testsupport::waitUntil([&] { return app->ticks - base >= 1; });
        Sleep(150); // time for more ticks, were the loop not asleep
        ticksWhileAsleep = app->ticks - base;
        PostMessageW(w, WM_USER + 1, 0, 0);
    });
    EXPECT_EQ(app->run(), 4);
    later.join();
    EXPECT_EQ(ticksWhileAsleep, 1);  // the one before it blocked
    EXPECT_EQ(app->ticks - base, 2); // then one after the message that came while polling
    EXPECT_TRUE(spy().saw(w, WM_USER + 2));
}

TEST_F(Application, TheSipButtonFollowsItsFlagOnEveryFrameStep) {
    HWND button = FindWindowW(L"MS_SIPBUTTON", nullptr);
    ASSERT_NE(button, nullptr);
    App::setSipButtonHidden(1);
    app->showSipButton(0);
    EXPECT_FALSE(IsWindowVisible(button));
    App::setSipButtonHidden(0);
    app->showSipButton(0);
    EXPECT_TRUE(IsWindowVisible(button));
}

// The call remembers the position of the last mouse move, so the same message gets different
// answers: (5, 6) is new, then repeated, and x = 7 makes it new again. The order of these calls
// matters.
TEST_F(Application, IdleMessagesLeaveOutRepeatedMovesPaintsAndSystemTimers) {
    MSG move{nullptr, WM_MOUSEMOVE, 0, 0, 0, {5, 6}};
    EXPECT_TRUE(app->isIdleMessage(&move));
    EXPECT_FALSE(app->isIdleMessage(&move));
    move.pt.x = 7;
    EXPECT_TRUE(app->isIdleMessage(&move));
    MSG paint{nullptr, WM_PAINT, 0, 0, 0, {0, 0}}, timer{nullptr, WM_SYSTIMER, 0, 0, 0, {0, 0}},
        key{nullptr, WM_KEYDOWN, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(app->isIdleMessage(&paint));
    EXPECT_FALSE(app->isIdleMessage(&timer));
    EXPECT_TRUE(app->isIdleMessage(&key));
}

TEST_F(Application, ASecondCopyRaisesTheFirstInsteadOfStarting) {
    EXPECT_TRUE(app->checkPrevInstance());
    MainFrame running;
    RECT r{0, 52, 480, 748};
    // Created without WS_VISIBLE, so that its being visible later is the work of the check.
    ASSERT_NE(running.Create(nullptr, r, L"Kivo 지도", WS_POPUP), nullptr);
    HWND other = spy().create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Another window takes the foreground first; otherwise the running frame might hold it already
    // and the last expectation would prove nothing.
    SetForegroundWindow(other);
    EXPECT_FALSE(app->checkPrevInstance());
    EXPECT_TRUE(IsWindowVisible(running.m_hWnd));
    EXPECT_EQ(GetForegroundWindow(), running.m_hWnd);
}

std::vector<std::wstring> gAsked;

TEST_F(Application, ConflictingProgramsAreAskedInOrderAndACancelEndsStartUp) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    for (const wchar_t* cls : {L"DMB", L"FBROWSER"}) {
        wc.lpszClassName = cls;
        RegisterClassW(&wc);
    }
    // The browser's window is made before DMB's, yet DMB is asked about first, so the questions do
    // not follow the order of creation.
    CreateWindowExW(0, L"FBROWSER", L"OZ Lite", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"DMB", L"DMB", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    gAsked.clear();
    setHandsetMessageBoxHook([](const wchar_t* title, const wchar_t* text) {
        EXPECT_STREQ(title, L"Kivo 지도");
        gAsked.push_back(text);
        // Answer 3 lets the check move on to the next program, 2 ends it with false. The list
        // keeps growing, so a third question, put during initInstance, gets 2 at once and start-up
        // stops there.
        return gAsked.size() == 1 ? 3 : 2; // the first left running, the second kept by the user
    });
    EXPECT_FALSE(closeConflictingPrograms());
    ASSERT_EQ(gAsked.size(), 2u);
    EXPECT_EQ(gAsked[0], L"Kivo 지도 실행을 위해 DMB를 종료 합니다.");
    EXPECT_EQ(gAsked[1], L"Kivo 지도 실행을 위해 OZ Lite를 종료 합니다.");
    EXPECT_FALSE(app->initInstance(GetModuleHandleW(nullptr)));

    // With the message-box program missing everything is left running and start-up goes on.
    setHandsetMessageBoxHook(nullptr);
    EXPECT_TRUE(closeConflictingPrograms());
    wchar_t stamp[100] = L"";
    EXPECT_TRUE(
        regGetString(HKEY_CURRENT_USER, L"Software\\Belmora\\Ver", L"Kivo Maps.exe", L"", stamp, 100));
    EXPECT_EQ(std::wstring(stamp).rfind(L"[Kivo] ", 0), 0u);
}

TEST_F(Application, StartUpInstallsTheTemplatesAndNeverOverwritesThem) {
    ASSERT_TRUE(app->initInstance(GetModuleHandleW(nullptr)));
    EXPECT_STREQ(app->productName(), L"Kivo 지도");
    EXPECT_STREQ(app->productNameLatin(), L"Kivo Maps");
    {
        testapp::ClockPusher clock;
        ASSERT_TRUE(app->runSplash());
    }
    HWND frame = FindWindowW(kMainFrameClass, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(alertParts.messageBox.get(),
              &showMessageBoxHook); // the engine's alerts are the program's message box
    RECT r;
    GetWindowRect(frame, &r);
    RECT expected{0, 52, 480, 748};
    EXPECT_TRUE(EqualRect(&r, &expected));
    std::string data = platform::nativePath(L"\\Application Data\\Kivo\\Kivo Maps\\map") + "/";
    for (const char* f : {"data/history.db", "data/favorite.db", "cache/0001/cache.db"}) {
        std::ifstream in(data + f, std::ios::binary);
        // Sixteen zeroed bytes with 15 read into them: the last stays zero and ends the string. A
        // missing file leaves the buffer empty and fails the comparison, which then prints the
        // file's name.
        char head[16] = {};
        in.read(head, 15);
        EXPECT_STREQ(head, "SQLite format 3") << f;
    }
    std::ofstream(data + "data/history.db", std::ios::trunc) << "kept";
    std::filesystem::remove(data + "data/favorite.db");
    installDatabaseFiles();
    std::ifstream kept(data + "data/history.db");
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "kept");
    EXPECT_TRUE(std::filesystem::exists(data + "data/favorite.db"));
    EXPECT_FALSE(std::filesystem::exists(data + "data/favorite.db.part"));
    app->exitInstance();
}

// The order can be seen only at the moment of the launch, so the hook itself looks at the frame
// and the registry. After exitInstance returns, both would look finished whatever the order had
// been.
TEST_F(Application, TheExitClosesTheFrameSavesTheSettingsAndThenStartsTheUpdater) {
    ASSERT_TRUE(app->initInstance(GetModuleHandleW(nullptr)));
    {
        testapp::ClockPusher clock;
        ASSERT_TRUE(app->runSplash());
    }
    std::filesystem::create_directories(platform::nativePath(L"\\Windows"));
    std::ofstream(platform::nativePath(L"\\Windows\\Kivo Maps Updater.exe")) << "x";
    regSetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.installedPath",
                 L"\\Windows\\Kivo Maps Updater.exe");
    std::vector<std::wstring> started;
    bool frameGone = false;
    // 7 is both the starting value and the default of the registry read, so a 0 proves that the
    // hook ran and that the setting was stored by then.
    DWORD firstRun = 7;
    platform::setLaunchHook([&](const std::wstring& file, const std::wstring&) {
        started.push_back(file);
        frameGone = FindWindowW(kMainFrameClass, nullptr) == nullptr;
        firstRun = regGetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"app.isFirstRun", 7);
        return true;
    });
    app->setStartUpdaterAtExit(true);
    EXPECT_TRUE(app->exitInstance());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], L"\\Windows\\Kivo Maps Updater.exe");
    EXPECT_TRUE(frameGone);
    EXPECT_EQ(firstRun, 0u);
    EXPECT_EQ(app->mainFrame(), nullptr);
}

// The settings command does not return until its screen closes, so the tap is queued beforehand
// and delivered by the screen's own loop. The tap ends the settings and closes the frame, and
// exitInstance then starts the updater.
TEST_F(Application, AnUpdateAskedForInTheSettingsClosesTheProgramAndStartsTheUpdater) {
    ASSERT_TRUE(app->initInstance(GetModuleHandleW(nullptr)));
    {
        testapp::ClockPusher clock;
        ASSERT_TRUE(app->runSplash());
    }
    std::filesystem::create_directories(platform::nativePath(L"\\Windows"));
    std::ofstream(platform::nativePath(L"\\Windows\\Kivo Maps Updater.exe")) << "x";
    regSetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.installedPath",
                 L"\\Windows\\Kivo Maps Updater.exe");
    regSetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.version", L"9.9.9.9"); // newer
    setScreenBoxHook([](const wchar_t*, const wchar_t*, int, MessageBoxOptions*) { return 0; });
    std::vector<std::wstring> started;
    platform::setLaunchHook([&](const std::wstring& file, const std::wstring&) {
        started.push_back(file);
        return true;
    });
    // Inside the settings' own loop: a tap on the update row ("업데이트", 337 to 406).
    testui::MessageSpy spy;
    HWND tapper = spy.create(WS_POPUP, 0, 0, 1, 1);
    spy.setHandler(tapper, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_APP) {
            HWND settings = GetForegroundWindow();
            // 371 is the middle of the row, (337 + 406) / 2 rounded down, and 240 the middle of
            // the 480 pixels.
            SendMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 371));
            SendMessageW(settings, WM_LBUTTONUP, 0, MAKELPARAM(240, 371));
            return 0;
        }
        return std::nullopt;
    });
    HWND frame = FindWindowW(kMainFrameClass, nullptr);
    ASSERT_NE(frame, nullptr);
    PostMessageW(tapper, WM_APP, 0, 0);
    SendMessageW(frame, WM_COMMAND, 32815, 0); // "환경설정"
    EXPECT_FALSE(IsWindow(frame));             // the frame closed itself
    EXPECT_TRUE(app->exitInstance());
    // Cleared before the ASSERT below, which leaves the test when it fails; TearDown resets the
    // launch hook but not this one.
    setScreenBoxHook(nullptr);
    platform::setLaunchHook(nullptr);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], L"\\Windows\\Kivo Maps Updater.exe");
}

// The stored path that is accepted is rooted, names the updater's file, has no parent step and
// leads to an existing file. The other cases each break one of these and fall back to the updater
// beside the program's own executable.
TEST_F(Application, TheUpdaterPathFromTheRegistryIsCheckedBeforeItIsStarted) {
    platform::setModuleFileName(L"\\Program Files\\Kivo Maps\\Kivo Maps.exe");
    std::filesystem::create_directories(platform::nativePath(L"\\Windows"));
    std::ofstream(platform::nativePath(L"\\Windows\\Kivo Maps Updater.exe")) << "x";
    // Exists on purpose, so that its refusal is due to the name and not to a missing file.
    std::ofstream(platform::nativePath(L"\\Windows\\other.exe")) << "x";
    struct Case {
        const wchar_t* stored; // null: no value
        const wchar_t* started;
    } cases[] = {
        {nullptr, L"\\Program Files\\Kivo Maps\\Kivo Maps Updater.exe"},
        {L"\\Windows\\Kivo Maps Updater.exe", L"\\Windows\\Kivo Maps Updater.exe"},
        {L"\\Windows\\other.exe", L"\\Program Files\\Kivo Maps\\Kivo Maps Updater.exe"},
        {L"\\Temp\\..\\Windows\\Kivo Maps Updater.exe", L"\\Program Files\\Kivo Maps\\Kivo Maps Updater.exe"},
        {L"Windows\\Kivo Maps Updater.exe", L"\\Program Files\\Kivo Maps\\Kivo Maps Updater.exe"},
        {L"\\Missing\\Kivo Maps Updater.exe", L"\\Program Files\\Kivo Maps\\Kivo Maps Updater.exe"},
        {L"\\Windows", L"\\Program Files\\Kivo Maps\\Kivo Maps Updater.exe"},
    };
    std::wstring started;
    platform::setLaunchHook([&](const std::wstring& file, const std::wstring&) {
        started = file;
        return true;
    });
    for (const Case& c : cases) {
        // The value of the previous case must go, or the case without a stored value would read
        // it. RegCreateKeyExW opens the key if it already exists.
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kAppRegistryKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        RegDeleteValueW(key, L"updater.app.installedPath");
        RegCloseKey(key);
        if (c.stored) {
            regSetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.installedPath", c.stored);
        }
        started.clear();
        app->setStartUpdaterAtExit(true);
        app->startUpdaterIfRequested();
        EXPECT_EQ(started, c.started) << (c.stored ? platform::toUtf8(c.stored) : "(none)");
    }
    app->setStartUpdaterAtExit(false);
    started.clear();
    EXPECT_FALSE(app->startUpdaterIfRequested());
    EXPECT_TRUE(started.empty());
    platform::setModuleFileName(nullptr);
}

TEST_F(Application, TheProgramsDialogTemplatesMakeOwnWindows) {
    struct Case {
        WORD id;
        int controls;
        DWORD style;
    } cases[] = {{180, 0, WS_CAPTION | WS_SYSMENU},
                 {324, 0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS},
                 {365, 1, 0},
                 {366, 0, 0}};
    for (const Case& c : cases) {
        BaseWindow w(c.id);
        HWND h = w.create(nullptr, 0);
        ASSERT_NE(h, nullptr) << c.id;
        wchar_t cls[16] = L"";
        GetClassNameW(h, cls, 16);
        EXPECT_STREQ(cls, L"#32770");
        // The mask keeps the required bits only, so extra styles are allowed: template 180 must
        // have caption, system menu and popup, 366 just popup.
        EXPECT_EQ((DWORD)GetWindowLongW(h, GWL_STYLE) & (c.style | WS_POPUP), c.style | WS_POPUP) << c.id;
        EXPECT_EQ(GetDlgItem(h, 1000) != nullptr, c.controls == 1) << c.id;
        DestroyWindow(h);
    }
}

// Making a record adds it to the application's list and destroying it takes it off. The records
// are not given the application, so it must exist before them.
TEST_F(Application, ListenerRecordsJoinAndLeaveTheList) {
    {
        AppListenerRecord a, b;
        EXPECT_EQ(app->listenerCount(), 2u);
    }
    EXPECT_EQ(app->listenerCount(), 0u);
}

} // namespace
