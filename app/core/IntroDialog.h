// The modal window that start-up runs between the application's initialisation and its main loop. It draws
// nothing; its first timer brings up the process-wide services, the HTML control, the settings, the
// network connection and the main frame, and it ends when the map view window reports whether the engine
// started.
#pragma once

#include "toolkit/BaseWindow.h"

// The modal results.
constexpr int kIntroEngineStarted = 1;
constexpr int kIntroEngineFailed = 2;
constexpr UINT_PTR kIntroStartTimerId = 1000;
constexpr UINT_PTR kIntroHideTimerId = 1001;

class IntroDialog : public BaseWindow {
public:
    IntroDialog();
    ~IntroDialog() override;

    BEGIN_MSG_MAP(IntroDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_ACTIVATE, onIgnored)
    MESSAGE_HANDLER(WM_DESTROY, onIgnored)
    MESSAGE_HANDLER(WM_USER, onUser)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    // Creates the dialog, runs it modally without a parent and answers its result.
    static int run();

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    // The screen keeps what was under it until the main frame shows.
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onTimer(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onUser(UINT, WPARAM wParam, LPARAM, BOOL&);
    void startUp();

    HWND m_menuBar = nullptr;
    bool m_started = false;
};

// The HTML control and, with it, the settings: loaded at start-up, saved and unloaded at exit.
void loadHtmlControl();
void unloadHtmlControl();
