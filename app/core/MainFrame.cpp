// The main frame: its children, its timers, the map commands, activation and closing.
#include "core/MainFrame.h"

#include <algorithm>

#include "core/App.h"
#include "core/AppLinks.h"
#include "core/CurrentPosition.h"
#include "core/Gps.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "foundation/store/TextHelpers.h"
#include "map/camera/MapCamera.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/TileInfo.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "screens/ScreenFactories.h"
#include "screens/capture/SaveImageDialog.h"
#include "screens/cctv/CctvViewer.h"
#include "screens/common/PageHelpers.h"
#include "screens/favorite/FavoriteNameDialog.h"
#include "screens/maptype/MapTypeSelector.h"
#include "screens/panorama/StrevioHostWindow.h"
#include "screens/settings/SettingsWindow.h"
#include "screens/share/MapShare.h"
#include "services/executor/AddressLookup.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/panorama/map/StrevioPointRequest.h"
#include "services/panorama/map/StrevioViewer.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "toolkit/GdiKit.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr int kTopLineBitmap = 592;
constexpr int kTopLineFallbackHeight = 4;
constexpr int kToolbarHeight = 76;
// Equal to the toolbar's 76 plus the shell bar's 52, so a change to one of those heights has to be
// made here too.
constexpr int kToolbarBottomGap = 128;
constexpr int kShellBarHeight = 52;

// Menu and soft-key commands.
enum : UINT {
    kCmdExit = 40000,
    kCmdExitAlt = 100,
    kCmdExitMenu = 32791,
    // CurrentPosition.cpp posts this command with its own constant of the same value; the two must
    // stay equal.
    kCmdCurrentPosition = 32782,
    kCmdPlaceSearch = 32783,
    kCmdCarRoute = 32784,
    kCmdTransitRoute = 32785,
    kCmdSaveMap = 32787,
    // The three map types must stay consecutive and in this order, because setMapType derives the
    // base sub-type from the distance to this first one.
    kCmdMapNormal = 32802,
    kCmdMapAerial = 32803,
    kCmdMapHybrid = 32804,
    kCmdLayerNone = 32805,
    kCmdLayerTraffic = 32806,
    kCmdLayerPanorama = 32807,
    kCmdSettings = 32815,
    kCmdMapTypeWindow = 32816,
    kCmdNearbySearch = 32822,
    kCmdRouteStart = 32823,
    kCmdRouteEnd = 32824,
    kCmdPanorama = 32826,
    kCmdFavourite = 32827,
    kCmdCctv = 32866,
    kCmdSendByEmail = 32913,
    kCmdLeftSoftKey = 40003,
    kCmdRightSoftKey = 40004,
};

MainFrame* gFrame = nullptr;
std::function<void(UINT)> gNotAvailableHook;

// With the bottom menu hidden, its search button is the left soft key's.
bool bottomMenuShown() {
    return Settings::instance()->isMenuShown();
}

} // namespace

MainFrame::MainFrame() {
    // The shell's activation calls need the structure cleared and its size filled in, so this is
    // done before the window can receive a message.
    sharedActivateInfo() = SHACTIVATEINFO{};
    sharedActivateInfo().cbSize = sizeof(SHACTIVATEINFO);
}

MainFrame::~MainFrame() {
    // The pointer is cleared only by the frame it names, so destroying another frame does not
    // disturb the current one.
    if (gFrame == this) {
        gFrame = nullptr;
    }
    removePanoramaApplication(m_panorama);
    m_childWindows.clear();
    // If the window still exists, it is destroyed here, while the members that its handlers use
    // are still alive.
    if (m_hWnd) {
        DestroyWindow();
    }
}

MainFrame* MainFrame::current() {
    return gFrame;
}

SHACTIVATEINFO* MainFrame::activateInfo() {
    return &sharedActivateInfo();
}

void MainFrame::setNotAvailableHook(std::function<void(UINT)> hook) {
    gNotAvailableHook = std::move(hook);
}

int32_t MainFrame::refreshCounter() const {
    return m_refreshCounter;
}

// Milliseconds between frames, rounded down: a rate of 30 gives 33, and an unset or negative rate
// falls back to 45, which gives 22.
UINT MainFrame::framePeriod() const {
    int32_t rate = Settings::instance()->m_frameRate;
    return 1000u / static_cast<UINT>(rate > 0 ? rate : 45);
}

LRESULT MainFrame::onCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // The handset's layout (0, 4)-(480, 620) with the bottom menu, (0, 2)-(480, 696) without, is for
    // 480 x 800; other screens get the client width.
    RECT client;
    GetClientRect(&client);
    const bool menuShown = Settings::instance()->isMenuShown();
    // On the handset the client is 696 high, so the view with the menu ends at 696 - 76 = 620.
    // setMenuShown has to arrive at the same rectangles when the menu is switched later.
    RECT view = menuShown ? RECT{0, 4, client.right, client.bottom - kToolbarHeight}
                          : RECT{0, 2, client.right, client.bottom};
    // Created before the toolbar and the panorama, which are both given a pointer to it.
    m_mapView.Create(m_hWnd, view, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_toolbar.setMapView(&m_mapView);
    m_toolbar.create(m_hWnd, menuShown, false);
    m_panorama = installPanoramaApplication(m_hWnd, &m_mapView);
    m_menuBar = createMenuBarEx(m_hWnd, kSoftKeyMenuBar, 0);
    // Blank and disabled until onActivate finds results or a hidden menu to label it for.
    setLeftSoftKey(L"", false);
    setMenuBarItemText(m_hWnd, kCmdRightSoftKey, loadString(96));
    App::setSipButtonHidden(1);
    alertParts.messageBox.set(showMessageBoxHook); // the engine's alerts are the program's own message box
    m_topLine = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTopLineBitmap));
    BITMAP info{};
    // Without the bitmap the fallback height is used, and onPaint draws a plain strip in place of
    // the line.
    m_topLineHeight +=
        m_topLine && GetObjectW(m_topLine, sizeof info, &info) ? info.bmHeight : kTopLineFallbackHeight;
    SetTimer(kFrameTimerId, framePeriod());
    // Set last, so current() answers null while the children are still being created.
    gFrame = this;
    return 0;
}

void MainFrame::setLeftSoftKey(const wchar_t* text, bool enabled) {
    setMenuBarItemText(m_hWnd, kCmdLeftSoftKey, text);
    enableMenuBarItem(m_hWnd, kCmdLeftSoftKey, enabled ? 1 : 0);
}

LRESULT MainFrame::onSize(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // A minimised window has no useful size, so it must not use up the single placement of the
    // toolbar below.
    if (wParam == SIZE_MINIMIZED) {
        m_minimised = 1;
        return 0;
    }
    m_minimised = 0;
    // Only the first real size places the toolbar; later ones leave it where it is.
    if (!m_toolbarPlaced) {
        m_toolbarPlaced = true;
        // The bottom toolbar's place: x 0, client height - 128, the client width, 76 high.
        m_toolbar.SetWindowPos(nullptr, 0, HIWORD(lParam) - kToolbarBottomGap, LOWORD(lParam), kToolbarHeight,
                               SWP_NOZORDER);
    }
    return 0;
}

void MainFrame::notAvailable(UINT command) {
    logInfo(L"command %u: its screen is not in this build", command);
    if (gNotAvailableHook) {
        gNotAvailableHook(command);
    }
}

LRESULT MainFrame::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The low word is the command itself. The high word counts only for the current position,
    // where it tells the retry question from a new search.
    UINT command = LOWORD(wParam);
    switch (command) {
    // Every way out sends WM_CLOSE, so that onClose can first close an open message box and then
    // destroy the children in order.
    case kCmdExit:
    case kCmdExitAlt:
    case kCmdExitMenu:
        ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
        break;
    case kCmdMapNormal:
    case kCmdMapAerial:
    case kCmdMapHybrid:
        setMapType(command);
        break;
    case kCmdLayerNone:
    case kCmdLayerTraffic:
    case kCmdLayerPanorama:
        setLayer(command);
        break;
    // The posted wParam 0 is neither of the GPS message numbers, so onUser takes it as the request
    // to toggle the main menu.
    case kCmdRightSoftKey:
        ::PostMessageW(m_hWnd, WM_USER, 0, 0);
        App::setSipButtonHidden(1);
        break;
    case kCmdSaveMap:
        SaveImageDialog::open(m_hWnd, &m_mapView);
        break;
    case kCmdSettings:
        openSettings();
        break;
    case kCmdCctv:
        CctvViewer::openAfterWarning(m_hWnd);
        break;
    case kCmdCurrentPosition:
        // onUser posts the command with 1 here after a time-out; the retry button posts it with 0,
        // which starts the search again.
        if (HIWORD(wParam) == 1) {
            offerCurrentPositionRetry(m_hWnd);
        } else {
            startCurrentPositionSearch(m_hWnd);
        }
        break;
    case kCmdPlaceSearch:
    case kCmdNearbySearch:
        m_toolbar.openSearchPanel();
        break;
    case kCmdLeftSoftKey:
        onLeftSoftKey();
        break;
    case kCmdCarRoute:
        switchRouting(kMapModeCarRoute);
        break;
    case kCmdTransitRoute:
        switchRouting(kMapModeTransitRoute);
        break;
    case kCmdRouteStart:
        routePointFromCentre(kPointKindStart);
        break;
    case kCmdRouteEnd:
        routePointFromCentre(kPointKindEnd);
        break;
    case kCmdPanorama:
        panoramaAtCentre();
        break;
    case kCmdMapTypeWindow:
        showMapTypeSelector(m_hWnd);
        break;
    case kCmdFavourite:
        addCentreToFavorites(m_hWnd);
        break;
    case kCmdSendByEmail:
        sendMapCentreByEmail(&m_mapView);
        break;
    default:
        break;
    }
    return 0;
}

void MainFrame::openSettings() {
    // The user chose to update: the updater starts once the program has closed.
    if (showSettingsWindow(m_hWnd) == kSettingsUpdateRequested) {
        // The request is recorded before WM_CLOSE is sent, because the frame may be gone when that
        // call returns.
        if (App* app = App::instance()) {
            app->setStartUpdaterAtExit(true);
        }
        ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    }
}

namespace {

// Address lookups and route points are given Cong coordinates, so the displayed centre is
// converted once, here.
CoordPoint mapCentreInCong() {
    return MapCamera::instance()->displayed()->getCenter().toCong();
}

} // namespace

void MainFrame::routePointFromCentre(int32_t kind) {
    const CoordPoint centre = mapCentreInCong();
    BasicString* address = lookupAddressAtPoint(centre);
    // A route point needs a name, so without an address the earlier point and the current mode are
    // left alone.
    if (!address) {
        logInfo(L"no address at the map centre (%f, %f)", centre.x, centre.y);
        return;
    }
    setRoutePoint(kind, address, centre);
    const int32_t mode = getMapMode();
    // Outside routing there is no route mode to keep, so the input opens for a car route with this
    // point already set.
    if (mode == kMapModeSearch || mode == kMapModeNone) {
        m_toolbar.openRouteInput(kMapModeCarRoute);
        return;
    }
    m_toolbar.setMode(mode);
    m_toolbar.refreshResultsState(true);
    // The toolbar is made the owner before a search can start, so that the search already has its
    // owner window.
    RouteManager::instance()->setOwnerWindow(&m_toolbar);
    // When no search could be started, the input opens in the same mode so that the user can
    // complete the route.
    if (!startRouteSearchIfReady()) {
        m_toolbar.openRouteInput(mode);
    }
}

void MainFrame::switchRouting(int32_t mode) {
    // Choosing the mode that is already active skips the reset, so an existing route stays and
    // only the input is opened.
    if (getMapMode() != mode) {
        // The chosen points outlive the reset of the route manager.
        struct Point {
            bool set = false;
            BasicString* name = nullptr;
            CoordPoint coordinate;
        } points[2];
        for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
            // Relies on the start and end kinds being 1 and 2, which become the indexes 0 and 1.
            Point& p = points[kind - 1];
            p.set = isRoutePointSet(kind);
            if (p.set) {
                p.name = routePointName(kind);
                if (p.name) {
                    // Our own reference keeps the name alive when clearRoute drops the manager's;
                    // it is released once the point has been set again.
                    p.name->retain();
                }
                p.coordinate = routePointCoordinate(kind);
            }
        }
        RouteManager::instance()->clearRoute();
        for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
            Point& p = points[kind - 1];
            // A point that was not set before stays unset, so a half-filled route remains
            // half-filled in the new mode.
            if (p.set) {
                setRoutePoint(kind, p.name, p.coordinate);
            }
            if (p.name) {
                p.name->release();
            }
        }
    }
    m_toolbar.openRouteInput(mode);
}

void MainFrame::panoramaAtCentre() {
    const CoordPoint centre = mapCentreInCong();
    StrevioPointRequest request;
    std::wstring id;
    CoordPoint at;
    if (request.findNearest(id, at, centre, 100.0f)) {
        launchStrevio(StrevioMode::instance(), StrevioInfoRecord::create(id.c_str()), centre, false);
        return;
    }
    // Reached when no panorama point was found near the centre; the viewer is not started and the
    // map stays as it is.
    showMessageBox(loadString(14), loadString(25), kMessageBoxOneButton, nullptr);
}

void MainFrame::onLeftSoftKey() {
    // This is the case in which onActivate labels the key with string 37, so the two conditions
    // have to stay in step.
    if (!m_hasResults && !bottomMenuShown()) {
        m_toolbar.pressPlaceSearch(); // the hidden toolbar's search button
        return;
    }
    // With the flag at 0, onActivate treats the coming loss of activation as a real one and stops
    // the map and the frame timer.
    App::setOwnPopupShown(0);
    showResultListScreen(m_hWnd);
    App::setSipButtonHidden(1);
}

void MainFrame::setMapType(UINT command) {
    Settings* settings = Settings::instance();
    // Each flag is set from its own comparison, so choosing one type also clears the other two.
    settings->setNormalMap(command == kCmdMapNormal);
    settings->setAerialMap(command == kCmdMapAerial);
    settings->setHybridMap(command == kCmdMapHybrid);
    // Gives 1 for the normal map, 2 for the aerial and 3 for the hybrid: 32804 - 32802 + 1 = 3.
    LayerRegistry::instance()->setBaseSubType(static_cast<int32_t>(command - kCmdMapNormal + 1));
    MapViewManager::getInstance()->refreshTiles();
}

void MainFrame::setLayer(UINT command) {
    Settings* settings = Settings::instance();
    settings->setLayerNone(command == kCmdLayerNone);
    settings->setPanoramaLayer(command == kCmdLayerPanorama);
    settings->setTrafficLayer(command == kCmdLayerTraffic);
    // The base map stays on with every choice, since the traffic and panorama layers are shown in
    // addition to it.
    LayerRegistry::instance()->setLayerEnabled(kMapTypeBase, true);
    // Each layer's service switches its tiles with its own parts: the traffic legend and refresh, the
    // panorama's area check, icons and walker.
    TrafficRefreshService::instance()->setEnabled(command == kCmdLayerTraffic);
    // Both services are told on every change, so the layer being left is switched off: going from
    // traffic to panorama passes false to the first and true to the second.
    switchPanoramaLayer(command == kCmdLayerPanorama);
    MapViewManager::getInstance()->refreshTiles();
}

void switchPanoramaLayer(bool on) {
    StrevioMode* mode = StrevioMode::instance();
    // The new state is set first, because apply takes no argument and works from what the mode
    // holds.
    mode->setEnabled(on);
    mode->apply();
}

void MainFrame::setMenuShown(bool shown) {
    m_toolbar.setShown(shown);
    RECT client;
    GetClientRect(&client);
    // The height the handset's layout is reckoned from includes the soft-key bar below the frame.
    int h = client.bottom;
    // On an 800-high screen the limit is 800 - 52 = 748. A client height of 696 lies below it and
    // becomes 748, while a client that already covers the bar's place is left unchanged.
    if (h < GetSystemMetrics(SM_CYSCREEN) - kShellBarHeight) {
        h += kShellBarHeight;
    }
    // From 748 the view ends at 748 - 128 = 620 with the menu and at 748 - 52 = 696 without it, as
    // in onCreate.
    const int bottom = shown ? h - kToolbarBottomGap : h - kShellBarHeight;
    const int top = shown ? m_topLineHeight : m_topLineHeight - 2;
    m_mapView.SetWindowPos(nullptr, 0, top, client.right, bottom - top, SWP_NOZORDER);
}

LRESULT MainFrame::onUser(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // 3024 and 3025 are the GPS's reports, dispatched by the waiting box's own loop; anything else is the
    // right soft key's main menu.
    if (wParam == kGpsFixMessage) {
        // Ends the waiting box with result 1, which lets getCurrentGpsPosition read the fix once
        // the box has returned.
        postMessageBoxCommand(kMessageBoxMiddleCommand);
        centreMapOnFix(m_hWnd);
    } else if (wParam == kGpsTimeoutMessage) {
        // Ends the box with result 2, for which the waiting search answers false without asking
        // anything itself.
        postMessageBoxCommand(kMessageBoxLastCommand);
        ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kCmdCurrentPosition, 1), 0);
    } else {
        m_toolbar.toggleMainMenu();
    }
    return 0;
}

// The toolbar button's message. It always starts a new search; the retry question comes only
// through the command.
LRESULT MainFrame::onCurrentPosition(UINT, WPARAM, LPARAM, BOOL&) {
    startCurrentPositionSearch(m_hWnd);
    return 0;
}

LRESULT MainFrame::onTimer(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    App* app = App::instance();
    switch (wParam) {
    case kFrameTimerId:
        m_mapView.onFrameTimer(wParam, lParam);
        if (app) {
            app->showSipButton(0); // every frame step ends with it; it also marks the frame's time
        }
        break;
    case kConnectionRetryTimerId:
        // While the frame is inactive or closing nothing is tried and the timer keeps running.
        // Once the frame is animating, the timer is stopped first, so one tick makes one attempt.
        if (!m_closing && app && app->isAnimating() == 1) {
            KillTimer(kConnectionRetryTimerId);
            app->startConnection();
        }
        break;
    case kConnectedRefreshTimerId:
        refreshAfterConnecting();
        break;
    default:
        // Timers with other ids are left to the remaining handlers and the default processing.
        handled = FALSE;
        break;
    }
    return 0;
}

void MainFrame::refreshAfterConnecting() {
    if (m_refreshCounter == 0) {
        m_refreshCounter = 3;
        KillTimer(kConnectedRefreshTimerId);
    }
    requestMapRedraw();
    MapViewManager::getInstance()->refreshTiles();
    --m_refreshCounter;
    // With another window in front the map is refreshed but not made active, so drawing does not
    // resume behind that window.
    if (GetForegroundWindow() == m_hWnd) {
        m_mapView.setActive(true);
    }
}

LRESULT MainFrame::onActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    SHHandleWMActivate(m_hWnd, wParam, lParam, &sharedActivateInfo(), 0);
    App* app = App::instance();
    if (LOWORD(wParam) == WA_INACTIVE) {
        // The flag covers a single deactivation: it is reset here, and the early return leaves the
        // frame timer and the map running.
        if (App::isOwnPopupShown() == 1) {
            App::setOwnPopupShown(0); // a window of the program is on top: the map keeps drawing
            return 0;
        }
        m_mapView.setActive(false);
        if (app) {
            // This also holds back the connection retry in onTimer, which waits until the frame is
            // animating again.
            app->setAnimating(0);
        }
        KillTimer(kFrameTimerId);
        return 0;
    }
    if (app) {
        app->setFullScreen(true);
    }
    // An activation can arrive while another window is in front; the map and the frame timer then
    // stay stopped.
    if (GetForegroundWindow() == m_hWnd) {
        if (m_toolbar.m_hWnd) {
            m_toolbar.Invalidate();
            m_toolbar.UpdateWindow();
        }
        if (app) {
            app->setAnimating(1);
        }
        m_mapView.setActive(true);
        // Setting a timer with the same id replaces the old one, so a changed frame rate takes
        // effect at the next activation.
        SetTimer(kFrameTimerId, framePeriod());
    }
    // A flag left over from a popup that never took the activation would otherwise keep the map
    // running at the next real deactivation.
    App::setOwnPopupShown(0);
    // With results the toolbar has labelled the left soft key and shown the map's navigation control.
    m_hasResults = m_toolbar.refreshResultsState(m_mapView.isEngineInitialized()) ? 1 : 0;
    // With the toolbar hidden, its search is reachable only through this key; onLeftSoftKey
    // presses the button for it.
    if (!m_hasResults && !Settings::instance()->isMenuShown()) {
        setLeftSoftKey(loadString(37), true);
    }
    App::setSipButtonHidden(1);
    return 0;
}

LRESULT MainFrame::onSettingChange(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Uses the same structure as onActivate, since the shell keeps its state there between the two
    // messages.
    SHHandleWMSettingChange(m_hWnd, wParam, lParam, &sharedActivateInfo());
    return 0;
}

LRESULT MainFrame::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT r;
    GetClientRect(&r);
    if (m_topLine) {
        // The line's bitmap is one pixel wide: laid side by side over the client width.
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, m_topLine);
        for (int x = 0; x < r.right; ++x) {
            BitBlt(dc, x, 0, 1, m_topLineHeight, source, 0, 0, SRCCOPY);
        }
        // The bitmap has to be out of the context before that is deleted, as it is kept for later
        // paints and freed in onDestroy.
        SelectObject(source, old);
        DeleteDC(source);
    } else {
        HBRUSH line = CreateSolidBrush(RGB(58, 64, 74));
        RECT top{0, 0, r.right, m_topLineHeight};
        FillRect(dc, &top, line);
        DeleteObject(line);
    }
    // The band along the bottom that no child covers continues the toolbar in its lower background; what
    // a closed menu left above it, where the children lie, goes.
    BitmapDC band;
    band.load(dc, MainToolbar::kBottomBackground);
    // The band never starts above the top line. With a client height of 696 and a band 76 high it
    // starts at 620; in a very low window it begins right under the line and the black area is
    // empty.
    const int bandTop = std::max<int>(m_topLineHeight, r.bottom - band.height());
    RECT below{0, m_topLineHeight, r.right, bandTop};
    // A stock brush belongs to the system, so unlike the line's brush it is not deleted.
    FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    band.stretch(0, bandTop, r.right, r.bottom - bandTop, 0, 0, 0, 0);
    EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT MainFrame::onClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    // A second WM_CLOSE that arrives while the children are being destroyed must not start the
    // sequence again.
    if (m_closing) {
        return 0;
    }
    // m_closing is still 0 here, so the WM_CLOSE posted below runs this check afresh and goes on
    // once no box is open.
    if (isMessageBoxOpen()) {
        postMessageBoxCommand(4371); // closes the box; the close is tried again after it
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    }
    // Set before the loop: a child that calls destroyChildWindow while it is being destroyed then
    // returns at once and cannot change the set during the iteration.
    m_closing = 1;
    for (HWND child : m_childWindows) {
        // A registered window may already be gone, for instance destroyed together with its parent
        // earlier in the loop.
        if (::IsWindow(child)) {
            ::DestroyWindow(child);
        }
    }
    m_childWindows.clear();
    if (m_mapView.m_hWnd) {
        m_mapView.DestroyWindow();
    }
    if (m_toolbar.m_hWnd) {
        m_toolbar.DestroyWindow();
    }
    handled = FALSE; // the default processing destroys the frame
    return 0;
}

LRESULT MainFrame::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_topLine) {
        DeleteObject(m_topLine);
        m_topLine = nullptr;
    }
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    KillTimer(kFrameTimerId);
    // Takes back the hook set in onCreate, so that engine alerts no longer use the program's box
    // once the frame is going.
    alertParts.messageBox.clear();
    // An installed link replaces the manager's own destruction entirely, so it has to close the
    // device and free the manager itself.
    if (appLinks().closeGps) {
        appLinks().closeGps();
    } else {
        GpsManager::destroy(); // the reader thread has ended before the manager goes
    }
    // Ends the message loop, and is posted after the GPS has been closed.
    PostQuitMessage(0);
    return 0;
}

// Registered windows are destroyed by onClose before the map view and the toolbar, unless
// destroyChildWindow takes them out earlier.
void MainFrame::registerChildWindow(HWND window) {
    m_childWindows.insert(window);
}

void MainFrame::destroyChildWindow(HWND window) {
    if (m_closing) {
        return;
    }
    auto it = m_childWindows.find(window);
    if (it != m_childWindows.end()) {
        // Removed before the window is destroyed, so a nested call for the same window finds
        // nothing and does not destroy it twice. Windows that were not registered are left alone.
        m_childWindows.erase(it);
        ::DestroyWindow(window);
    }
}
