/*
 * Gives the result and detail pages one way to the route manager, the search manager and the map.
 * Route points are written both to the route model and to RouteManager, but read back from the
 * model alone. The search functions start from the manager's active request and answer null, empty
 * or false when there is none. A favourite is shown by dressing it as a search answer with one
 * item, and results are ordered by their distance from the middle of the items.
 */
#include "screens/common/PageHelpers.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/BasicString.h"
#include "foundation/store/Favorites.h"
#include "foundation/store/TextHelpers.h"
#include "foundation/store/WordHistory.h"
#include "map/control/InfoPanelMessage.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/view/MapViewManager.h"
#include "platform/text.h"
#include "screens/common/PageBase.h"
#include "services/model/SearchModels.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {

constexpr int32_t kResultsPerPage = 15;
constexpr UINT kSearchResultHeader = 641;
constexpr UINT kSearchListHeader = 642;
constexpr UINT kNoSearchResult = 17;
constexpr UINT kRecentRoutes = 26;
constexpr UINT kNoSuggestion = 76;
// The panel the search controller shows its result text on, the top one: the empty result takes its place.
constexpr int32_t kSearchTextPanel = kInfoPanelTop;
constexpr COLORREF kRecentRoutesColour = 0xEA655B;

// Turns a missing string or missing text into an empty one, so that %s is not handed a null
// pointer.
const wchar_t* textOf(const BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

// Null while there is no route model; the functions built on this then skip the write or return
// their empty value.
RouteSelectionPointModel* pointModel(int32_t kind) {
    MapRouteModel* model = RouteManager::instance()->routeModel();
    return model ? model->pointFor(kind) : nullptr;
}

// A format of the pages' texts in a field of size characters, cut at its end.
template <size_t N, class... Args> std::wstring formatField(const wchar_t* format, Args... args) {
    wchar_t field[N] = {};
    _snwprintf(field, N, format, args...);
    // _snwprintf leaves out the terminator when the text fills the field, so the last cell is
    // forced to zero: a field of 100 holds at most 99 characters.
    field[N - 1] = 0;
    return field;
}

} // namespace

// ---- route points ----------------------------------------------------------------------------------------
void setRoutePoint(int32_t kind, BasicString* name, const CoordPoint& coordinate) {
    // The model's copy is written only if the point exists, while RouteManager gets the coordinate
    // and name in either case.
    if (RouteSelectionPointModel* point = pointModel(kind)) {
        point->setTitle(name);
        point->setCoordinate(coordinate);
    }
    RouteManager::instance()->setPointCoordinate(kind, coordinate);
    RouteManager::instance()->setPointName(kind, name);
}

// Changes the name in both places and leaves the coordinate as it was.
void setRoutePointName(int32_t kind, BasicString* name) {
    if (RouteSelectionPointModel* point = pointModel(kind)) {
        point->setTitle(name);
    }
    RouteManager::instance()->setPointName(kind, name);
}

bool isRoutePointSet(int32_t kind) {
    RouteSelectionPointModel* point = pointModel(kind);
    return point && point->isSet();
}

// The set mark is written separately: setRoutePoint does not call setSet itself.
void setRoutePointSet(int32_t kind, bool set) {
    if (RouteSelectionPointModel* point = pointModel(kind)) {
        point->setSet(set);
    }
}

BasicString* routePointName(int32_t kind) {
    RouteSelectionPointModel* point = pointModel(kind);
    return point ? point->title() : nullptr;
}

// Without a point the answer is invalidRoutePoint(), so test for that value, not for zero
// coordinates.
CoordPoint routePointCoordinate(int32_t kind) {
    RouteSelectionPointModel* point = pointModel(kind);
    return point ? point->coordinate() : invalidRoutePoint();
}

// False means that canSearch refused and no search was started.
bool startRouteSearchIfReady() {
    RouteManager* manager = RouteManager::instance();
    if (!manager->canSearch()) {
        return false;
    }
    manager->startSearch();
    return true;
}

RouteRequest* currentRouteRequest() {
    return RouteManager::instance()->currentRouteRequest();
}

MapOverlay* selectedRouteEntry() {
    RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
    return group ? group->selectedMarker() : nullptr;
}

MapOverlay* routePointEntry(int32_t kind) {
    return RouteServiceHolder::instance()->pointMarkerFor(kind);
}

TransitRouting* firstRouteItem() {
    RouteRequest* request = currentRouteRequest();
    // For results of another type the cast gives null, which is what the overload then receives.
    return request ? firstRouteItem(dynamic_cast<TransitRoutings*>(request->results())) : nullptr;
}

// ---- route texts -----------------------------------------------------------------------------------------
std::wstring formatRouteTitle() {
    BasicString* start = routePointName(kPointKindStart);
    BasicString* end = routePointName(kPointKindEnd);
    // Both names must have text, otherwise the title is empty; a longer title is cut at 259
    // characters.
    if (!start || !start->c_str() || !end || !end->c_str()) {
        return std::wstring();
    }
    return formatField<260>(L"%s > %s", start->c_str(), end->c_str());
}

// A null route leaves out as it was; otherwise its old text is replaced. Method 1 with length
// "12km" and time "20분" gives "추천경로: 12km, 차량 20분". Methods other than 0 and 1 get no prefix, and
// a missing or blank walk drops its whole part, comma included.
void formatCarRouteText(std::wstring& out, CarRoutePathData* route, int32_t method) {
    if (!route) {
        return;
    }
    out.clear();
    if (method == 0) {
        out = L"최단경로: ";
    } else if (method == 1) {
        out = L"추천경로: ";
    }
    out += textOf(route->length());
    out += L", 차량 ";
    out += textOf(route->time());
    if (route->walk() && !route->walk()->isBlank()) {
        out += L", 도보 ";
        out += route->walk()->c_str();
    }
}

void formatTransitRoutingText(std::wstring& out, TransitRouting* routing, int32_t index) {
    RouteRequest* request = currentRouteRequest();
    if (!request || !routing) {
        return;
    }
    auto* answer = dynamic_cast<TransitRoutings*>(request->results());
    const int32_t sameType = answer ? answer->countOfKind(routing->vehicleKind()) : 0;
    // The number appears only when the answer holds several routes of the same vehicle kind, where
    // the type name alone would not tell them apart. index counts from zero, so index 0 is shown
    // as (1). Without a request or routing, out keeps its old text.
    if (sameType > 1) {
        out = formatField<250>(L"%s경로(%d): %s, %s, %s", textOf(routing->vehicleTypeName()), index + 1,
                               textOf(routing->totalDist()), textOf(routing->totalFare()),
                               textOf(routing->totalTime()));
    } else {
        out = formatField<250>(L"%s경로: %s, %s, %s", textOf(routing->vehicleTypeName()),
                               textOf(routing->totalDist()), textOf(routing->totalFare()),
                               textOf(routing->totalTime()));
    }
}

// ---- search state ----------------------------------------------------------------------------------------
SearchRequest* currentSearchRequest() {
    return SearchManager::instance()->activeRequest();
}

SearchResultItemList* currentSearchResults() {
    SearchRequest* request = currentSearchRequest();
    return request ? request->items() : nullptr;
}

SearchState* activeSearchState() {
    SearchRequest* request = currentSearchRequest();
    return request ? request->state() : nullptr;
}

MapOverlay* selectedSearchEntry() {
    SearchOverlayGroup* group = searchOverlayGroup();
    return group ? group->selectedMarker() : nullptr;
}

SearchResultItem* selectedEntryObject() {
    auto* marker = dynamic_cast<SearchResultMarker*>(selectedSearchEntry());
    return marker ? marker->item() : nullptr;
}

// With 15 results a page, page 2 of 31 has more (31 > 30) and page 2 of 30 has not. The product is
// taken in 64 bits so that a large page number cannot overflow.
bool hasMoreResultPages(int32_t pageNo, int32_t totalCount) {
    return (int64_t)totalCount > (int64_t)pageNo * kResultsPerPage;
}

// Advances the active request's own state and runs that request again. True means only that the
// request was executed; whether a further page exists is for hasMoreResultPages to tell
// beforehand.
bool requestNextResultPage(SearchListener* listener) {
    SearchRequest* request = currentSearchRequest();
    SearchState* state = request ? request->state() : nullptr;
    if (!state) {
        return false;
    }
    // Set before execute, so that the caller is already the listener when the answer comes.
    SearchManager::instance()->setListener(listener);
    state->nextPage();
    request->execute(state);
    return true;
}

std::wstring formatSearchHeader(int listForm) {
    SearchState* state = activeSearchState();
    // Without a keyword there is nothing to put into the header format, and the header stays
    // empty.
    if (!state || !state->keyword() || !state->keyword()->c_str()) {
        return std::wstring();
    }
    return formatField<100>(loadString(listForm == 0 ? kSearchResultHeader : kSearchListHeader),
                            state->keyword()->c_str());
}

int countResultsOfKind(int32_t kind) {
    SearchResultItemList* list = currentSearchResults();
    int n = 0;
    for (int32_t i = 0; list && i < list->count(); ++i) {
        auto* item = dynamic_cast<PlaceSearchItem*>(list->item(i));
        // Adds 1 for a match and 0 otherwise; an item that is not a PlaceSearchItem is cast to
        // null and not counted.
        n += item && item->kind() == kind;
    }
    return n;
}

// The manager and the active request each hold a listener pointer, and a listener about to be
// deleted must be taken out of both. Each is cleared only if it still holds this listener, so a
// closing page does not cut off one that has registered since.
void forgetSearchListener(SearchListener* listener) {
    if (listener && SearchManager::instance()->resultDelegate() == listener) {
        SearchManager::instance()->setListener(nullptr);
    }
    SearchRequest* request = currentSearchRequest();
    if (listener && request && request->listener() == listener) {
        request->setListener(nullptr);
    }
}

void reportNoSearchResult() {
    SearchState* state = activeSearchState();
    // A null or an empty keyword shows neither the panel nor the box.
    if (!state || !state->keyword() || !state->keyword()->c_str() || !*state->keyword()->c_str()) {
        return;
    }
    // Only the keyword is shortened, with a limit of 9, so the words of the message around it stay
    // whole.
    BasicString* keyword = ellipsize(state->keyword(), 9);
    const std::wstring text = formatField<260>(loadString(kNoSearchResult), textOf(keyword));
    InfoPanelMessage* message =
        InfoPanelMessage::create(BasicString::createFromStdString(text), kSearchTextPanel);
    // The message box below appears even when no panel message could be made.
    if (message) {
        message->show();
    }
    showMessageBox(text.c_str(), nullptr, 1, nullptr);
}

// ---- the map
// -------------------------------------------------------------------------------------------------
bool isInCurrentView(const CoordPoint& coordinate) {
    MapViewManager* view = MapViewManager::getInstance();
    if (!view) {
        return false;
    }
    const CoordBounds bounds = view->displayedViewBounds();
    // The coordinate is compared as it is, so it must be given in the Cong system to which the
    // corners are converted here.
    const CoordPoint a = bounds.min.toCong();
    const CoordPoint b = bounds.max.toCong();
    // The smaller and larger values are picked again after the conversion, so the test does not
    // depend on which corner came out lower. A point exactly on an edge counts as in view.
    return std::min(a.x, b.x) <= coordinate.x && coordinate.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= coordinate.y && coordinate.y <= std::max(a.y, b.y);
}

// False when the item has no marker on the map, and then neither the selection nor the view
// changes. With keepLevel the map moves only if the point is out of view; without it focusOn is
// called even for a visible point.
bool showItemOnMap(SearchResultItem* item, bool keepLevel) {
    SearchOverlayGroup* group = searchOverlayGroup();
    SearchResultMarker* marker = findOverlayForItem(group, item);
    if (!group || !marker) {
        return false;
    }
    group->setSelectedMarker(marker);
    const CoordPoint point = item->coordinate();
    if (!keepLevel) {
        MapCommandFacade::instance()->focusOn(point);
    } else if (!isInCurrentView(point)) {
        MapCommandFacade::instance()->moveTo(point);
    }
    return true;
}

// Uses the first stored position with the favourite's own coordinate system; a missing favourite
// or one without positions gives (0, 0) in Wcong.
CoordPoint favoriteCoordinate(FavoriteItem* favorite) {
    if (!favorite || favorite->positions.empty()) {
        return CoordPoint(0, 0, kCoordSystemWcong);
    }
    const CoordPoint& first = favorite->positions.front();
    return CoordPoint(first.x, first.y, favorite->coordSystem);
}

// Builds a request, a state and an answer with one place locally, then has the manager show them
// as it would a search's results. No search is executed. False means there was no favourite or the
// request could not be made.
bool showFavoriteAsSearchResult(FavoriteItem* favorite) {
    if (!favorite) {
        return false;
    }
    // The item's x and y are plain floats without a coordinate system, so the conversion to Cong
    // has to happen before they are passed on.
    const CoordPoint at = favoriteCoordinate(favorite).toCong();
    BasicString* name = favorite->name() ? favorite->name() : BasicString::create(L"");
    SearchManager* manager = SearchManager::instance();
    SearchRequest* request = manager->createRequest(name);
    if (!request) {
        return false;
    }
    manager->setCurrentRequest(request);
    SearchState* state = manager->keywordState();
    request->setState(state);
    // The state is the manager's and not made here, so it is reset before the new keyword goes in;
    // the other order could lose the keyword.
    state->reset();
    state->setKeyword(name);
    PlaceSearchItem* item = PlaceSearchItem::createLocal(
        name, static_cast<float>(at.x), static_cast<float>(at.y),
        BasicString::createFromStdString(name->c_str()), BasicString::create(L"place"),
        BasicString::create(L"장소검색"), BasicString::create(L"주소"));
    item->setTag(BasicString::create(L"BOOKMARKITEM"));
    PlaceSearchResult* answer = PlaceSearchResult::createLocal({item}, 1, 0, 0);
    // This function's own reference is given up only once the answer has been built from the item.
    // The answer is handled the same way after the request has adopted it; releasing either one
    // earlier could free it too soon.
    item->release();
    request->adoptAnswer(answer);
    answer->release();
    manager->showResultsOnMap(request);
    return true;
}

// ---- keyword suggestions
// -----------------------------------------------------------------------------------
KeywordSuggester* KeywordSuggester::instance() {
    // Made at the first call and not deleted.
    static KeywordSuggester* suggester = new KeywordSuggester();
    return suggester;
}

void KeywordSuggester::fillKeywordSuggestions(const std::wstring& text, TableViewWindow* list,
                                              bool addRecentRoutesRow, bool placeSearch) {
    if (!list) {
        return;
    }
    // The old rows go first, so calling this for each change of the text replaces the suggestions
    // and does not add to them.
    list->removeAllItems();
    WordHistory* history = WordHistory::getInstance();
    WordHistoryEntityList* words =
        history ? history->search(BasicString::createFromStdString(text), placeSearch) : nullptr;
    // Counts the rows really added, not the words found: if all of three words lack a key, the
    // list would be empty, and the no-suggestion row is shown.
    int added = 0;
    for (int32_t i = 0; words && i < words->count(); ++i) {
        WordHistoryEntity* word = words->objectAt(i);
        if (!word || !word->key()) {
            continue;
        }
        ++added;
        // The address line appears only outside place search and only when it has text; other
        // words get a single line.
        if (!placeSearch && word->address() && word->address()->length() > 0) {
            list->rows().addTwoLineItem(word->key()->c_str(), word->address()->c_str());
        } else {
            list->rows().addTextItem(textOf(word->key()), nullptr, 0, 0);
        }
    }
    if (added == 0) {
        list->rows().addTextItem(loadString(kNoSuggestion), nullptr, 0, 0);
    }
    // Comes last, below the no-suggestion row too. Its user data carries kRowRecentRoutes, by
    // which a tap is told from one on a word, whose user data is null.
    if (addRecentRoutesRow) {
        list->rows().addTextItem(loadString(kRecentRoutes), rowCommandData(kRowRecentRoutes), 0,
                                 kRecentRoutesColour);
    }
}

// ---- ordering by distance --------------------------------------------------------------------------------
namespace {

// Straight-line distance in the units of the coordinates, so the reference must be in the items'
// own system. The item must not be null.
double distanceTo(const CoordPoint& reference, const SearchResultItem* item) {
    const float dx = (float)reference.x - item->x();
    const float dy = (float)reference.y - item->y();
    return std::sqrt((double)(dx * dx + dy * dy));
}

// The middle of the bounding box of the items in view, or of all items when none is.
CoordPoint orderingCentre(const std::vector<SearchResultItem*>& items) {
    // Settled in a pass of its own, because one item in view anywhere in the list shuts out all
    // those that are not.
    bool anyInView = false;
    for (const SearchResultItem* item : items) {
        anyInView = anyInView || (item && item->inView());
    }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const SearchResultItem* item : items) {
        if (!item || (anyInView && !item->inView())) {
            continue;
        }
        // The first item taken sets all four limits; starting from the zeros would stretch the box
        // to the origin.
        if (first) {
            minX = maxX = item->x();
            minY = maxY = item->y();
            first = false;
        }
        minX = std::min(minX, item->x());
        maxX = std::max(maxX, item->x());
        minY = std::min(minY, item->y());
        maxY = std::max(maxY, item->y());
    }
    // The middle of the extremes, not the average: x values 100, 140 and 300 give 200, while their
    // mean is 180. With no items it would be (0, 0), which sortItemsByDistance avoids by returning
    // early.
    return CoordPoint((minX + maxX) / 2, (minY + maxY) / 2, kCoordSystemCong);
}

} // namespace

bool compareByDistance(const CoordPoint& reference, const SearchResultItem* a, const SearchResultItem* b) {
    // Strictly less, as std::sort requires: two items at the same distance come before each other
    // in neither direction.
    return distanceTo(reference, a) < distanceTo(reference, b);
}

void sortItemsByDistance(std::vector<SearchResultItem*>& items) {
    // Nulls are removed from the caller's vector for good, since distanceTo reads each item
    // without a check.
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    if (items.empty()) {
        return;
    }
    // Computed once before sorting, so that every comparison measures from the same point. Items
    // at equal distance may change places, as std::sort does not keep their order.
    const CoordPoint centre = orderingCentre(items);
    std::sort(items.begin(), items.end(), [&centre](const SearchResultItem* a, const SearchResultItem* b) {
        return compareByDistance(centre, a, b);
    });
}

void sortSearchResultsByDistance(SearchResultItemList* list) {
    if (!list || list->count() == 0) {
        return;
    }
    // The list hands its vector out read-only; the order is still the list's own to change.
    auto* vector = const_cast<std::vector<BaseObject*>*>(list->vector());
    std::vector<SearchResultItem*> items;
    for (BaseObject* o : *vector) {
        if (auto* item = dynamic_cast<SearchResultItem*>(o)) {
            items.push_back(item);
        }
    }
    // A null entry or one of another type is missing from items. With 9 results among 10 entries,
    // copying back would fill the first 9 places and leave the tenth, losing one entry and
    // possibly repeating another.
    if (items.size() != vector->size()) {
        return; // not all results: leave the order alone
    }
    sortItemsByDistance(items);
    // The sizes are equal and items holds no nulls for the sort to remove, so this fills every
    // place with the same pointers in a new order. No entry is added or dropped, and no reference
    // has to be taken or released.
    std::copy(items.begin(), items.end(), vector->begin());
}
