// Finding the route search input's points and starting the route: the suggestions and the recent-routes
// row, a point's keyword searched around the map, a favourite, the current position, and the route
// search once both points are set.
#include "screens/route/RouteSearchInput.h"

#include "core/App.h"
#include "core/Settings.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/Favorites.h"
#include "platform/text.h"
#include "screens/ScreenFactories.h"
#include "screens/common/EditField.h"
#include "screens/common/PageHelpers.h"
#include "screens/search/SearchResultListPage.h"
#include "services/executor/AddressLookup.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kCurrentPositionText = 57;
constexpr UINT kGpsOffText = 5;
constexpr UINT kNoPositionText = 645;
constexpr UINT kEmptyKeywordText = 11;
constexpr UINT kMessageTitle = 1;
constexpr UINT kNoResultText = 17;
constexpr UINT kSearchAgainText = 125;
constexpr UINT kChooseOnMapText = 79;
constexpr UINT kRecentRoutesText = 26;
constexpr UINT kNoSuggestionText = 76;
constexpr COLORREF kRecentRoutesColour = 0xEA655B;
constexpr int kNoResultKeywordLength = 9;

void setAnimating(int flag) {
    if (App* app = App::instance()) {
        app->setAnimating(flag);
    }
}

// The keyword of the "no result" box, cut as the info panel cuts it.
std::wstring shortKeyword(const std::wstring& keyword) {
    // A keyword of 9 characters stays whole; one of 12 loses its last three, with nothing added to
    // show the cut.
    return keyword.size() > kNoResultKeywordLength ? keyword.substr(0, kNoResultKeywordLength) : keyword;
}

} // namespace

void RouteSearchInput::showRecentRoutesRowOnly() {
    TableViewWindow* page = m_list ? m_list->currentPage() : nullptr;
    if (!page) {
        return;
    }
    if (page->getItemCount() > 0) {
        page->removeAllItems();
    }
    // onRowPicked recognises this row by its command data together with its text, so both have to
    // stay as they are set here.
    page->rows().addTextItem(loadString(kRecentRoutesText), rowCommandData(kRowRecentRoutes), 0,
                             kRecentRoutesColour);
}

// Called with focus true when a field is entered and false when its text changes. Only a text
// change takes back the point's set state.
void RouteSearchInput::onSuggestions(bool focus, int32_t kind) {
    EditField* field = fieldFor(kind);
    if (focus) {
        // Noted before the checks below, because row picks and the search key later work out from
        // it which point is meant.
        m_lastFocused = field ? field->window() : nullptr;
    }
    // While programmaticChange is set the notification is ignored; otherwise text written by the
    // code would open suggestions and mark a point that has just been set as unset.
    if (!m_list || !m_start || !m_end || !field || field->programmaticChange) {
        return;
    }
    const std::wstring text = textOf(field->window());
    if (!focus) {
        // After an input-method composition whose last flags lack CS_INSERTCHAR, one change
        // notification is swallowed. Clearing composing lets the next one through.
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
    // The command data alone is not enough: the text must match too before the row opens the
    // recent routes.
    if (rowCommandCode(page->getItemData(row)) == kRowRecentRoutes && text == loadString(kRecentRoutesText)) {
        App::setOwnPopupShown(0);
        showListScreenByKind(1);
        return;
    }
    if (text.empty() || text == loadString(kNoSuggestionText)) {
        return;
    }
    // Kind 0 means that the last focused window is neither point's field, so the picked text has
    // nowhere to go.
    const int32_t kind = kindOf(m_lastFocused);
    if (kind == 0) {
        return;
    }
    setText(kind, text);
    // A point still marked as set would make searchPoint return without searching the new text.
    setRoutePointSet(kind, false);
    searchPoint(kind);
}

void RouteSearchInput::onSearchKey() {
    // The start is checked before the end, and the first field that is empty or still shows its
    // placeholder stops the key. A field with its placeholder is also remembered as last focused,
    // so the next picked suggestion goes into it.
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
    // True means that there is nothing left to search: either the route search has started or the
    // current position could not be found and the user has been told.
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
    // The answer comes later through the listener, so onPointResults needs this to know which
    // point it belongs to.
    m_searchPointIsStart = kind == kPointKindStart ? 1 : 0;
    // startIfReady has just enabled the controls again, so they are disabled anew;
    // PointSearchListener turns them back on when the search ends.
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
    // A single hit is taken as the point without asking. With several, the list page opens and is
    // told which point the choice is for.
    if (results->count() == 1) {
        SearchResultItem* item = results->item(0);
        // Title and coordinate are handed over before clearSearch(), as the item belongs to the
        // results being cleared.
        setRoutePoint(kind, item->title(), item->coordinate());
        SearchManager* search = SearchManager::instance();
        search->clearSearch();
        search->setAroundRequest(nullptr);
        // If the other point is already set, the route starts here without another key press.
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
    // _snwprintf writes no terminator when the text fills the whole buffer, so the last character
    // is forced to zero.
    message[259] = 0;
    MessageBoxOptions options;
    options.firstButtonText = loadString(kSearchAgainText);
    options.lastButtonText = loadString(kChooseOnMapText);
    // The answer 0 keeps this screen open for another keyword.
    if (showMessageBox(message, nullptr, 2, &options) != 0) {
        ::DestroyWindow(m_hWnd); // the point is chosen on the map with a long press
    }
}

// Mind the sense of the result: true means the position could not be had and the user has been
// told, false that the point is now set. startIfReady hands the true on as "dealt with".
bool RouteSearchInput::resolveCurrentPosition(int32_t kind) {
    EditField* field = fieldFor(kind);
    // Each failure empties the field and puts the focus there, so that a place can be typed
    // instead. It also enables the controls, because startIfReady returns at once and skips its
    // own call.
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
    const auto& position = routeInputLinks().positionSource;
    if (!position || !position(m_hWnd, &latitude, &longitude)) {
        return fail(kNoPositionText);
    }
    // A WGS84 point holds its latitude in x.
    const CoordPoint point = CoordPoint(latitude, longitude, kCoordSystemWgs84).toCongFromWgs84();
    BasicString* address = lookupAddressAtPoint(point);
    // A lookup that gives no address or an empty one leaves the point named with the
    // current-position text, so it does not end up nameless.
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
    // The current position is resolved only when another point is already set. With the start set
    // and the end reading "current position", the end is resolved; with neither set, nothing is
    // looked up yet.
    if (!routes->canSearch() && (startSet || endSet)) {
        const int32_t missing = startSet ? kPointKindEnd : kPointKindStart;
        if (textOf(fieldFor(missing)->window()) == loadString(kCurrentPositionText) &&
            resolveCurrentPosition(missing)) {
            return true;
        }
    }
    // The animation is on before the start is tried. If the search starts it runs on until
    // RouteListener stops it, otherwise it is stopped right here.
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
    // The favourite fills the point it was asked for, and the focus then moves to the other field,
    // the one that may still need filling.
    setRoutePoint(m_favouriteTarget, favourite->name(), favoriteCoordinate(favourite));
    ::SetFocus(m_favouriteTarget == kPointKindEnd ? startWindow() : endWindow());
    // Released only after its name and coordinate have been read; the favourite must not be used
    // below this line.
    favourite->release();
    startIfReady();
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
    // A sender that is not a SearchRequest gives null here and is reported as no result.
    auto* request = dynamic_cast<SearchRequest*>(sender);
    // After the manager's call has returned: the answers open pages and boxes.
    ::PostMessageW(screen->m_hWnd, WM_USER, request && request->hasResults() ? kResultsForPoint : kNoResult,
                   0);
}
