/*
 * Ties search results to the map and fills the texts around a search. A result is shown by finding
 * its marker in the overlay group, selecting it and then moving the map, with isInCurrentView
 * deciding whether a move is needed when the level is kept. Fitting the map collects the item
 * coordinates in an adviser and applies them once at the end. Suggestions come from the word
 * history and the no-result text from the active search state; the functions keep no state of
 * their own.
 */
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
constexpr UINT kNoSuggestion = 76;
constexpr UINT kRecentRoutes = 26;
constexpr UINT kNoResultFormat = 17;
constexpr COLORREF kRecentRoutesColour = 0xEA655B;
// The panel the search controller shows its result text on.
constexpr int32_t kSearchPanelId = kInfoPanelTop;
} // namespace

bool isInCurrentView(const CoordPoint& coordinate) {
    const CoordBounds bounds = MapViewManager::getInstance()->displayedViewBounds();
    const CoordPoint a = bounds.min.toCong(), b = bounds.max.toCong();
    // The order of the converted corners is not relied on, so each axis is sorted first: with a.y
    // = 900 and b.y = 300 the range tested is still 300 to 900.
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
        // Elements of another type are skipped, so they do not influence the fitted view.
        if (auto* item = dynamic_cast<SearchResultItem*>(items->next())) {
            adviser.addCoordinate(item->coordinate());
        }
    }
    adviser.apply();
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
    // A null result list skips the loop and leaves added at 0, which brings up the same
    // placeholder row as a search without matches.
    for (int32_t i = 0; words && i < words->count(); ++i) {
        WordHistoryEntity* word = words->objectAt(i);
        if (!word || !word->key()) {
            continue;
        }
        BasicString* address = word->address();
        // The address line is left out for a place search even when the entry has one.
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
    // _snwprintf writes no terminator when the text fills the buffer, so a long text is cut at 255
    // characters here.
    text[255] = 0;
    InfoPanelMessage::create(BasicString::create(text), kSearchPanelId)->show();
    showMessageBox(text, nullptr, 1, nullptr);
}
