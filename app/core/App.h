// The map program's application object: start-up, the message loop that paces the map's frames, and the
// exit sequence. One instance per process; WinMain calls initInstance, runSplash, run and exitInstance.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/shell.h"
#include "platform/win.h"
#include "toolkit/ToolkitHost.h"

class MainFrame;
class AppListenerRecord;

// The main frame's frame timer: one map frame is due.
constexpr UINT_PTR kFrameTimerId = 1010;
// The class of the main frame's window, which a second copy and the updater look for.
constexpr const wchar_t* kMainFrameClass = L"KIVO_MAP_MAIN";

class App : public ToolkitHost {
public:
    App();
    ~App() override;

    // The application: the first App constructed (null before, and after it is gone).
    static App* instance();

    virtual bool checkPrevInstance();
    virtual bool initInstance(HINSTANCE module);
    virtual bool runSplash();
    virtual int run();
    virtual int runIdleLoop();
    virtual bool isIdleMessage(const MSG* msg);
    bool pumpMessage() override;
    virtual bool showSipButton(int idleCount);
    virtual bool exitInstance();

    void tick() override;
    const MSG& messageRecord() const override { return m_msg; }
    HWND mainFrameWindow() const override;

    void setAnimating(int flag) { m_animating = flag; }
    int isAnimating() const { return m_animating; }
    // A window of the program's own is over the main frame (its deactivation keeps the map drawing); the
    // application's, nothing without one.
    static void setOwnPopupShown(int flag);
    static int isOwnPopupShown();
    // 1: the shell's input-panel button is hidden on the next frame tick; 0: shown. The screens raise it
    // for the application (UI thread only); nothing without one.
    static void setSipButtonHidden(int flag);
    static int isSipButtonHidden();

    virtual bool createMainFrame();
    // A network connection attempt through the installed connection (AppLinks); false when it cannot
    // be started.
    bool startConnection();
    bool showMainFrame(bool show);
    bool setFullScreen(bool hide);
    // One map frame drawn now (the message box draws the map once behind itself); the map view window
    // gives the drawing step.
    void renderMapFrameNow() override;
    void setMapFrameRenderer(std::function<void()> renderer) { m_renderMapFrame = std::move(renderer); }

    void setStartUpdaterAtExit(bool start) { m_startUpdaterAtExit = start; }
    bool startUpdaterIfRequested();

    void addListener(AppListenerRecord* listener);
    void removeListener(AppListenerRecord* listener);
    size_t listenerCount() const { return m_listeners.size(); }

    const wchar_t* productName() const { return m_productName; }
    const wchar_t* productNameLatin() const { return m_productNameLatin; }
    MainFrame* mainFrame() const { return m_mainFrame; }

protected:
    wchar_t m_productName[50] = L"";
    wchar_t m_productNameLatin[50] = L"";
    MainFrame* m_mainFrame = nullptr;
    MSG m_msg{};
    UINT m_lastIdleMessage = 0;
    POINT m_lastIdlePoint{0, 0};
    std::vector<AppListenerRecord*> m_listeners;
    int32_t m_animating = 1;
    DWORD m_lastFrameTick = 0;
    // The frame interval, computed on the first tick and kept for the run.
    DWORD m_frameInterval = 0;
    bool m_frameIntervalKnown = false;
    int32_t m_ownPopupShown = 0;
    uint8_t m_sipButtonHidden = 0;
    uint8_t m_startUpdaterAtExit = 0;
    bool m_comInitialized = false;
    bool m_settingsLoaded = false;
    std::function<void()> m_renderMapFrame;
};

// The one activation record that the main frame and the input screens hand to the shell.
SHACTIVATEINFO& sharedActivateInfo();

// Turns the display: 0 upright, 4 by 270 degrees; true on success.
bool setDisplayOrientation(DWORD orientation);

// Start-up checks (StartupChecks.cpp): asks before closing programs that hold what the map needs; false
// when the user wants one of them kept. Writes the version stamp when all are done.
bool closeConflictingPrograms();
void writeVersionStamp();
// Whether a path read from the registry may be started as the updater: an absolute handset path without
// "..", naming an existing file called "Kivo Maps Updater.exe".
bool isAcceptableUpdaterPath(const wchar_t* path);

// Held by the map view window for its lifetime: in the application's listener list while it lives.
class AppListenerRecord {
public:
    AppListenerRecord();
    virtual ~AppListenerRecord();
    virtual void hook() {}
};

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
