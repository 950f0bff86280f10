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

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // Creates the dialog, runs it modally without a parent and answers its result.
    static int run();

private:
    void startUp();

    HWND m_menuBar = nullptr;
    bool m_started = false;
};

// The HTML control and, with it, the settings: loaded at start-up, saved and unloaded at exit.
void loadHtmlControl();
void unloadHtmlControl();
