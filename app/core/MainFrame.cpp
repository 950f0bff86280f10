// The main frame's window, reduced to what start-up, the frame pacer and the exit need.
#include "core/MainFrame.h"

#include "core/App.h"
#include "core/Settings.h"
#include "foundation/store/TextHelpers.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"

MainFrame::~MainFrame() {
    if (m_hWnd) {
        DestroyWindow();
    }
}

LRESULT MainFrame::onCreate(UINT, WPARAM, LPARAM, BOOL&) {
    sipButtonHidden = 1; // the map has no text input
    createMenuBar(m_hWnd, kSoftKeyMenuBar);
    setAlertHook(showMessageBoxHook); // the engine's alerts are the program's own message box
    return 0;
}

LRESULT MainFrame::onTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kFrameTimerId) {
        handled = FALSE;
        return 0;
    }
    ++m_frameSteps;
    if (App* app = App::instance()) {
        app->showSipButton(0); // every frame step ends with it; it also marks the frame's time
    }
    return 0;
}

LRESULT MainFrame::onActivate(UINT, WPARAM wParam, LPARAM, BOOL&) {
    App* app = App::instance();
    if (LOWORD(wParam) != WA_INACTIVE) {
        sipButtonHidden = 1;
        App::setOwnPopupShown(0);
        if (app) {
            app->setAnimating(1);
            app->setFullScreen(true);
        }
        int32_t rate = Settings::instance()->m_frameRate;
        SetTimer(kFrameTimerId, 1000 / (UINT)(rate > 0 ? rate : 45));
    } else {
        KillTimer(kFrameTimerId);
        // A window of the program that opens over the map keeps it drawing behind itself.
        if (app && !App::isOwnPopupShown()) {
            app->setAnimating(0);
        }
        App::setOwnPopupShown(0);
    }
    return 0;
}

LRESULT MainFrame::onClose(UINT, WPARAM, LPARAM, BOOL&) {
    DestroyWindow();
    return 0;
}

LRESULT MainFrame::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    KillTimer(kFrameTimerId);
    setAlertHook(nullptr);
    PostQuitMessage(0);
    return 0;
}

LRESULT MainFrame::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT r;
    GetClientRect(&r);
    HBRUSH land = CreateSolidBrush(RGB(236, 232, 222));
    FillRect(dc, &r, land);
    DeleteObject(land);
    EndPaint(m_hWnd, &ps);
    return 0;
}
