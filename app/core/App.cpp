// The application object: start-up, the main loop with its frame pacer, and the exit sequence.
#include "core/App.h"

#include <algorithm>

#include "core/AppConnection.h"
#include "core/AppLinks.h"
#include "core/DatabaseFiles.h"
#include "core/IntroDialog.h"
#include "core/MainFrame.h"
#include "core/ProgramLinks.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "host/HostSettings.h"
#include "host/SeamCheck.h"
#include "map/tile/TileInfo.h"
#include "platform/com.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "toolkit/ShellFunctions.h"

// The record is a function-local static, built once on the first call with its size field set and
// everything else zero. Callers get a reference to the same record, so what the shell writes into
// it is there for the next caller.
SHACTIVATEINFO& sharedActivateInfo() {
    static SHACTIVATEINFO info = [] {
        SHACTIVATEINFO i{};
        i.cbSize = sizeof i;
        return i;
    }();
    return info;
}

namespace {

App* gApp = nullptr;

constexpr int kShellBarHeight = 52;

} // namespace

App::App() {
    // The first App takes the global slot and becomes the toolkit's host. A further instance
    // leaves both as they are, and the destructor clears them only for the instance that holds
    // them.
    if (!gApp) {
        gApp = this;
        setToolkitHost(this);
    }
    m_lastFrameTick = GetTickCount();
}

App::~App() {
    if (gApp == this) {
        gApp = nullptr;
        setToolkitHost(nullptr);
    }
}

AppLinks& appLinks() {
    static AppLinks links;
    return links;
}

int appMessageBox(const wchar_t* text, const wchar_t* title, int style) {
    if (appLinks().messageBox) {
        return appLinks().messageBox(text, title, style);
    }
    return showMessageBox(text, title, style, nullptr);
}

bool App::startConnection() {
    if (appLinks().startConnection) {
        return appLinks().startConnection();
    }
    // The portal's home page: its host alone, without a path.
    std::wstring host = hosts::hostSetting(hosts::Host::Portal);
    // Without a slash find gives npos, and substr then keeps the whole string; "host/path" becomes
    // "host".
    host = host.substr(0, host.find(L'/'));
    // Success means that the worker thread was started, not that a connection is up; that is
    // reported later through the status operations.
    return SUCCEEDED(startAppConnection((L"http://" + host).c_str()));
}

App* App::instance() {
    return gApp;
}

void App::setOwnPopupShown(int flag) {
    if (gApp) {
        gApp->m_ownPopupShown = flag;
    }
}

int App::isOwnPopupShown() {
    return gApp ? gApp->m_ownPopupShown : 0;
}

void App::setSipButtonHidden(int flag) {
    if (gApp) {
        // Stored in one byte. showSipButton acts on the values 0 and 1 only; any other value
        // leaves the button as it is.
        gApp->m_sipButtonHidden = static_cast<uint8_t>(flag);
    }
}

int App::isSipButtonHidden() {
    return gApp ? gApp->m_sipButtonHidden : 0;
}

bool App::checkPrevInstance() {
    HWND running = FindWindowW(kMainFrameClass, nullptr);
    if (!running) {
        return true;
    }
    // The running copy comes forward, with its last active owned window (the lowest bit asks for it).
    ShowWindow(running, SW_SHOW);
    SetForegroundWindow((HWND)((ULONG_PTR)running | 1));
    UpdateWindow(running);
    return false;
}

bool App::initInstance(HINSTANCE module) {
    if (!closeConflictingPrograms()) {
        return false;
    }
    platform::startShell(); // the shell's start-up: its bars for this program
    // S_FALSE (COM already initialized on this thread) counts as success too, and also needs its
    // CoUninitialize; the flag tells exitInstance to make that call.
    m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, 0));
    LoadStringW(module, 1, m_productName, 50);
    LoadStringW(module, 2, m_productNameLatin, 50);
    if (!m_productName[0]) {
        logError(L"no product name in the string table");
        return false;
    }
    // A second copy leaves here, before it sets the service mode or touches the program links.
    if (!checkPrevInstance()) {
        return false;
    }
    setServiceMode(2);
    installAndCheckProgramLinks();
    return true;
}

// The intro dialog's modal loop brings the services, the settings, the connection and the main frame up;
// it ends when the map view window reports whether the engine started.
bool App::runSplash() {
    m_settingsLoaded = true; // the intro's start-up loads them; exitInstance saves them
    return IntroDialog::run() == kIntroEngineStarted;
}

int App::run() {
    MSG msg{};
    // The loop has two phases. While the map animates it drains the queue and polls, with a tick
    // after each message so that a full queue cannot hold back the frames. Otherwise it blocks in
    // the inner loop.
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop, with the
            // message's wParam as the exit code.
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
                return (int)msg.wParam;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            tick();
        }
        tick();
        if (m_animating) {
            continue; // frames are due: keep polling, never block
        }
        // No frame is due, so the thread sleeps until a message comes and no tick runs. A handler
        // that turns the animation on breaks out to the polling phase.
        for (;;) {
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
                return (int)msg.wParam;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (m_animating) {
                break;
            }
        }
    }
}

void App::tick() {
    DWORD now = GetTickCount();
    // Computed once: a later change of m_frameRate has no effect on the pace in this run.
    if (!m_frameIntervalKnown) {
        int32_t rate = Settings::instance()->m_frameRate;
        unsigned period = 1000u / (unsigned)(rate > 0 ? rate : 45);
        // One and a half frame periods, both steps cut to whole milliseconds: at 45 frames the
        // period is 22 and the interval 33; at 30 they are 33 and 49.
        m_frameInterval = (DWORD)(1.5 * period);
        m_frameIntervalKnown = true;
    }
    // The unsigned difference stays right when the tick count wraps to 0: from 0xFFFFFFF0 to 0x10
    // is 32 ms. The comparison is strict, so an interval of 33 lets a frame through at 34 ms.
    if (now - m_lastFrameTick > m_frameInterval && m_animating) {
        HWND frame = mainFrameWindow();
        if (frame) {
            SendMessageW(frame, WM_TIMER, kFrameTimerId, 0); // the frame runs to its end before we go on
        }
        // Read again after the frame, so the time spent drawing does not count towards the next
        // interval.
        m_lastFrameTick = GetTickCount();
    }
}

HWND App::mainFrameWindow() const {
    return m_mainFrame ? m_mainFrame->m_hWnd : nullptr;
}

bool App::pumpMessage() {
    // The message goes into m_msg, where isIdleMessage and messageRecord read it afterwards; false
    // means WM_QUIT or an error.
    if (GetMessageW(&m_msg, nullptr, 0, 0) <= 0) {
        return false;
    }
    TranslateMessage(&m_msg);
    DispatchMessageW(&m_msg);
    return true;
}

bool App::isIdleMessage(const MSG* msg) {
    // Tells whether a message earns another idle pass. A mouse move counts only at a new position:
    // a first move to (10, 20) does, a second one there does not. Other messages are not recorded,
    // so a click between the two moves changes nothing.
    if (msg->message == WM_MOUSEMOVE) {
        if (m_lastIdleMessage == WM_MOUSEMOVE && m_lastIdlePoint.x == msg->pt.x &&
            m_lastIdlePoint.y == msg->pt.y) {
            return false;
        }
        m_lastIdleMessage = msg->message;
        m_lastIdlePoint = msg->pt;
        return true;
    }
    return msg->message != WM_PAINT && msg->message != WM_SYSTIMER;
}

bool App::showSipButton(int) {
    if (HWND button = FindWindowW(L"MS_SIPBUTTON", nullptr)) {
        // The button is touched only when its state differs from the wanted one, so the call can
        // be repeated after every message.
        bool visible = IsWindowVisible(button);
        if (visible && m_sipButtonHidden == 1) {
            ShowWindow(button, SW_HIDE);
        } else if (!visible && m_sipButtonHidden == 0) {
            ShowWindow(button, SW_SHOW);
        }
    }
    // Restarts the frame clock: tick measures its next interval from here.
    m_lastFrameTick = GetTickCount();
    // False tells runIdleLoop that no idle work is left.
    return false;
}

int App::runIdleLoop() {
    int idleCount = 0;
    bool idle = true;
    for (;;) {
        // Since showSipButton answers false, this makes one pass and ends; the loop below then
        // blocks in pumpMessage until a message arrives.
        while (idle && !PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!showSipButton(idleCount++)) {
                idle = false;
            }
        }
        do {
            if (!pumpMessage()) {
                // This loop runs the exit sequence itself when the messages end, whereas run
                // leaves it to its caller.
                return exitInstance() ? 0 : -1;
            }
            showSipButton(0);
            if (isIdleMessage(&m_msg)) {
                idle = true;
                idleCount = 0;
            }
        } while (PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

bool App::createMainFrame() {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The RECT holds edges, not a size: on a screen 800 high the frame reaches from 52 to 748,
    // leaving a bar's height free above and below.
    RECT frame{0, kShellBarHeight, width, height - kShellBarHeight};
    // The object and its window are checked separately, so a repeated call reuses whichever
    // already exists.
    if (!m_mainFrame) {
        m_mainFrame = new MainFrame();
    }
    if (!m_mainFrame->m_hWnd) {
        m_mainFrame->Create(nullptr, frame, m_productName, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    }
    if (!IsWindow(m_mainFrame->m_hWnd)) {
        return false;
    }
    ShowWindow(m_mainFrame->m_hWnd, SW_SHOW);
    UpdateWindow(m_mainFrame->m_hWnd);
    showMainFrame(true);
    SHFullScreen(m_mainFrame->m_hWnd, SHFS_HIDESIPBUTTON);
    return true;
}

bool App::showMainFrame(bool) {
    HWND frame = mainFrameWindow();
    ShowWindow(frame, SW_SHOW);
    SetForegroundWindow((HWND)((ULONG_PTR)frame | 1));
    UpdateWindow(frame);
    return true;
}

bool App::setFullScreen(bool hide) {
    // Applies to whichever window is in the foreground, not necessarily the main frame. Hiding
    // removes only the input-panel button; showing brings back the taskbar as well.
    SHFullScreen(GetForegroundWindow(), hide ? SHFS_HIDESIPBUTTON : SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    return true;
}

void App::renderMapFrameNow() {
    // An installed renderer takes precedence. Without one the view host is stepped directly, but
    // only once the engine is initialized.
    if (m_renderMapFrame) {
        m_renderMapFrame();
    } else if (m_mainFrame && m_mainFrame->mapView().isEngineInitialized()) {
        m_mainFrame->mapView().viewHost().loopStep();
    }
}

bool App::exitInstance() {
    // The connection's worker reports to the main frame: it stops before the frame goes.
    if (appLinks().stopConnection) {
        appLinks().stopConnection();
    }
    stopAppConnection();
    // The frame, settings and COM steps each check their marker and clear it, so the sequence also
    // works after an initInstance that stopped halfway.
    if (m_mainFrame) {
        delete m_mainFrame; // its window and children go with it
        m_mainFrame = nullptr;
    }
    // Saved after the frame is gone, so settings changed during its destruction are still written.
    if (m_settingsLoaded) {
        Settings::instance()->save();
        Settings::destroyInstance();
        m_settingsLoaded = false;
    }
    if (m_comInitialized) {
        CoUninitialize();
        m_comInitialized = false;
    }
    startUpdaterIfRequested();
    return true;
}

bool App::startUpdaterIfRequested() {
    if (!m_startUpdaterAtExit) {
        return false;
    }
    std::wstring fallback = getModuleFolder() + L"\\Kivo Maps Updater.exe";
    wchar_t path[260] = L"";
    regGetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.installedPath", fallback.c_str(), path,
                 260);
    // The registry names the program to run: only the updater itself is started from there.
    const wchar_t* start = path;
    if (!isAcceptableUpdaterPath(path)) {
        logWarn(L"updater.app.installedPath not used : %s", path);
        start = fallback.c_str();
    }
    shellOpen(start, nullptr);
    return true;
}

void App::addListener(AppListenerRecord* listener) {
    m_listeners.push_back(listener);
}

void App::removeListener(AppListenerRecord* listener) {
    // Removes every entry of this pointer and does nothing when there is none. The list does not
    // own the records.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

AppListenerRecord::AppListenerRecord() {
    if (App* app = App::instance()) {
        app->addListener(this);
    }
}

AppListenerRecord::~AppListenerRecord() {
    // Leaving the list here keeps it free of dangling pointers. Once the application is gone,
    // instance() is null and there is nothing to leave.
    if (App* app = App::instance()) {
        app->removeListener(this);
    }
}

bool setDisplayOrientation(DWORD orientation) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // Marks the orientation as the only field to apply; the zeros in the rest of the record are
    // not taken as settings.
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = orientation;
    // CDS_RESET applies the mode even if it equals the current one. Any result but full success,
    // such as a required restart, reads as false.
    return ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_RESET, nullptr) == DISP_CHANGE_SUCCESSFUL;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    App* app = App::instance();
    if (!app->initInstance(instance)) {
        app->exitInstance();
        return 0;
    }
    if (!app->runSplash()) {
        return -1;
    }
    // The main frame is up: the engine's slots that the application fills are filled (debug builds).
    enginehost::checkSeamSlots(enginehost::SlotOwner::Application);
    app->run();
    app->exitInstance();
    return 0;
}
