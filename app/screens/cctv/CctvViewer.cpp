// The CCTV viewer: layout, paint, commands, timers and the full-screen picture.
#include "screens/cctv/CctvViewer.h"

#include "core/App.h"
#include "core/MainFrame.h"
#include "core/RegistryHelpers.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "host/HostSettings.h"
#include "map/traffic/TrafficRefreshService.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "screens/cctv/CctvRegions.h"
#include "screens/common/ScreenBox.h"
#include "toolkit/AppFlags.h"
#include "toolkit/GdiKit.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"

namespace {

// Plays the CCTV stream of one region, with its roads and caption below the video. The first
// stream starts from a timer, later ones when the region list posts WM_USER with an index, which
// goes to selectRegion. m_fullScreen picks the layout: switching sets it first and then calls
// setFullScreen, whose resize brings onSize to place or hide the parts. m_lastActionTick feeds the
// idle timer, which closes the viewer after too long without a command. m_playerHost may be null,
// and the code that plays or moves the video checks for that.
constexpr int kTitleHeight = 56;
constexpr int kVideoTop = 56;
// The video ends at 56 + 360 = 416, where onPaint starts the band under it.
constexpr int kVideoHeight = 360;
constexpr int kRegionButtonY = 543;
constexpr int kTaskBarHeight = 52;
constexpr UINT kDrawFormat = DT_CENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS;

MainFrame* mainFrame() {
    App* app = App::instance();
    return app ? app->mainFrame() : nullptr;
}

void hideBusyIndicator() {
    BusyIndicatorHolder* busy = BusyIndicatorHolder::instance();
    if (busy->isShown()) {
        busy->hide(busy->shownWord());
    }
}

} // namespace

CctvViewer::CctvViewer() : BaseWindow(kCctvViewerTemplate) {}

CctvViewer::~CctvViewer() {
    // In a normal close onDestroy has already cleared the pointer; this delete serves a viewer
    // that never got that far.
    delete m_playerHost;
}

// m_autoDelete is 0 during create, so that a failed viewer is deleted here and only here;
// afterwards it is 1 and the caller must not delete it.
CctvViewer* CctvViewer::open(HWND parent) {
    auto* viewer = new CctvViewer();
    App::setOwnPopupShown(0);
    viewer->m_autoDelete = 0;
    if (!viewer->create(parent, 0)) {
        delete viewer;
        return nullptr;
    }
    viewer->m_autoDelete = 1;
    ::ShowWindow(viewer->m_hWnd, SW_SHOW);
    return viewer;
}

// A stored value other than 0 skips the question, and ticking the box stores 1. Any answer but the
// first button (result 0) returns null before the registry is written, so a tick given together
// with a refusal is not kept.
CctvViewer* CctvViewer::openAfterWarning(HWND parent) {
    bool noMore = true;
    if (regGetDword(HKEY_CURRENT_USER, kAppRegistryKey, kCctvNoMoreWarningValue, 0) == 0) {
        MessageBoxOptions options;
        options.firstButtonText = L"예";
        options.lastButtonText = L"아니오";
        options.showCheckBox = 1;
        options.checkBoxText = L"메시지 다시 보지 않기";
        if (screenMessageBox(loadString(100), L"CCTV", kMessageBoxTwoButtons, &options) != 0) {
            return nullptr;
        }
        noMore = options.checked != 0;
    }
    regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, kCctvNoMoreWarningValue, noMore ? 1 : 0);
    resetTileCaches();
    return open(parent);
}

std::wstring CctvViewer::streamUrl(const wchar_t* stream) {
    return hosts::hostSetting(hosts::Host::CctvStreams) + L"/" + stream;
}

void CctvViewer::onInitDialog() {
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    m_menuBar = createMenuBarEx(m_hWnd, kSoftKeyMenuBar, 0);
    if (m_menuBar) {
        setMenuBarItemText(m_hWnd, kSoftKeyLeft, L"나가기");
        setMenuBarItemText(m_hWnd, kSoftKeyRight, L"전체화면");
    }
    App::setSipButtonHidden(1);
    m_regionButton.create(m_hWnd, RECT{0, 0, 446, 72}, L"다른 지역 선택하기", kCmdOtherRegion);
    m_regionButton.setTextColors(0, 0);
    m_regionButton.setThreePartBitmaps(602, 599, 606, 604, 601, 598);
    m_playerHost = new MediaPlayerHost();
    RECT where{0, 0, 100, 100};
    if (!m_playerHost->Create(m_hWnd, where, nullptr,
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)) {
        // No player on this handset: the viewer goes on with its texts and buttons.
        delete m_playerHost;
        m_playerHost = nullptr;
    }
    ::SetTimer(m_hWnd, kCctvFirstStreamTimer, 1000, nullptr);
    ::SetTimer(m_hWnd, kCctvIdleTimer, 5000, nullptr);
    // Opening counts as the first action, so the idle time runs from here.
    m_lastActionTick = GetTickCount();
    if (MainFrame* frame = mainFrame()) {
        frame->registerChildWindow(m_hWnd);
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The controls exist only now; a size message that came earlier would have skipped them
    // through the handle checks in onSize.
    onSize(client.right, client.bottom);
}

void CctvViewer::onSize(int width, int height) {
    if (m_playerHost && m_playerHost->m_hWnd) {
        if (m_fullScreen) {
            ::SetWindowPos(m_playerHost->m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER);
        } else {
            ::SetWindowPos(m_playerHost->m_hWnd, nullptr, 0, kVideoTop, width, kVideoHeight, SWP_NOZORDER);
        }
    }
    if (m_regionButton.m_hWnd) {
        if (m_fullScreen) {
            ::ShowWindow(m_regionButton.m_hWnd, SW_HIDE);
        } else {
            // GetWindowRect gives screen coordinates, so only the width is taken from it. A client
            // 480 wide and a button 446 wide give x = 17.
            RECT r;
            ::GetWindowRect(m_regionButton.m_hWnd, &r);
            ::SetWindowPos(m_regionButton.m_hWnd, nullptr, (width - (r.right - r.left)) / 2, kRegionButtonY,
                           0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::ShowWindow(m_regionButton.m_hWnd, SW_SHOW);
        }
    }
    m_textTop = 431;
    if (m_menuBar) {
        ::ShowWindow(m_menuBar, m_fullScreen ? SW_HIDE : SW_SHOW);
    }
    if (m_fullScreen) {
        App::setSipButtonHidden(1);
    }
}

void CctvViewer::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right;
    FontSelector font(dc);
    font.select(26, 700);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    {
        BitmapDC left;
        left.load(dc, 524);
        left.drawPart(0, 0, 2, kTitleHeight, 0, 0);
        BitmapDC right;
        right.load(dc, 522);
        right.drawPart(w - 2, 0, 2, kTitleHeight, 0, 0);
        BitmapDC middle;
        middle.load(dc, 523);
        // The two end pieces are 2 wide each, so the middle is stretched over w - 4.
        middle.stretch(2, 0, w - 4, kTitleHeight, 0, 0, 0, kTitleHeight);
    }
    {
        BitmapDC band;
        band.load(dc, 545);
        band.stretch(0, 416, w, 107, 0, 0, 0, 0);
        BitmapDC lower;
        lower.load(dc, 546);
        lower.draw(0, 523);
        BitmapDC rule;
        rule.load(dc, 536);
        rule.drawPart(31, 644, 417, 17, 0, 0);
    }
    RECT title{0, 0, w, kTitleHeight};
    DrawTextW(dc, loadString(kCctvTitleString), -1, &title,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (const CctvRegion* region = CctvRegionTable(m_regionIndex)) {
        RECT roads{20, m_textTop, w, m_textTop + 80};
        DrawTextW(dc, region->roads, -1, &roads, kDrawFormat);
        // With m_textTop at 431 the roads start at 431 and the caption at 461; both boxes end at
        // 511, inside the band that runs from 416 to 523.
        RECT caption{20, m_textTop + 30, w, m_textTop + 80};
        DrawTextW(dc, region->caption, -1, &caption, kDrawFormat);
    }
}

void CctvViewer::setFullScreen(bool on) {
    if (on) {
        // The rotation comes first because the screen metrics read below must be those of the
        // turned screen: 480 by 800 becomes 800 by 480.
        setDisplayOrientation(DMDO_270);
        SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                       SWP_NOZORDER);
    } else {
        setDisplayOrientation(DMDO_0);
        SHFullScreen(m_hWnd, SHFS_SHOWTASKBAR);
        ::SetWindowPos(m_hWnd, nullptr, 0, kTaskBarHeight, GetSystemMetrics(SM_CXSCREEN),
                       GetSystemMetrics(SM_CYSCREEN) - kTaskBarHeight, SWP_NOZORDER);
    }
}

void CctvViewer::openRegionWindow() {
    auto* window = new CctvRegionSelector();
    App::setOwnPopupShown(1);
    window->m_autoDelete = 0;
    if (!window->create(m_hWnd, 0)) {
        delete window;
        return;
    }
    window->m_autoDelete = 1;
    ::ShowWindow(window->m_hWnd, SW_SHOW);
    ::UpdateWindow(window->m_hWnd);
    hideBusyIndicator();
}

void CctvViewer::onCommand(UINT command) {
    switch (command) {
    case IDCANCEL:
    case kSoftKeyAltLeft:
    case kSoftKeyLeft:
        // Puts the display and the task bar back before the window goes, as they belong to the
        // whole device and would stay changed.
        setFullScreen(false);
        ::DestroyWindow(m_hWnd);
        break;
    case kSoftKeyRight:
        m_lastActionTick = GetTickCount();
        // Set before setFullScreen, since its SetWindowPos can send WM_SIZE at once and onSize
        // reads the flag to choose the layout.
        m_fullScreen = 1;
        setFullScreen(true);
        break;
    case kCmdOtherRegion:
        m_lastActionTick = GetTickCount();
        openRegionWindow();
        break;
    default:
        break;
    }
}

void CctvViewer::onTimer(UINT_PTR id) {
    if (id == kCctvFirstStreamTimer) {
        // Runs once: the timer is killed after its first tick, with or without a player.
        if (m_playerHost) {
            m_playerHost->play(streamUrl(kCctvFirstStream).c_str());
        }
        ::KillTimer(m_hWnd, kCctvFirstStreamTimer);
    } else if (id == kCctvIdleTimer) {
        // Checked on each 5 second tick, so the close can come some seconds after the limit has
        // passed.
        if (GetTickCount() - m_lastActionTick <= kCctvIdleCloseMs) {
            return;
        }
        if (m_playerHost && m_playerHost->inLoadingBox()) {
            // The box's loop runs inside the host: close it first and the viewer on the next tick, so
            // that the host is not destroyed under the box.
            closeMessageBox();
            return;
        }
        ::KillTimer(m_hWnd, kCctvIdleTimer);
        // The idle time can run out in full screen, while the display is still turned.
        setDisplayOrientation(DMDO_0);
        ::DestroyWindow(m_hWnd);
    }
}

void CctvViewer::selectRegion(LPARAM index) {
    const CctvRegion* region = CctvRegionTable((int)index);
    // An index outside the table leaves the running stream and the texts as they are.
    if (index < 0 || !region) {
        return;
    }
    // Without a player the texts still follow the choice.
    if (m_playerHost) {
        m_playerHost->play(streamUrl(region->key).c_str());
    }
    m_regionIndex = (int32_t)index;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CctvViewer::onDestroy() {
    if (MainFrame* frame = mainFrame()) {
        frame->destroyChildWindow(m_hWnd);
    }
    SHSipPreference(m_hWnd, SIP_DOWN);
    ::KillTimer(m_hWnd, kCctvFirstStreamTimer);
    ::KillTimer(m_hWnd, kCctvIdleTimer);
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    hideBusyIndicator();
    if (m_playerHost) {
        // The player's window is destroyed before its host object is deleted, and the null pointer
        // keeps the destructor from deleting it a second time.
        if (m_playerHost->m_hWnd) {
            m_playerHost->DestroyWindow();
        }
        delete m_playerHost;
        m_playerHost = nullptr;
    }
}

LRESULT CctvViewer::onInitDialogMessage(UINT, WPARAM, LPARAM, BOOL&) {
    onInitDialog();
    return 0;
}

LRESULT CctvViewer::onSizeMessage(UINT, WPARAM, LPARAM lParam, BOOL&) {
    onSize(LOWORD(lParam), HIWORD(lParam));
    return 0;
}

LRESULT CctvViewer::onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
    onCommand(LOWORD(wParam));
    return 0;
}

LRESULT CctvViewer::onTimerMessage(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kCctvFirstStreamTimer && wParam != kCctvIdleTimer) {
        // Marked as not handled, so that other timers go on through the message map.
        handled = FALSE;
        return 0;
    }
    onTimer(wParam);
    return 0;
}

LRESULT CctvViewer::onUser(UINT, WPARAM, LPARAM lParam, BOOL&) {
    selectRegion(lParam);
    return 0;
}

LRESULT CctvViewer::onLeaveFullScreen(UINT, WPARAM, LPARAM, BOOL&) {
    // Leaving full screen counts as an action and restarts the idle time. The flag is cleared
    // before the resize for the same reason as on entering.
    m_lastActionTick = GetTickCount();
    m_fullScreen = 0;
    setFullScreen(false);
    return 0;
}

// wParam is not looked at, so this runs when the window loses activation as well as when it gains
// it.
LRESULT CctvViewer::onActivateMessage(UINT, WPARAM, LPARAM, BOOL&) {
    if (App* app = App::instance()) {
        app->setFullScreen(true);
    }
    return 0;
}

LRESULT CctvViewer::onDestroyMessage(UINT, WPARAM, LPARAM, BOOL&) {
    onDestroy();
    return 0;
}
