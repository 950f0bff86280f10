/*
 * Runs a search from the keyword to the pins on the map. searchWithKeyword and searchAround each
 * fill their own paging state, retain the request and execute it; onSearchFinished takes the
 * finished request, has showResultsOnMap draw and report it, then saves the keyword. The keyword
 * path also uses the busy indicator as a lock, so each way a search can end has to hide it.
 * Subclasses decide which request a keyword gets and who hears of the result.
 */
#include "services/search/MapSearchController.h"

#include "foundation/core/BasicString.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstraction.h"
#include "foundation/store/WordHistory.h"
#include "map/advise/ViewpointAdviser.h"
#include "map/control/InfoPanelMessage.h"
#include "map/mode/MapMode.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "services/model/SearchModels.h"
#include "services/search/SearchParts.h"
#include "services/search/ServiceTexts.h"

MapSearchController::MapSearchController() {
    WordHistory::getInstance()->open();
    // Both states are created here with one reference and live as long as the controller; the
    // requests are replaced search by search.
    _keywordState = new SearchState();
    _aroundState = new SearchState();
}

MapSearchController::~MapSearchController() {
    releaseAndClear(_currentRequest);
    releaseAndClear(_aroundRequest);
    releaseAndClear(_keywordState);
    releaseAndClear(_aroundState);
}

SearchRequest* MapSearchController::activeRequest() const {
    return isRouteMode(getMapMode()) ? _aroundRequest : _currentRequest;
}

bool MapSearchController::hasResults() {
    SearchRequest* request = activeRequest();
    return request && request->hasResults();
}

void MapSearchController::clearSearch() {
    // This is a virtual call: a subclass that overrides setKeyword decides what the empty keyword
    // reaches, and _keywordState changes only if the override passes it on.
    setKeyword(BasicString::create(L""));
    if (_currentRequest) {
        _currentRequest->clearResults();
    }
    if (SearchOverlayGroup* group = searchOverlayGroup()) {
        group->hide();
    }
}

void MapSearchController::setKeyword(BasicString* keyword) {
    _keywordState->setKeyword(keyword);
}

void MapSearchController::searchWithKeyword(BasicString* keyword) {
    BusyIndicatorHolder* busy = BusyIndicatorHolder::instance();
    // While the indicator is up a new keyword search is dropped, not queued, and the running one
    // keeps its state.
    if (busy->isShown()) {
        return;
    }
    busy->show(busyWord());
    SearchRequest* request = createRequest(keyword);
    _keywordState->reset();
    _keywordState->setKeyword(keyword);
    _keywordState->setPageNo(1);
    if (isRecommendedKeyword(keyword)) {
        _keywordState->markCategory();
    }
    // The indicator is already shown at this point, so leaving without hiding it would block the
    // next keyword search at the check above.
    if (!request) {
        busy->hide(busyWord());
        return;
    }
    SearchPolicy* policy = createSearchPolicy(request);
    if (_keywordState->isCategory()) {
        policy->ensureLevel();
    }
    // createRequest returns an autoreleased request; retaining it keeps it alive until its answer
    // arrives, and releases the one before.
    setRetained(_currentRequest, request);
    request->execute(_keywordState);
}

void MapSearchController::search(BasicString* keyword) {
    _keywordState->reset();
    _keywordState->markCategory();
    searchWithKeyword(keyword);
}

void MapSearchController::searchAround(BasicString* keyword) {
    // The around search neither checks nor shows the busy indicator, and it leaves the keyword
    // request and its state untouched.
    SearchRequest* request = createRequest(keyword);
    _aroundState->reset();
    _aroundState->markAround();
    _aroundState->setKeyword(keyword);
    _aroundState->setPageNo(1);
    if (!request) {
        return;
    }
    setRetained(_aroundRequest, request);
    request->execute(_aroundState);
}

void MapSearchController::onSearchFinished(SearchRequest* request) {
    // Hidden before any early return, so that a null request or a changed map mode cannot leave
    // the indicator up.
    BusyIndicatorHolder::instance()->hide(busyWord());
    if (!request) {
        return;
    }
    SearchState* state = request->state();
    bool around = state && state->isAround();
    // A keyword answer that arrives after the map left the search mode is dropped without being
    // drawn, reported or saved. An around answer passes in any mode.
    if (getMapMode() != kMapModeSearch && !around) {
        return;
    }
    if (request->succeeded() && request->hasResults()) {
        if (SearchResultsListener* listener = searchParts.resultsListener.get()) {
            listener->onSearchResults();
        }
    }
    showResultsOnMap(request);
    saveKeyword(request);
}

void MapSearchController::showResultsOnMap(SearchRequest* request) {
    MapCommandFacade::instance()->hideAllInfo();
    SearchOverlayGroup* group = searchOverlayGroup();
    if (group) {
        // The old pins go first, whatever the outcome, so a failed or around request also leaves
        // the group emptied.
        group->hide();
        group->setNeedsLayout();
    }
    SearchState* state = request->state();
    if (request->succeeded() && !(state && state->isAround())) {
        if (!request->hasResults()) {
            SearchPolicy* policy = createSearchPolicy(request);
            // An empty category search gets one retry: with retryCount 0 the level is relaxed, the
            // count becomes 1 and the same request runs again. If that is empty too, 1 < 1 fails
            // and the empty result is drawn and reported. The early return keeps notifyResult from
            // running for the first, empty answer.
            if (state && state->isCategory() && state->retryCount() < 1) {
                // The retry is still the same search: a second one must wait for it.
                if (request == _currentRequest) {
                    BusyIndicatorHolder::instance()->show(busyWord());
                }
                policy->relaxLevel();
                state->setRetryCount(state->retryCount() + 1);
                request->execute(state);
                return;
            }
        }
        SearchResultMarker* first = nullptr;
        if (group) {
            OverlayList* list = OverlayList::create();
            SearchResultItemList* items = request->items();
            MapSearchPlatformAbstraction* platform = MapSearch::getInstance()->get();
            seam::MapSearchViewFactory* factory = platform ? platform->createViewFactory() : nullptr;
            for (int32_t i = 0; factory && items && i < items->count(); ++i) {
                seam::PlacedView* view = factory->createSearchResultMarker(items->item(i));
                SearchResultMarker* marker = dynamic_cast<SearchResultMarker*>(view);
                if (!marker) {
                    // The factory handed over a reference, so a view that is no search result
                    // marker must be released here.
                    releaseAndClear(view);
                    continue;
                }
                marker->setNeedsLayout();
                marker->setVisibleAnimated(true, true, false);
                list->append(marker);
                // The creation reference is given up once the list has the marker. The pointer
                // kept in first is borrowed and relies on the list, and later the group, to keep
                // the marker alive.
                marker->release();
                if (!first) {
                    first = marker;
                }
            }
            if (factory) {
                factory->release();
            }
            group->setOverlays(list);
            group->setVisible(true);
        }
        if (request->hasResults()) {
            // The window can open only after setOverlays, because showInfoWindow looks for the
            // group as the marker's parent and does nothing without it.
            if (first) {
                first->showInfoWindow();
            }
            fitView(request);
        }
        MapViewRedrawFlags::instance()->requestRedraw();
        showResultInfo(request);
    }
    notifyResult(request);
}

void MapSearchController::onMapModeChanged(int32_t mode) {
    SearchOverlayGroup* group = searchOverlayGroup();
    if (!group) {
        return;
    }
    // Modes that are neither search nor route leave the group's visibility as it was.
    if (mode == kMapModeSearch) {
        group->setVisible(true);
    } else if (isRouteMode(mode)) {
        group->setVisible(false);
    }
}

void MapSearchController::finishSearch(SearchRequest* request) {
    // Ends a search without drawing: the lock is lifted and the result reported, but pins and word
    // history stay as they are.
    BusyIndicatorHolder::instance()->hide(busyWord());
    notifyResult(request);
}

void MapSearchController::focusResult(SearchResultItem* item) {
    if (!item) {
        return;
    }
    // The pin's tap opens its info window. An item without a pin on the map still gets the focus
    // below.
    if (SearchResultMarker* marker = findOverlayForItem(searchOverlayGroup(), item)) {
        marker->onTap();
    }
    MapCommandFacade::instance()->focusOn(item->coordinate());
}

SearchPolicy* MapSearchController::createSearchPolicy(SearchRequest* request) {
    // A null request falls back to the place policy.
    switch (request ? request->resultKind() : kResultKindPlace) {
    case kResultKindBusStop:
        return StopSearchPolicy::create(true);
    case kResultKindSubwayStation:
        return StopSearchPolicy::create(false);
    default:
        return PlaceSearchPolicy::create();
    }
}

void MapSearchController::fitView(SearchRequest* request) {
    SearchResultItemList* items = request ? request->items() : nullptr;
    if (!request->succeeded() || !items || items->count() == 0) {
        return;
    }
    ViewpointAdviser adviser;
    adviser.setVerticalMargin(MapCoreViewHolder::instance()->infoPanelVerticalMargin());
    for (int32_t i = 0; i < items->count(); ++i) {
        // The view is fitted to the items flagged as in view, and to all items only if none is.
        // With 10 items of which 3 are flagged, the adviser gets 3 coordinates; with none flagged
        // it gets all 10.
        if (items->item(i)->inView()) {
            adviser.addCoordinate(items->item(i)->coordinate());
        }
    }
    if (adviser.count() == 0) {
        for (int32_t i = 0; i < items->count(); ++i) {
            adviser.addCoordinate(items->item(i)->coordinate());
        }
    }
    adviser.apply();
}

void MapSearchController::showResultInfo(SearchRequest* request) {
    if (!request->succeeded() || !request->hasResults()) {
        return;
    }
    BasicString* keyword = request->state() ? request->state()->keyword() : nullptr;
    showPanelMessage(serviceTextWith(L"search.infoPanel.searchResultForKeyword", keyword), kInfoPanelTop,
                     {kNotificationMapModeChanged, kNotificationSearchStart, kNotificationSearchPanel});
}

void MapSearchController::saveKeyword(SearchRequest* request) {
    SearchState* state = request->state();
    BasicString* keyword = state ? state->keyword() : nullptr;
    // Only words the user could want again are kept: the search must have succeeded with results,
    // and category searches and recommended keywords are left out.
    if (!request->succeeded() || !request->hasResults() || !state || state->isCategory() ||
        !state->hasKeyword() || isRecommendedKeyword(keyword)) {
        return;
    }
    WordHistory::getInstance()->addOrTouch(keyword, BasicString::create(L""),
                                           CoordPoint(0, 0, kCoordSystemWcong));
}
