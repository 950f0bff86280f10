#include "screens/route/RouteSearchInput.h"

#include "core/App.h"
#include "core/MainFrame.h"
#include "core/Settings.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/Favorites.h"
#include "map/control/InfoPanelMessage.h"
#include "map/marker/RouteMarkers.h"
#include "platform/controls.h"
#include "platform/debug.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "screens/ScreenFactories.h"
#include "screens/common/EditField.h"
#include "screens/common/PageHelpers.h"
#include "screens/search/SearchResultListPage.h"
#include "services/executor/AddressLookup.h"
#include "services/search/ServiceTexts.h"
#include "toolkit/GdiKit.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kStartPlaceholder = 105;
constexpr UINT kEndPlaceholder = 106;
constexpr UINT kCurrentPositionText = 57;
constexpr UINT kGpsOffText = 5;
constexpr UINT kNoPositionText = 645;
constexpr UINT kEmptyKeywordText = 11;
constexpr UINT kMessageTitle = 1;
constexpr UINT kNoResultText = 17;
constexpr UINT kSearchAgainText = 125;
constexpr UINT kChooseOnMapText = 79;
constexpr UINT kLongPressHint = 119;
constexpr UINT kRecentRoutesText = 26;
constexpr UINT kNoSuggestionText = 76;
constexpr UINT kCarTitle = 38;
constexpr UINT kTransitTitle = 111;
constexpr UINT kSoftKeyBar = 339;
constexpr COLORREF kRecentRoutesColour = 0xEA655B;
constexpr int kNoResultKeywordLength = 9;

RouteSearchInput* gCurrent = nullptr;
RouteSearchInput::PositionSource gPositionSource;
RouteSearchInput::FavouriteListOpener gFavouriteListOpener;

int slot(int32_t kind) {
    return kind == kPointKindStart ? 0 : 1;
}

std::wstring nameOf(int32_t kind) {
    BasicString* name = routePointName(kind);
    return name && name->c_str() ? std::wstring(name->c_str()) : std::wstring();
}

void setPoint(int32_t kind, const std::wstring& name, const CoordPoint& point) {
    setRoutePoint(kind, BasicString::createFromStdString(name), point);
}

void setAnimating(int flag) {
    if (App* app = App::instance()) {
        app->setAnimating(flag);
    }
}

// The keyword of the "no result" box, cut as the info panel cuts it.
std::wstring shortKeyword(const std::wstring& keyword) {
    return keyword.size() > kNoResultKeywordLength ? keyword.substr(0, kNoResultKeywordLength) : keyword;
}

} // namespace

// ---- the field as the route manager writes it ------------------------------------------------------------
std::wstring RouteFieldAdapter::fieldText() {
    wchar_t text[261] = {};
    if (m_field && m_field->window()) {
        ::GetWindowTextW(m_field->window(), text, 261);
    }
    return text;
}

void RouteFieldAdapter::setFieldText(const wchar_t* text) {
    if (m_field && m_field->window()) {
        ::SetWindowTextW(m_field->window(), text ? text : L"");
    }
}

void RouteFieldAdapter::setProgrammaticChange(bool flag) {
    if (m_field) {
        m_field->programmaticChange = flag ? 1 : 0;
    }
}

HWND RouteFieldAdapter::fieldWindow() {
    return m_field ? m_field->window() : nullptr;
}

// ---- the screen ------------------------------------------------------------------------------------------
RouteSearchInput::RouteSearchInput() : BaseWindow(kTemplateId) {
    m_routeListener.screen = this;
    m_searchListener.screen = this;
}

RouteSearchInput::~RouteSearchInput() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

RouteSearchInput* RouteSearchInput::current() {
    return gCurrent;
}

void RouteSearchInput::setPositionSource(PositionSource source) {
    gPositionSource = std::move(source);
}

void RouteSearchInput::setFavouriteListOpener(FavouriteListOpener opener) {
    gFavouriteListOpener = std::move(opener);
}

const RouteSearchInput::PositionSource& RouteSearchInput::positionSource() {
    return gPositionSource;
}

const RouteSearchInput::FavouriteListOpener& RouteSearchInput::favouriteListOpener() {
    return gFavouriteListOpener;
}

RouteSearchInput* RouteSearchInput::open(HWND parent) {
    if (gCurrent && gCurrent->m_hWnd && ::IsWindow(gCurrent->m_hWnd)) {
        // One input at a time: the open one is repainted for the (possibly changed) route kind.
        ::InvalidateRect(gCurrent->m_hWnd, nullptr, TRUE);
        ::SetForegroundWindow(gCurrent->m_hWnd);
        return gCurrent;
    }
    auto* screen = new RouteSearchInput();
    gCurrent = screen;
    App::setOwnPopupShown(0);
    screen->m_autoDelete = 0;
    if (!screen->create(parent, 0)) {
        gCurrent = nullptr;
        delete screen;
        return nullptr;
    }
    screen->m_autoDelete = 1;
    ::ShowWindow(screen->m_hWnd, SW_SHOW);
    ::UpdateWindow(screen->m_hWnd);
    if (App* app = App::instance()) {
        app->setFullScreen(false);
    }
    return screen;
}

void RouteSearchInput::onFinalMessage(HWND) {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

HWND RouteSearchInput::startWindow() const {
    return m_start ? m_start->window() : nullptr;
}

HWND RouteSearchInput::endWindow() const {
    return m_end ? m_end->window() : nullptr;
}

EditField* RouteSearchInput::fieldFor(int32_t kind) const {
    return kind == kPointKindStart ? m_start : m_end;
}

int32_t RouteSearchInput::kindOf(HWND field) const {
    if (field && field == startWindow()) {
        return kPointKindStart;
    }
    if (field && field == endWindow()) {
        return kPointKindEnd;
    }
    return 0;
}

std::wstring RouteSearchInput::textOf(HWND field) const {
    wchar_t text[kMaxText + 1] = {};
    if (field) {
        ::GetWindowTextW(field, text, kMaxText + 1);
    }
    return text;
}

void RouteSearchInput::setText(int32_t kind, const std::wstring& text) {
    EditField* field = fieldFor(kind);
    if (!field) {
        return;
    }
    field->programmaticChange = 1;
    ::SetWindowTextW(field->window(), text.c_str());
    field->programmaticChange = 0;
}

const std::wstring& RouteSearchInput::placeholder(int32_t kind) const {
    static const std::wstring start = loadString(kStartPlaceholder);
    static const std::wstring end = loadString(kEndPlaceholder);
    return kind == kPointKindStart ? start : end;
}

bool RouteSearchInput::showsPlaceholder(int32_t kind) const {
    EditField* field = fieldFor(kind);
    return field && textOf(field->window()) == placeholder(kind);
}

void RouteSearchInput::releaseControls() {
    RouteManager* routes = RouteManager::instance();
    if (routes->startField() == &m_startAdapter) {
        routes->setStartPage(nullptr);
    }
    if (routes->endField() == &m_endAdapter) {
        routes->setEndPage(nullptr);
    }
    EditField::tearDown(m_start);
    EditField::tearDown(m_end);
    for (auto* button :
         {&m_swapButton, &m_startSearchButton, &m_endSearchButton, &m_startFavourites, &m_endFavourites}) {
        if (*button) {
            (*button)->destroy();
            button->reset();
        }
    }
    if (m_list) {
        if (m_list->m_hWnd && ::IsWindow(m_list->m_hWnd)) {
            m_list->DestroyWindow();
        }
        m_list.reset();
    }
    if (m_menuBar && ::IsWindow(m_menuBar)) {
        ::DestroyWindow(m_menuBar);
    }
    m_menuBar = nullptr;
}

LRESULT RouteSearchInput::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    releaseControls();
    m_menuBar = createMenuBar(m_hWnd, kSoftKeyBar);
    setMenuBarItemText(m_hWnd, kCancelKey, loadString(3));
    setMenuBarItemText(m_hWnd, kSearchKey, loadString(4));
    initDialogFullScreen(m_hWnd, 2);
    createControls();
    prefill();
    SearchManager::instance()->setListener(&m_searchListener);
    RouteManager* routes = RouteManager::instance();
    if (routes->owner() != &m_routeListener) {
        m_previousRouteOwner = routes->owner();
    }
    routes->setOwnerWindow(&m_routeListener);
    sipButtonHidden = 0;
    SHSipPreference(m_hWnd, SIP_UP);
    // The main frame closes the open screens when it closes.
    if (MainFrame* frame = App::instance() ? App::instance()->mainFrame() : nullptr) {
        frame->registerChildWindow(m_hWnd);
    }
    return 0;
}

void RouteSearchInput::createControls() {
    RECT client;
    GetClientRect(&client);
    const int w = client.right - client.left;
    auto makeButton = [this](std::unique_ptr<CImgBtn>& button, int x, int y, UINT id, UINT normal,
                             UINT pressed) {
        button = std::make_unique<CImgBtn>();
        RECT r{x, y, x + 1, y + 1};
        button->create(m_hWnd, r, L"", id);
        button->setBitmaps(normal, pressed);
    };
    RouteManager* routes = RouteManager::instance();
    makeButton(m_swapButton, 9, 74, kSwapButtonId, 393, 527);
    m_start = new EditField();
    m_start->create(m_hWnd, 87, 60, w - 208, 32, kStartFieldId);
    routes->setStartPage(&m_startAdapter);
    m_end = new EditField();
    m_end->create(m_hWnd, 87, 121, w - 208, 32, kEndFieldId);
    routes->setEndPage(&m_endAdapter);
    makeButton(m_startFavourites, w - 121, 60, kStartFavouritesId, 392, 392);
    makeButton(m_endFavourites, w - 121, 121, kEndFavouritesId, 392, 392);
    makeButton(m_startSearchButton, w - 73, 50, kStartSearchButtonId, 380, 521);
    makeButton(m_endSearchButton, w - 73, 111, kEndSearchButtonId, 380, 521);

    m_list = std::make_unique<ListControl>();
    RECT listRect{client.left, kListTop, client.right, client.bottom};
    m_list->create(m_hWnd, listRect);
    m_list->setNotifyWindow(m_hWnd);
    m_list->setPageCount(1);
    m_list->page(0)->create(GetModuleHandleW(nullptr), m_list->m_hWnd);
    m_list->setCurrentPageIndex(0);
    m_list->onSize();
    m_list->page(0)->setStyle(0);
    showRecentRoutesRowOnly();
}

void RouteSearchInput::showRecentRoutesRowOnly() {
    TableViewWindow* page = m_list ? m_list->currentPage() : nullptr;
    if (!page) {
        return;
    }
    if (page->getItemCount() > 0) {
        page->removeAllItems();
    }
    page->addTextItem(loadString(kRecentRoutesText), rowCommandData(kRowRecentRoutes), 0,
                      kRecentRoutesColour);
}

void RouteSearchInput::prefillPoint(int32_t kind) {
    const std::wstring name = nameOf(kind);
    if (!name.empty()) {
        setText(kind, name);
        return;
    }
    if (isRoutePointSet(kind)) {
        // The route model keeps its points in wcong; the address request takes cong.
        BasicString* address = lookupAddressAtPoint(routePointCoordinate(kind).toCong());
        if (address && address->c_str() && *address->c_str()) {
            setRoutePointName(kind, address); // the manager writes it into the field
            return;
        }
    }
    setText(kind, L"");
}

void RouteSearchInput::prefill() {
    prefillPoint(kPointKindStart);
    prefillPoint(kPointKindEnd);
    const bool startSet = isRoutePointSet(kPointKindStart);
    const bool endSet = isRoutePointSet(kPointKindEnd);
    if (Settings::instance()->isGpsEnabled() && !(startSet && endSet)) {
        // The missing point (the start first) is the current position; the other field takes the focus.
        const int32_t here = startSet ? kPointKindEnd : kPointKindStart;
        const int32_t other = here == kPointKindStart ? kPointKindEnd : kPointKindStart;
        const std::wstring text = loadString(kCurrentPositionText);
        setRoutePointName(here, BasicString::createFromStdString(text));
        setText(here, text);
        if (isRoutePointSet(other)) {
            ::SetFocus(fieldFor(other)->window());
            ::SendMessageW(fieldFor(other)->window(), EM_SETSEL, 0, -1);
        } else {
            setText(other, placeholder(other));
        }
        return;
    }
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        if (!isRoutePointSet(kind)) {
            setText(kind, placeholder(kind));
        }
    }
    if (startSet && endSet) {
        ::SetFocus(endWindow());
        ::SendMessageW(endWindow(), EM_SETSEL, 0, -1);
    } else {
        ::SetFocus(m_hWnd);
    }
    takeSnapshot();
}

void RouteSearchInput::takeSnapshot() {
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        Snapshot& saved = m_saved[slot(kind)];
        saved.name = nameOf(kind);
        saved.point = routePointCoordinate(kind);
        saved.set = isRoutePointSet(kind) ? 1 : 0;
    }
}

void RouteSearchInput::restoreOnCancel() {
    bool routeCleared = false;
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        Snapshot& saved = m_saved[slot(kind)];
        const std::wstring name = nameOf(kind);
        if (!name.empty() && isRoutePointSet(kind) && name != saved.name) {
            // The user's new point stays; the route of the old one goes.
            saved.name = name;
            saved.point = routePointCoordinate(kind);
            if (!routeCleared) {
                routeCleared = true;
                RouteManager::instance()->clearRoute();
                showPanelMessage(BasicString::createFromStdString(loadString(kLongPressHint)),
                                 kInfoPanelBottom, {});
            }
            setPoint(kind, saved.name, saved.point);
        } else if (saved.set) {
            setPoint(kind, saved.name, saved.point);
        }
    }
}

LRESULT RouteSearchInput::onSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const int w = LOWORD(lParam), h = HIWORD(lParam);
    if (w >= 1 && h >= 1 && m_list && m_list->m_hWnd) {
        ::SetWindowPos(m_list->m_hWnd, nullptr, 0, 0, w, h - (kListTop - 1), SWP_NOZORDER | SWP_NOMOVE);
    }
    return 0;
}

LRESULT RouteSearchInput::onCtlColorEdit(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND field = reinterpret_cast<HWND>(lParam);
    SetBkMode(dc, TRANSPARENT);
    const int32_t kind = kindOf(field);
    const bool blue = kind != 0 && ::GetFocus() != field &&
                      (isRoutePointSet(kind) || textOf(field) == loadString(kCurrentPositionText));
    SetTextColor(dc, blue ? 0xFF0000 : 0x000000);
    // The frame's inside is white: a white background keeps a shorter text from leaving old glyphs.
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT RouteSearchInput::onKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) {
    OutputDebugStringW(L"OnKeyDown\n");
    if (!m_start || !m_end || (wParam != VK_DELETE && wParam != VK_BACK)) {
        return 0;
    }
    HWND focus = ::GetFocus();
    if (kindOf(focus) != 0 && textOf(focus) == loadString(kCurrentPositionText)) {
        ::SetWindowTextW(focus, L""); // handled as typing: the point's name goes with it
    }
    return 0;
}

LRESULT RouteSearchInput::onTypedToScreen(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // A field that gets the focus this way empties its placeholder; characters already queued behind
    // this one reach the field, so none of a quickly typed word is lost.
    HWND target = nullptr;
    if (::GetFocus() == startWindow() || ::GetFocus() == endWindow()) {
        target = ::GetFocus();
    } else if (showsPlaceholder(kPointKindStart)) {
        target = startWindow();
    } else if (showsPlaceholder(kPointKindEnd)) {
        target = endWindow();
    }
    if (target) {
        if (::GetFocus() != target) {
            ::SetFocus(target);
        }
        ::SendMessageW(target, message, wParam, lParam);
    }
    return 0;
}

void RouteSearchInput::onSuggestions(bool focus, int32_t kind) {
    EditField* field = fieldFor(kind);
    if (focus) {
        m_lastFocused = field ? field->window() : nullptr;
    }
    if (!m_list || !m_start || !m_end || !field || field->programmaticChange) {
        return;
    }
    const std::wstring text = textOf(field->window());
    if (!focus) {
        if (field->composing && !(field->lastCompositionFlags & CS_INSERTCHAR)) {
            field->composing = 0;
            return;
        }
        field->composing = 0;
    }
    if (text.empty()) {
        showRecentRoutesRowOnly();
    } else {
        KeywordSuggester::instance()->fillKeywordSuggestions(text, m_list->currentPage(), true, false);
        m_lastFocused = field->window();
    }
    ::InvalidateRect(m_list->m_hWnd, nullptr, TRUE);
    if (!focus) {
        setRoutePointSet(kind, false); // an edited text is searched again
    }
}

void RouteSearchInput::onRowPicked(int row) {
    TableViewWindow* page = m_list ? m_list->currentPage() : nullptr;
    if (!page || row < 0 || row >= page->getItemCount()) {
        return;
    }
    const wchar_t* cell = page->getItemCellText(row);
    const std::wstring text = cell ? cell : L"";
    if (rowCommandCode(page->getItemData(row)) == kRowRecentRoutes && text == loadString(kRecentRoutesText)) {
        App::setOwnPopupShown(0);
        showListScreenByKind(1);
        return;
    }
    if (text.empty() || text == loadString(kNoSuggestionText)) {
        return;
    }
    const int32_t kind = kindOf(m_lastFocused);
    if (kind == 0) {
        return;
    }
    setText(kind, text);
    setRoutePointSet(kind, false);
    searchPoint(kind);
}

void RouteSearchInput::onSearchKey() {
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        HWND field = fieldFor(kind)->window();
        const std::wstring text = textOf(field);
        if (text.empty()) {
            showMessageBox(loadString(kEmptyKeywordText), loadString(kMessageTitle), 1, nullptr);
            return;
        }
        if (text == placeholder(kind)) {
            m_lastFocused = field;
            ::SetFocus(field);
            return;
        }
    }
    const int32_t kind = kindOf(m_lastFocused);
    if (kind != 0) {
        searchPoint(kind);
    } else {
        startIfReady(); // both points typed or set, neither field worked in: the route may start at once
    }
}

void RouteSearchInput::searchPoint(int32_t kind) {
    if (startIfReady()) {
        return;
    }
    const std::wstring text = textOf(fieldFor(kind)->window());
    if (text.empty()) {
        showMessageBox(loadString(kEmptyKeywordText), loadString(kMessageTitle), 1, nullptr);
        return;
    }
    if (text == loadString(kCurrentPositionText) || isRoutePointSet(kind)) {
        return; // the position is taken when the route starts; a set point needs no search
    }
    m_searchPointIsStart = kind == kPointKindStart ? 1 : 0;
    enableControls(false);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    setAnimating(1);
    SearchManager::instance()->searchAround(BasicString::createFromStdString(text));
}

void RouteSearchInput::onPointResults() {
    setAnimating(0);
    SearchRequest* request = currentSearchRequest();
    SearchResultItemList* results = currentSearchResults();
    if (!request || !results) {
        return;
    }
    const int32_t kind = m_searchPointIsStart ? kPointKindStart : kPointKindEnd;
    if (results->count() == 1) {
        SearchResultItem* item = results->item(0);
        setRoutePoint(kind, item->title(), item->coordinate());
        SearchManager* search = SearchManager::instance();
        search->clearSearch();
        search->setAroundRequest(nullptr);
        startIfReady();
        return;
    }
    if (auto* page = dynamic_cast<SearchResultListPage*>(showListScreenByKind(0))) {
        page->setEndpointKind(kind);
    }
}

void RouteSearchInput::onNoResult() {
    SearchState* state = activeSearchState();
    if (!state || !state->hasKeyword()) {
        return;
    }
    wchar_t message[260] = {};
    _snwprintf(message, 260, loadString(kNoResultText), shortKeyword(state->keyword()->c_str()).c_str());
    message[259] = 0;
    MessageBoxOptions options;
    options.firstButtonText = loadString(kSearchAgainText);
    options.lastButtonText = loadString(kChooseOnMapText);
    if (showMessageBox(message, nullptr, 2, &options) != 0) {
        ::DestroyWindow(m_hWnd); // the point is chosen on the map with a long press
    }
}

bool RouteSearchInput::resolveCurrentPosition(int32_t kind) {
    EditField* field = fieldFor(kind);
    auto fail = [&](UINT text) {
        showMessageBox(loadString(text), nullptr, 1, nullptr);
        setText(kind, L"");
        ::SetFocus(field->window());
        enableControls(true);
        return true;
    };
    if (!Settings::instance()->isGpsEnabled()) {
        return fail(kGpsOffText);
    }
    double latitude = 0, longitude = 0;
    if (!gPositionSource || !gPositionSource(m_hWnd, &latitude, &longitude)) {
        return fail(kNoPositionText);
    }
    // A WGS84 point holds its latitude in x.
    const CoordPoint point = CoordPoint(latitude, longitude, kCoordSystemWgs84).toCongFromWgs84();
    BasicString* address = lookupAddressAtPoint(point);
    const bool named = address && address->c_str() && *address->c_str();
    setRoutePoint(kind, named ? address : BasicString::createFromStdString(loadString(kCurrentPositionText)),
                  point);
    return false;
}

bool RouteSearchInput::startIfReady() {
    enableControls(false);
    RouteManager* routes = RouteManager::instance();
    const bool startSet = isRoutePointSet(kPointKindStart);
    const bool endSet = isRoutePointSet(kPointKindEnd);
    if (!routes->canSearch() && (startSet || endSet)) {
        const int32_t missing = startSet ? kPointKindEnd : kPointKindStart;
        if (textOf(fieldFor(missing)->window()) == loadString(kCurrentPositionText) &&
            resolveCurrentPosition(missing)) {
            return true;
        }
    }
    setAnimating(1);
    const bool started = startRouteSearchIfReady();
    if (!started) {
        setAnimating(0);
    }
    enableControls(true);
    return started;
}

void RouteSearchInput::onFavourite(LPARAM item) {
    auto* favourite = reinterpret_cast<FavoriteItem*>(item);
    if (!favourite) {
        return;
    }
    setRoutePoint(m_favouriteTarget, favourite->name(), favoriteCoordinate(favourite));
    ::SetFocus(m_favouriteTarget == kPointKindEnd ? startWindow() : endWindow());
    favourite->release();
    startIfReady();
}

void RouteSearchInput::swap() {
    RouteManager::instance()->swapPoints();
    if (textOf(endWindow()) == placeholder(kPointKindStart)) {
        setText(kPointKindEnd, placeholder(kPointKindEnd));
    }
    if (textOf(startWindow()) == placeholder(kPointKindEnd)) {
        setText(kPointKindStart, placeholder(kPointKindStart));
    }
    ::SetFocus(startWindow());
}

void RouteSearchInput::enableControls(bool enable) {
    EnableWindow(enable ? TRUE : FALSE);
    enableMenuBarItem(m_hWnd, kCancelKey, enable ? 1 : 0);
    enableMenuBarItem(m_hWnd, kSearchKey, enable ? 1 : 0);
}

LRESULT RouteSearchInput::onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case kCancelKey:
        restoreOnCancel();
        ::DestroyWindow(m_hWnd); // the screen deletes itself: nothing of it is touched after
        return 0;
    case kSearchKey:
        onSearchKey();
        return 0;
    case kStartSearchButtonId:
    case kEndSearchButtonId: {
        const int32_t kind = id == kStartSearchButtonId ? kPointKindStart : kPointKindEnd;
        if (showsPlaceholder(kind)) {
            ::SetFocus(fieldFor(kind)->window());
        } else {
            searchPoint(kind);
        }
        return 0;
    }
    case kStartFavouritesId:
    case kEndFavouritesId:
        m_favouriteTarget = id == kStartFavouritesId ? kPointKindStart : kPointKindEnd;
        if (gFavouriteListOpener) {
            gFavouriteListOpener(m_hWnd);
        } else {
            MainFrame::notAvailable(id);
        }
        return 0;
    case kSwapButtonId:
        swap();
        return 0;
    case kStartFieldId:
    case kEndFieldId: {
        const int32_t kind = id == kStartFieldId ? kPointKindStart : kPointKindEnd;
        if (HIWORD(wParam) == EN_SETFOCUS) {
            if (showsPlaceholder(kind)) {
                setText(kind, L"");
            }
            HWND other = fieldFor(kind == kPointKindStart ? kPointKindEnd : kPointKindStart)->window();
            ::InvalidateRect(other, nullptr, TRUE); // its colour depends on the focus
            onSuggestions(true, kind);
        } else if (HIWORD(wParam) == EN_CHANGE) {
            onSuggestions(false, kind);
        }
        return 0;
    }
    default:
        break;
    }
    handled = FALSE;
    return 0;
}

LRESULT RouteSearchInput::onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (wParam) {
    case kListRowTapped:
        onRowPicked(static_cast<int>(lParam));
        break;
    case kNoResult:
        onNoResult();
        break;
    case kResultsForPoint:
        onPointResults();
        break;
    case kGpsFix:
        postMessageBoxCommand(4370);
        break;
    case kGpsTimeout:
        postMessageBoxCommand(4371);
        break;
    case kStartIfReady:
        startIfReady();
        break;
    case kFavouriteChosen:
        onFavourite(lParam);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT RouteSearchInput::onTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == kStartTimer && ::GetForegroundWindow() == m_hWnd && ::IsWindowVisible(m_hWnd)) {
        KillTimer(kStartTimer);
        ::PostMessageW(m_hWnd, WM_USER, kStartIfReady, 0);
    }
    return 0;
}

void RouteSearchInput::RouteListener::onSearchDone(BaseObject*, bool) {
    setAnimating(0);
    screen->enableControls(true);
    ::DestroyWindow(screen->m_hWnd); // the screen deletes itself: nothing of it is touched after
}

void RouteSearchInput::PointSearchListener::onSearchDone(BaseObject* sender, bool) {
    setAnimating(0);
    screen->enableControls(true);
    SetCursor(nullptr);
    auto* request = dynamic_cast<SearchRequest*>(sender);
    // After the manager's call has returned: the answers open pages and boxes.
    ::PostMessageW(screen->m_hWnd, WM_USER, request && request->hasResults() ? kResultsForPoint : kNoResult,
                   0);
}

LRESULT RouteSearchInput::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (MainFrame* frame = App::instance() ? App::instance()->mainFrame() : nullptr) {
        frame->forgetChildWindow(m_hWnd);
    }
    RouteManager* routes = RouteManager::instance();
    if (routes->owner() == &m_routeListener) {
        routes->setOwnerWindow(m_previousRouteOwner);
    }
    SearchManager* search = SearchManager::instance();
    if (search->resultDelegate() == &m_searchListener) {
        search->setListener(nullptr);
    }
    releaseControls();
    SHSipPreference(m_hWnd, SIP_DOWN);
    for (int32_t kind : {kPointKindStart, kPointKindEnd}) {
        if (!isRoutePointSet(kind)) {
            if (RouteSelectionPointMarker* marker = RouteServiceHolder::instance()->routerFor(&kind)) {
                marker->setVisible(false);
            }
        }
    }
    KillTimer(kStartTimer);
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
    return 0;
}

void RouteSearchInput::onPaint(HDC dc) {
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    OffscreenBuffer buffer;
    if (!buffer.create(m_hWnd, w, h)) {
        return;
    }
    HDC back = buffer.dc();
    fillRect(back, client, 0xFFFFFF);
    const RECT header{0, 0, w, kListTop};
    const RECT title{0, 0, w, 47};
    {
        FontSelector font(back);
        font.select(26, FW_BOLD);
        SetBkMode(back, TRANSPARENT);
        SetTextColor(back, 0xFFFFFF);
        const UINT text = getMapMode() == kMapModeCarRoute ? kCarTitle : kTransitTitle;
        drawThreePartImage(back, header, title, loadString(text), DT_CENTER | DT_VCENTER | DT_SINGLELINE, 530,
                           529, 528);
    }
    for (const RECT& frame : {RECT{82, 50, w - 79, 102}, RECT{82, 111, w - 79, 163}}) {
        drawThreePartImage(back, frame, frame, nullptr, 0, 391, 388, 390);
    }
    BitBlt(dc, 0, 0, w, h, back, 0, 0, SRCCOPY);
}

void RouteSearchInput::onActivate(WPARAM wParam, LPARAM lParam) {
    const WORD state = LOWORD(wParam);
    if (state == WA_INACTIVE || state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        const bool active = state != WA_INACTIVE;
        setSipInfo(active ? 1 : 0);
        if (App* app = App::instance()) {
            app->setFullScreen(!active);
        }
    }
    SHHandleWMActivate(m_hWnd, wParam, lParam, &sharedActivateInfo(), SHA_INPUTDIALOG);
}

void RouteSearchInput::onSettingChange(WPARAM wParam, LPARAM lParam) {
    SHHandleWMSettingChange(m_hWnd, wParam, lParam, &sharedActivateInfo());
}
