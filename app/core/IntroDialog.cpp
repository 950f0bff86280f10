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

} // namespace

void loadHtmlControl() {
    // The HTML view is part of the platform's controls here: initialising it registers its class.
    if (!InitHTMLControl(GetModuleHandleW(nullptr))) {
        logError(L"Failed to InitHTMLControl()");
    }
    Settings::instance()->load();
}

void unloadHtmlControl() {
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

LRESULT IntroDialog::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    m_menuBar = createMenuBar(m_hWnd, kSoftKeyMenuBarAlt);
    ::SetTimer(m_hWnd, kIntroStartTimerId, 30, nullptr);
    ::SetTimer(m_hWnd, kIntroHideTimerId, 5000, nullptr);
    return 0;
}

LRESULT IntroDialog::onTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == kIntroStartTimerId) {
        if (::IsWindowVisible(m_hWnd) && !m_started) {
            ::KillTimer(m_hWnd, kIntroStartTimerId);
            m_started = true; // once, though the timer is periodic
            startUp();
        }
    } else if (wParam == kIntroHideTimerId) {
        ::KillTimer(m_hWnd, kIntroHideTimerId);
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
    return 0;
}

LRESULT IntroDialog::onUser(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == kEngineStarted) {
        // The search and route services come up with the engine, before the map takes input.
        SearchManager::instance();
        RouteManager::instance();
        endModal(kIntroEngineStarted);
    } else if (wParam == kEngineFailed) {
        appMessageBox(loadString(647), loadString(1), 1);
        endModal(kIntroEngineFailed);
    }
    return 0;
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
