#include "screens/search/SearchHelpers.h"

#include <algorithm>

#include "platform/text.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/TextHelpers.h"
#include "foundation/store/WordHistory.h"
#include "map/advise/ViewpointAdviser.h"
#include "map/control/InfoPanelMessage.h"
#include "map/view/MapViewManager.h"
#include "screens/common/PageBase.h"
#include "services/model/SearchModels.h"
#include "services/route/RouteManager.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit/tableview/TableViewWindow.h"

namespace {
constexpr UINT kHeaderResults = 641;
constexpr UINT kHeaderList = 642;
constexpr UINT kNoSuggestion = 76;
constexpr UINT kRecentRoutes = 26;
constexpr UINT kNoResultFormat = 17;
constexpr COLORREF kRecentRoutesColour = 0xEA655B;
// The panel the search controller shows its result text on.
constexpr int32_t kSearchPanelId = kInfoPanelTop;
} // namespace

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

SearchResultItem* selectedEntryObject() {
    SearchOverlayGroup* group = searchOverlayGroup();
    auto* marker = group ? dynamic_cast<SearchResultMarker*>(group->selectedMarker()) : nullptr;
    return marker ? marker->item() : nullptr;
}

int32_t countResultsOfKind(int32_t kind) {
    SearchResultItemList* items = currentSearchResults();
    int32_t n = 0;
    for (int32_t i = 0; items && i < items->count(); ++i) {
        auto* place = dynamic_cast<PlaceSearchItem*>(items->item(i));
        n += place && place->kind() == kind ? 1 : 0;
    }
    return n;
}

std::wstring formatSearchHeader(int listForm) {
    SearchState* state = activeSearchState();
    if (!state || !state->hasKeyword()) {
        return L"";
    }
    wchar_t text[100];
    _snwprintf(text, 100, loadString(listForm == 0 ? kHeaderResults : kHeaderList), state->keyword()->c_str());
    text[99] = 0;
    return text;
}

bool hasMoreResultPages(int32_t pageNo, int32_t total) {
    return total > pageNo * kResultsPerPage;
}

void requestNextResultPage(SearchListener* listener) {
    SearchRequest* request = currentSearchRequest();
    SearchState* state = request ? request->state() : nullptr;
    SearchManager::instance()->setListener(listener);
    if (!state) {
        return;
    }
    state->nextPage();
    request->execute(state);
}

bool isInCurrentView(const CoordPoint& coordinate) {
    const CoordBounds bounds = MapViewManager::getInstance()->displayedViewBounds();
    const CoordPoint a = bounds.min.toCong(), b = bounds.max.toCong();
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    return coordinate.x >= minX && coordinate.x <= maxX && coordinate.y >= minY && coordinate.y <= maxY;
}

bool showItemOnMap(SearchResultItem* item, bool keepLevel) {
    SearchOverlayGroup* group = searchOverlayGroup();
    SearchResultMarker* marker = findOverlayForItem(group, item);
    if (!marker) {
        return false;
    }
    group->setSelectedMarker(marker);
    const CoordPoint at = item->coordinate();
    if (!keepLevel) {
        MapCommandFacade::instance()->focusOn(at);
    } else if (!isInCurrentView(at)) {
        MapCommandFacade::instance()->moveTo(at);
    }
    return true;
}

void fitMapToItems(ResultListView* items) {
    if (!items) {
        return;
    }
    ViewpointAdviser adviser;
    for (items->reset(); items->hasNext();) {
        if (auto* item = dynamic_cast<SearchResultItem*>(items->next())) {
            adviser.addCoordinate(item->coordinate());
        }
    }
    adviser.apply();
}

void setRoutePoint(int32_t kind, BasicString* name, const CoordPoint& at) {
    RouteManager* routes = RouteManager::instance();
    if (MapRouteModel* model = routes->routeModel()) {
        model->pointFor(kind)->setTitle(name);
        model->pointFor(kind)->setCoordinate(at);
    }
    routes->setPointCoordinate(kind, at);
    routes->setPointName(kind, name);
}

void fillKeywordSuggestions(const std::wstring& text, TableViewWindow* list, bool addRecentRoutesRow,
                            bool placeSearch) {
    if (!list) {
        return;
    }
    list->removeAllItems();
    WordHistoryEntityList* words =
        WordHistory::getInstance()->search(BasicString::createFromStdString(text), placeSearch);
    int added = 0;
    for (int32_t i = 0; words && i < words->count(); ++i) {
        WordHistoryEntity* word = words->objectAt(i);
        if (!word || !word->key()) {
            continue;
        }
        BasicString* address = word->address();
        if (address && address->length() > 0 && !placeSearch) {
            list->addTwoLineItem(word->key()->c_str(), address->c_str());
        } else {
            list->addTextItem(word->key()->c_str(), nullptr, 0, 0);
        }
        ++added;
    }
    if (added == 0) {
        list->addTextItem(loadString(kNoSuggestion), nullptr, 0, 0);
    }
    if (addRecentRoutesRow) {
        list->addTextItem(loadString(kRecentRoutes), rowCommandData(kRowRecentRoutes), 0, kRecentRoutesColour);
    }
}

void reportNoSearchResult() {
    SearchState* state = activeSearchState();
    if (!state || !state->hasKeyword()) {
        return;
    }
    BasicString* keyword = ellipsize(state->keyword(), 9);
    wchar_t text[256];
    _snwprintf(text, 256, loadString(kNoResultFormat), keyword ? keyword->c_str() : L"");
    text[255] = 0;
    InfoPanelMessage::create(BasicString::create(text), kSearchPanelId)->show();
    showMessageBox(text, nullptr, 1, nullptr);
}
