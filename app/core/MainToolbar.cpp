/*
 * Builds the bottom toolbar window and turns its button presses into map modes, input screens and
 * pop-up menus. A press arrives as WM_COMMAND; a mode button switches the mode first, then either
 * brings back or starts a search, or opens the mode's input screen. The map mode itself lives
 * outside the class, so button checks, results button, navigation control and soft key are all
 * recomputed from it after a change. The toolbar makes itself the route manager's owner before a
 * route search and gives that up when the report arrives or the toolbar is destroyed.
 */
#include "core/MainToolbar.h"

#include "screens/ScreenFactories.h"
#include "screens/search/PlaceSearchInput.h"

#include "core/App.h"
#include "core/MainFrame.h"
#include "core/MapViewWindow.h"
#include "map/view/MapViewManager.h"
#include "screens/ScreenFactories.h"
#include "screens/menu/MenuBuilders.h"
#include "screens/route/RouteSearchInput.h"
#include "screens/search/PlaceSearchInput.h"
#include "services/route/RouteManager.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kTopBackground = 352; // 1 x 78
constexpr int kCaptionTop = 48;
constexpr int kCaptionFontHeight = 17;
constexpr int kPanelRaise = 10;
constexpr UINT kLeftSoftKey = 40003;

struct ButtonLayout {
    UINT id;
    RECT rect;
    UINT normal;
    UINT pressed;
    const wchar_t* caption;
};

// onCreate pairs these rows by index with upperButtons(), so both must keep the same order and
// count. The last three rows have the normal picture numbered one above the pressed one, unlike
// the first two.
constexpr ButtonLayout kButtons[] = {
    {MainToolbar::kCurrentPositionButton, {17, 2, 103, 70}, 353, 354, L"현위치"},
    {MainToolbar::kPlaceSearchButton, {104, 2, 190, 70}, 355, 356, L"장소검색"},
    {MainToolbar::kCarRouteButton, {198, 2, 284, 70}, 358, 357, L"길찾기"},
    {MainToolbar::kTransitRouteButton, {292, 2, 378, 70}, 360, 359, L"대중교통"},
    {MainToolbar::kMapTypeButton, {383, 2, 469, 70}, 362, 361, L"지도선택"},
};

// The left soft key's label for results of the mode.
const wchar_t* resultsLabel(int32_t mode) {
    switch (mode) {
    case kMapModeCarRoute:
        return loadString(9);
    case kMapModeTransitRoute:
        return loadString(129);
    default:
        return loadString(90);
    }
}

// A null window gives an all-zero rectangle, so a menu anchored by it is placed relative to the
// screen's origin.
RECT screenRect(HWND window) {
    RECT r{};
    if (window) {
        ::GetWindowRect(window, &r);
    }
    return r;
}

} // namespace

// The caption is the button's own window text, cut to 63 characters by the buffer. The base class
// depends on the template parameter, hence the explicit this-> on its members.
template <class Button> void CaptionedButton<Button>::drawCaption(HDC dc, bool) {
    wchar_t text[64] = {};
    ::GetWindowTextW(this->m_hWnd, text, 64);
    if (!text[0]) {
        return;
    }
    FontSelector font(dc);
    font.select(kCaptionFontHeight, FW_BOLD);
    const COLORREF previous = SetTextColor(dc, RGB(255, 255, 255));
    RECT band{0, kCaptionTop, this->m_rect.right, this->m_rect.bottom - 4};
    DrawTextW(dc, text, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The DC belongs to the caller, so its text colour is put back.
    SetTextColor(dc, previous);
}

// The header only declares drawCaption, so the two button kinds in use are instantiated here; a
// further base class needs its own line.
template class CaptionedButton<CImgBtn>;
template class CaptionedButton<CImgCheckBtn>;

namespace {
// Set when the window is created, not when the object is constructed. A later toolbar replaces it,
// and the destructor clears it only if it still points to that object.
MainToolbar* gToolbar = nullptr;
} // namespace

MainToolbar* MainToolbar::current() {
    return gToolbar;
}

MainToolbar::~MainToolbar() {
    if (gToolbar == this) {
        gToolbar = nullptr;
    }
    // The manager would otherwise keep a pointer to a destroyed listener and report a finished
    // search to it.
    if (RouteManager::instance()->owner() == this) {
        RouteManager::instance()->setOwnerWindow(nullptr);
    }
    for (CImgBtn* b : upperButtons()) {
        b->destroy();
    }
    m_results.destroy();
    m_menu.destroy();
    // Windows destroys a child together with its parent, so the handle is checked before the
    // window is destroyed here.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        DestroyWindow();
    }
}

// WM_CREATE is handled inside Create, so on return the buttons exist and current() gives this
// toolbar.
HWND MainToolbar::create(HWND parent, bool bottomMenuShown, bool fullScreen) {
    m_bottomMenuShown = bottomMenuShown ? 1 : 0;
    m_fullScreen = fullScreen ? 1 : 0;
    RECT empty{0, 0, 0, 0};
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (bottomMenuShown ? WS_VISIBLE : 0);
    return Create(parent, empty, nullptr, style);
}

std::array<CImgBtn*, 5> MainToolbar::upperButtons() {
    return {&m_currentPosition, &m_placeSearch, &m_carRoute, &m_transitRoute, &m_mapType};
}

// Both menu ids, and any unknown id, give the menu button, so the lookup always returns a valid
// reference.
const CImgBtn& MainToolbar::button(UINT id) const {
    switch (id) {
    case kCurrentPositionButton:
        return m_currentPosition;
    case kPlaceSearchButton:
        return m_placeSearch;
    case kCarRouteButton:
        return m_carRoute;
    case kTransitRouteButton:
        return m_transitRoute;
    case kMapTypeButton:
        return m_mapType;
    case kResultsButton:
        return m_results;
    default:
        return m_menu;
    }
}

LRESULT MainToolbar::onCreate(UINT, WPARAM, LPARAM, BOOL&) {
    gToolbar = this;
    const std::array<CImgBtn*, 5> buttons = upperButtons();
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonLayout& layout = kButtons[i];
        buttons[i]->create(m_hWnd, layout.rect, layout.caption, layout.id);
        buttons[i]->setBitmaps(layout.normal, layout.pressed);
    }
    m_placeSearch.setChecked(1);
    // With a top of 83 in a toolbar 76 high, this button and the menu button are out of sight, but
    // the menu button's rectangle still anchors the main menu.
    m_results.create(m_hWnd, RECT{50, 83, 154, 119}, loadString(90), kResultsButton);
    m_results.setThreePartBitmaps(346, 347, 341, 342, 343, 344);
    m_menu.create(m_hWnd, RECT{351, 83, 413, 119}, loadString(96), kMenuButton);
    m_menu.setThreePartBitmaps(346, 347, 341, 342, 343, 344);
    return 0;
}

LRESULT MainToolbar::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    OffscreenBuffer buffer;
    // An empty client area or a failed buffer skips the drawing only; BeginPaint and EndPaint
    // still run, since without them Windows would keep sending WM_PAINT.
    if (client.right > 0 && client.bottom > 0 && buffer.create(m_hWnd, client.right, client.bottom)) {
        BitmapDC top;
        top.load(buffer.dc(), kTopBackground);
        top.stretch(0, 0, client.right, top.height(), 0, 0, 0, 0);
        BitmapDC bottom;
        bottom.load(buffer.dc(), kBottomBackground);
        bottom.stretch(0, top.height(), client.right, bottom.height(), 0, 0, 0, 0);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer.dc(), 0, 0, SRCCOPY);
    }
    EndPaint(m_hWnd, &ps);
    // The picture buttons are redrawn at once after the background, instead of waiting for their
    // own paint messages.
    for (CImgBtn* b : upperButtons()) {
        if (b->m_hWnd) {
            b->Invalidate();
            b->UpdateWindow();
        }
    }
    return 0;
}

LRESULT MainToolbar::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    switch (LOWORD(wParam)) {
    // Posted rather than sent, so the button's press is finished before the frame starts its flow.
    case kCurrentPositionButton:
        ::PostMessageW(GetParent(), MainFrame::kCurrentPositionMessage, 0, 0);
        break;
    case kPlaceSearchButton:
        pressPlaceSearch();
        break;
    case kCarRouteButton:
        onRouteButton(kMapModeCarRoute);
        break;
    case kTransitRouteButton:
        onRouteButton(kMapModeTransitRoute);
        break;
    case kMapTypeButton:
        toggleMapTypeMenu();
        break;
    case kResultsButton:
        // The flag is set to 0 before each screen opened in this class and to 1 before a menu.
        App::setOwnPopupShown(0);
        showResultListScreen(::GetParent(m_hWnd));
        break;
    case kMenuButton:
    case kMenuButtonAlt:
        toggleMainMenu();
        break;
    default:
        break;
    }
    return 0;
}

// The wish is recorded even in full screen or without a window, where nothing is shown or hidden;
// isShown() reports this flag, not the window's real visibility.
void MainToolbar::setShown(bool shown) {
    m_bottomMenuShown = shown ? 1 : 0;
    if (!m_fullScreen && m_hWnd) {
        ShowWindow(shown ? SW_SHOW : SW_HIDE);
        Invalidate();
    }
}

void MainToolbar::showModeButtons(int32_t mode) {
    if (!m_hWnd) {
        return;
    }
    m_placeSearch.setChecked(mode == kMapModeSearch ? 1 : 0);
    m_carRoute.setChecked(mode == kMapModeCarRoute ? 1 : 0);
    m_transitRoute.setChecked(mode == kMapModeTransitRoute ? 1 : 0);
}

void MainToolbar::setMode(int32_t mode) {
    if (getMapMode() == mode) {
        showModeButtons(mode); // a press toggled the button itself: it shows the mode again
        return;
    }
    // The new mode is stored before the managers are told, so whatever reads getMapMode() from
    // here on gets the new value.
    setMapMode(mode);
    SearchManager::instance()->onMapModeChanged(mode);
    RouteManager::instance()->onMapModeChanged(mode);
    MapCommandFacade::instance()->hideInfoWindows();
    showModeButtons(mode);
}

// Modes other than search and the route modes count as having no results, as does a route mode
// without a request. The soft key is then blanked and disabled.
bool MainToolbar::refreshResultsState(bool check) {
    bool results = false;
    if (check) {
        const int32_t mode = getMapMode();
        if (mode == kMapModeSearch) {
            results = SearchManager::instance()->hasResults();
        } else if (isRouteMode(mode)) {
            RouteRequest* request = RouteManager::instance()->currentRouteRequest();
            results = request && request->hasResult();
        }
    }
    if (m_results.m_hWnd) {
        m_results.ShowWindow(results ? SW_SHOW : SW_HIDE);
    }
    if (m_mapView) {
        m_mapView->setNavControlVisible(results);
    }
    if (HWND frame = m_hWnd ? GetParent() : nullptr) {
        setMenuBarItemText(frame, kLeftSoftKey, results ? resultsLabel(getMapMode()) : L"");
        enableMenuBarItem(frame, kLeftSoftKey, results ? 1 : 0);
    }
    return results;
}

// Pressed in car mode (200) with earlier places found, it only returns to mode 100; a second
// press, now in mode 100, opens the input.
void MainToolbar::pressPlaceSearch() {
    if (getMapMode() != kMapModeSearch) {
        setMode(kMapModeSearch);
        refreshResultsState(true);
        if (SearchManager::instance()->hasResults()) {
            return; // the earlier results are on the map again
        }
    }
    openSearchPanel();
}

void MainToolbar::openSearchPanel() {
    setMode(kMapModeSearch);
    App::setOwnPopupShown(0);
    PlaceSearchInput::open(::GetParent(m_hWnd));
}

// Coming from another mode, a search starts straight away if the route manager can run one;
// otherwise, or when the mode is already active, the input screen opens.
void MainToolbar::onRouteButton(int32_t mode) {
    if (getMapMode() != mode) {
        setMode(mode);
        refreshResultsState(true);
        RouteManager* routes = RouteManager::instance();
        // Set before startSearch so that the report finds its listener.
        routes->setOwnerWindow(this);
        if (routes->canSearch()) {
            routes->startSearch();
            return;
        }
    }
    openRouteInput(mode);
}

void MainToolbar::openRouteInput(int32_t mode) {
    setMode(mode);
    App::setOwnPopupShown(0);
    RouteManager::instance()->setOwnerWindow(this); // the screen gives the route back to the toolbar
    RouteSearchInput::open(GetParent());
}

// The ok flag is not consulted: the results state is read from the request itself. Ownership ends
// here, so each new search has to set it again.
void MainToolbar::onSearchDone(BaseObject*, bool) {
    refreshResultsState(true);
    RouteManager::instance()->setOwnerWindow(nullptr);
}

// The handle is taken by reference, so the member itself is updated. A menu that has closed by
// itself leaves a stale handle; IsWindow rejects it and a new menu is built.
void MainToolbar::toggleMenu(HWND& menu, bool mainMenu) {
    if (menu && ::IsWindow(menu)) {
        ::DestroyWindow(menu);
        menu = nullptr;
        return;
    }
    App::setOwnPopupShown(1);
    RECT anchor{};
    HWND owner = m_hWnd ? GetParent() : nullptr;
    if (mainMenu) {
        panelRect(&anchor);
        menu = buildMainMenu(owner, anchor);
    } else {
        toolbarRect(&anchor);
        menu = buildMapTypeMenu(owner, anchor);
    }
}

void MainToolbar::toggleMainMenu() {
    toggleMenu(m_mainMenu, true);
}

void MainToolbar::toggleMapTypeMenu() {
    toggleMenu(m_mapTypeMenu, false);
}

// With the toolbar's top at screen y 700, the menu button starts at 783 and the result's top is
// 773, or 783 in full screen; the other edges stay as they are.
void MainToolbar::panelRect(RECT* out) const {
    *out = screenRect(m_menu.m_hWnd);
    if (!m_fullScreen) {
        out->top -= kPanelRaise;
    }
}

void MainToolbar::toolbarRect(RECT* out) const {
    *out = screenRect(m_mapType.m_hWnd);
}
