// The intro dialog: the start-up of the map program inside a modal loop.
#include "core/IntroDialog.h"

#include "core/App.h"
#include "core/AppLinks.h"
#include "core/MapViewWindow.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/core/Log.h"
#include "platform/controls.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr WORD kIntroTemplate = 324;
bool gHtmlControlLoaded = false;

} // namespace

void loadHtmlControl() {
    // The HTML view is part of the platform's controls here: initialising it registers its class.
    if (!InitHTMLControl(GetModuleHandleW(nullptr))) {
        logError(L"Failed to InitHTMLControl()");
    } else {
        gHtmlControlLoaded = true;
    }
    Settings::instance()->load();
}

void unloadHtmlControl() {
    gHtmlControlLoaded = false;
    Settings::instance()->save();
    Settings::destroyInstance();
}

IntroDialog::IntroDialog() : BaseWindow(kIntroTemplate) {
    m_autoDelete = 0;
    m_minimizeClosesProgram = 1;
}

IntroDialog::~IntroDialog() = default;

int IntroDialog::run() {
    IntroDialog dialog;
    return dialog.doModal(nullptr);
}

BOOL IntroDialog::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD dwMsgMapID) {
    switch (uMsg) {
    case WM_INITDIALOG:
        initDialogFullScreen(hWnd, SHIDIF_SIZEDLGFULLSCREEN);
        m_menuBar = createMenuBar(hWnd, kSoftKeyMenuBarAlt);
        ::SetTimer(hWnd, kIntroStartTimerId, 30, nullptr);
        ::SetTimer(hWnd, kIntroHideTimerId, 5000, nullptr);
        lResult = 0;
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        lResult = 0;
        return TRUE;
    }
    case WM_ERASEBKGND:
        lResult = 1; // the screen keeps what was under it until the main frame shows
        return TRUE;
    case WM_TIMER:
        if (wParam == kIntroStartTimerId) {
            if (::IsWindowVisible(hWnd) && !m_started) {
                ::KillTimer(hWnd, kIntroStartTimerId);
                m_started = true; // once, though the timer is periodic
                startUp();
            }
        } else if (wParam == kIntroHideTimerId) {
            ::KillTimer(hWnd, kIntroHideTimerId);
            ::ShowWindow(hWnd, SW_HIDE);
        }
        lResult = 0;
        return TRUE;
    case WM_ACTIVATE:
    case WM_DESTROY:
        lResult = 0;
        return TRUE;
    case WM_USER:
        if (wParam == kEngineStarted) {
            // The search and route services come up with the engine, before the map takes input.
            SearchManager::instance();
            RouteManager::instance();
            endModal(kIntroEngineStarted);
        } else if (wParam == kEngineFailed) {
            appMessageBox(loadString(647), loadString(1), 1);
            endModal(kIntroEngineFailed);
        }
        lResult = 0;
        return TRUE;
    default:
        return processWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
    }
}

void IntroDialog::startUp() {
    createGlobalAutoreleasePool();
    LocalizedTextTable::instance()->initialize();
    loadHtmlControl();
    App* app = App::instance();
    if (app && !app->startConnection()) {
        appMessageBox(loadString(8), loadString(1), 1);
    }
    // The map view window reports the engine's start to this window during the frame's creation.
    MapViewWindow::setStartupListener(m_hWnd);
    bool created = app && app->createMainFrame();
    MapViewWindow::setStartupListener(nullptr);
    if (!created) {
        // Without a main frame no report comes: the program would wait hidden for ever.
        logError(L"the main frame could not be created");
        appMessageBox(loadString(647), loadString(1), 1);
        endModal(kIntroEngineFailed);
    }
}
