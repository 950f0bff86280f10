#include "services/search/SearchManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/store/TextHelpers.h"
#include "foundation/store/WordHistory.h"
#include "map/advise/ViewpointAdviser.h"
#include "map/camera/MapCamera.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapControl.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "services/model/SearchModels.h"
#include "services/request/ApiRequest.h"
#include "services/route/RouteManager.h"
#include "services/search/ServiceTexts.h"

namespace {

constexpr int32_t kNotificationMapMode = 10;
constexpr int32_t kNotificationSearchPanel = 20;
constexpr int32_t kNotificationSearchStart = 30;

SearchResultSorter gSorter = nullptr;

// The second value of the margin of the core view's panel control.
float panelVerticalMargin() {
    MapControl* panels = dynamic_cast<MapControl*>(MapCoreViewHolder::instance()->infoPanelGroup());
    return panels ? panels->getMargin().second : 0.0f;
}

double displayedLevel() {
    MapViewpoint* displayed = MapCamera::instance()->displayed();
    return displayed ? displayed->getLevel() : 0;
}

} // namespace

// ---- result list ---------------------------------------------------------------------------------------

SearchResultItemList* SearchResultItemList::create() {
    return new SearchResultItemList();
}

// ---- sorting -------------------------------------------------------------------------------------------

void setSearchResultSorter(SearchResultSorter sorter) {
    gSorter = sorter;
}

void sortSearchResultsByDistance(std::vector<SearchResultItem*>& items) {
    if (gSorter) {
        gSorter(items);
        return;
    }
    if (items.empty()) {
        return;
    }
    ViewpointAdviser adviser;
    adviser.setVerticalMargin(panelVerticalMargin());
    for (SearchResultItem* item : items) {
        if (item->inView()) {
            adviser.addCoordinate(item->coordinate());
        }
    }
    if (adviser.count() == 0) {
        for (SearchResultItem* item : items) {
            adviser.addCoordinate(item->coordinate());
        }
    }
    CoordPoint centre = adviser.computeViewpoint().toCong();
    auto distance = [&centre](SearchResultItem* item) {
        double dx = item->x() - centre.x;
        double dy = item->y() - centre.y;
        return dx * dx + dy * dy;
    };
    std::stable_sort(items.begin(), items.end(), [&distance](SearchResultItem* a, SearchResultItem* b) {
        return distance(a) < distance(b);
    });
}

// ---- request -------------------------------------------------------------------------------------------

SearchRequest* SearchRequest::create(int32_t kind) {
    SearchRequest* request = new SearchRequest(kind);
    autorelease(request);
    return request;
}

SearchRequest::~SearchRequest() {
    clearResults();
    // Releasing the executor cancels what it still runs.
    releaseAndClear(_executor);
    releaseAndClear(_answer);
    releaseAndClear(_state);
}

int32_t SearchRequest::resultKind() const {
    switch (_kind) {
    case kSearchKindBusStop:
        return kResultKindBusStop;
    case kSearchKindSubwayStation:
        return kResultKindSubwayStation;
    default:
        return kResultKindPlace;
    }
}

void SearchRequest::searchKind(int32_t* out) const {
    if (out) {
        *out = resultKind();
    }
}

bool SearchRequest::hasResults() const {
    return _items && _items->count() > 0;
}

void SearchRequest::clearResults() {
    releaseAndClear(_items);
    _hasItems = 0;
    releaseAndClear(_answer);
}

void SearchRequest::execute(SearchState* state) {
    _hasItems = 0;
    _succeeded = 0;
    _finished = 0;
    if (state) {
        state->retain();
    }
    releaseAndClear(_state);
    releaseAndClear(_answer);
    releaseAndClear(_executor);
    _state = state;
    if (!state || !state->isPaging()) {
        clearResults();
    }

    ApiRequest* request = new ApiRequest();
    request->setPagingContext(state);
    BasicString* keyword = state ? state->keyword() : nullptr;
    request->addPlaceSearchParams(keyword, state ? state->pageNo() : 1, isRecommendedKeyword(keyword),
                                  aroundView());
    if (aroundView() && state) {
        state->setCategory(true);
    }
    BasicString* url = request->buildUrl();
    ApiRequestType type = request->type();
    request->release();

    _executor = ApiRequestExecutor::create();
    _executor->setListener(this);
    if (_executor->start(url, type) != 0) {
        // A request the connection refuses ends like a failed transfer, so the busy indicator goes again.
        onError(nullptr, _executor);
    }
}

void SearchRequest::onResult(BasicString* /*url*/, ApiRequestType /*type*/, bool ok) {
    if (!_executor || !ok) {
        _succeeded = 0;
        _hasItems = 0;
        finish();
        return;
    }
    _succeeded = 1;
    ResultBase* answer = dynamic_cast<ResultBase*>(_executor->result());
    ResultListView* view = answer ? answer->list() : nullptr;
    if (answer && !_items) {
        _items = SearchResultItemList::create();
    }
    if (view && view->count() > 0) {
        setRetained(_answer, answer);
        std::vector<SearchResultItem*> items;
        for (int32_t i = 0; i < view->count(); ++i) {
            if (SearchResultItem* item = dynamic_cast<SearchResultItem*>(view->itemAt(i))) {
                items.push_back(item);
            }
        }
        sortSearchResultsByDistance(items);
        for (SearchResultItem* item : items) {
            _items->append(item);
        }
        _hasItems = items.empty() ? 0 : 1;
    }
    finish();
}

void SearchRequest::onError(NetError* /*error*/, ApiRequestExecutor* /*source*/) {
    InfoPanelMessage* message =
        createInfoPanelMessageWithOption30(serviceString(kTextNetworkUnavailable), kInfoPanelTop);
    message->addDismissNotification(kNotificationSearchPanel);
    message->show();
    _succeeded = 0;
    if (_state && !_state->isPaging()) {
        clearResults();
    }
    _hasItems = 0;
    finish();
}

void SearchRequest::adoptAnswer(ResultBase* answer) {
    setRetained(_answer, answer);
    releaseAndClear(_items);
    _items = SearchResultItemList::create();
    ResultListView* view = answer ? answer->list() : nullptr;
    for (int32_t i = 0; view && i < view->count(); ++i) {
        if (auto* item = dynamic_cast<SearchResultItem*>(view->itemAt(i))) {
            _items->append(item);
        }
    }
    _hasItems = _items->count() > 0 ? 1 : 0;
    _succeeded = 1;
    _finished = 1;
}

void SearchRequest::finish() {
    _finished = 1;
    releaseAndClear(_executor);
    // The manager may drop this request (a new search); keep it until the call is over.
    retain();
    SearchManager::instance()->onSearchFinished(this);
    release();
}

void SearchRequest::showFailure() {
    createTimedInfoPanelMessage(serviceString(kTextPlaceSearchFailed), 5.0, kInfoPanelTop)->show();
}

// ---- policies ------------------------------------------------------------------------------------------

PlaceSearchPolicy* PlaceSearchPolicy::create() {
    PlaceSearchPolicy* policy = new PlaceSearchPolicy();
    autorelease(policy);
    return policy;
}

void PlaceSearchPolicy::relaxLevel() {
    MapCamera::instance()->setLevel(displayedLevel() + 1);
}

void PlaceSearchPolicy::showNoResult(SearchRequest* request) {
    BasicString* keyword = request && request->state() ? request->state()->keyword() : nullptr;
    showAlert(serviceTextWith(L"search.infoAlert.noResultForKeyword", keyword));
}

StopSearchPolicy* StopSearchPolicy::create(bool bus) {
    StopSearchPolicy* policy = new StopSearchPolicy(bus);
    autorelease(policy);
    return policy;
}

bool StopSearchPolicy::isLevelSuitable() {
    return displayedLevel() <= maxLevel();
}

void StopSearchPolicy::ensureLevel() {
    if (!isLevelSuitable()) {
        MapCamera::instance()->setLevel(maxLevel());
    }
}

void StopSearchPolicy::relaxLevel() {
    MapCamera::instance()->setLevel(maxLevel());
}

void StopSearchPolicy::showNoResult(SearchRequest* request) {
    BasicString* keyword = request && request->state() ? request->state()->keyword() : nullptr;
    const auto dismissals = {kNotificationMapMode, kNotificationSearchStart, kNotificationSearchPanel};
    showPanelMessage(serviceTextWith(L"search.infoPanel.noResultAroundForKeyword", keyword), kInfoPanelTop,
                     dismissals);
    if (isBus()) {
        showPanelMessage(serviceText(L"search.infoPanel.specificBusRoutesAreCurrentlyAvailableOnly"),
                         kInfoPanelBottom, dismissals);
    }
}

// ---- overlays ------------------------------------------------------------------------------------------

SearchOverlayGroup* SearchOverlayGroup::create() {
    SearchOverlayGroup* group = new SearchOverlayGroup();
    autorelease(group);
    return group;
}

void SearchOverlayGroup::hide() {
    MapCommandFacade::instance()->hideInfoWindows();
    MapOverlayGroup::hide();
}

void SearchOverlayGroup::setNeedsLayout() {
    MapOverlayGroup::setNeedsLayout();
    if (!_stepping) {
        _selectedMarker = nullptr;
    }
}

void SearchOverlayGroup::update() {
    _stepping = true;
    MapOverlayGroup::update();
    _stepping = false;
}

SearchResultMarker* SearchResultMarker::create() {
    SearchResultMarker* marker = new SearchResultMarker();
    autorelease(marker);
    return marker;
}

SearchResultMarker::SearchResultMarker() {
    setZOrder(2.0f);
}

SearchResultMarker::~SearchResultMarker() {
    setItem(nullptr);
}

void SearchResultMarker::setItem(SearchResultItem* item) {
    setRetained(_item, item);
    if (item) {
        setName(item->title());
        setCoordinate(item->coordinate());
    }
}

void SearchResultMarker::hide() {
    PinMarker::hide();
    setItem(nullptr);
}

int32_t SearchResultMarker::onTap() {
    if (_item) {
        showInfoWindow();
    }
    return 1;
}

void SearchResultMarker::showInfoWindow() {
    SearchOverlayGroup* group = dynamic_cast<SearchOverlayGroup*>(getParent());
    if (!_item || !group) {
        return;
    }
    alignAnchor();
    SearchInfoWindowSource* source = SearchInfoWindowSource::create(group, this);
    MapCommandFacade::instance()->showInfoWindowFor(source, true);
    group->setSelectedMarker(this);
}

SearchInfoWindowSource* SearchInfoWindowSource::create(SearchOverlayGroup* group,
                                                       SearchResultMarker* marker) {
    SearchInfoWindowSource* source = new SearchInfoWindowSource(group, marker);
    autorelease(source);
    return source;
}

SearchInfoWindowSource::SearchInfoWindowSource(SearchOverlayGroup* group, SearchResultMarker* marker)
    : _group(group), _marker(marker) {
    if (_group) {
        _group->retain();
    }
    if (_marker) {
        _marker->retain();
    }
}

SearchInfoWindowSource::~SearchInfoWindowSource() {
    releaseAndClear(_marker);
    releaseAndClear(_group);
}

int32_t SearchInfoWindowSource::onClosed(InfoWindow* /*window*/) {
    if (_group && _group->selectedMarker() == _marker) {
        _group->setSelectedMarker(nullptr);
    }
    return kInfoWindowHandled;
}

int32_t SearchInfoWindowSource::onEvent(InfoWindow* /*window*/, int32_t event) {
    if (event == kInfoWindowEventTap && _marker && _marker->item()) {
        if (MapEnginePlatformAbstraction* engine = MapEngine::getInstance()->get()) {
            engine->showSearchResultDetail(_marker->item());
        }
    }
    return kInfoWindowHandled;
}

MapOverlay* SearchInfoWindowSource::target() {
    return _marker;
}

BasicString* SearchInfoWindowSource::content() {
    BasicString* title = _marker && _marker->item() ? _marker->item()->title() : nullptr;
    return title ? title : BasicString::create(L"");
}

SearchResultMarker* findOverlayForItem(SearchOverlayGroup* group, SearchResultItem* item) {
    OverlayList* list = group && item ? group->overlays() : nullptr;
    if (!list) {
        return nullptr;
    }
    for (int32_t i = 0; i < list->count(); ++i) {
        SearchResultMarker* marker = dynamic_cast<SearchResultMarker*>(list->at(i));
        if (marker && marker->item() && item->isSame(marker->item())) {
            return marker;
        }
    }
    return nullptr;
}

SearchOverlayGroup* searchOverlayGroup() {
    return dynamic_cast<SearchOverlayGroup*>(SearchOverlayHolder::instance()->group());
}

// ---- controller ----------------------------------------------------------------------------------------

MapSearchController::MapSearchController() {
    WordHistory::getInstance()->open();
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
    if (!request) {
        busy->hide(busyWord());
        return;
    }
    SearchPolicy* policy = createSearchPolicy(request);
    if (_keywordState->isCategory()) {
        policy->ensureLevel();
    }
    setRetained(_currentRequest, request);
    request->execute(_keywordState);
}

void MapSearchController::search(BasicString* keyword) {
    _keywordState->reset();
    _keywordState->markCategory();
    searchWithKeyword(keyword);
}

void MapSearchController::searchAround(BasicString* keyword) {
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
    BusyIndicatorHolder::instance()->hide(busyWord());
    if (!request) {
        return;
    }
    SearchState* state = request->state();
    bool around = state && state->isAround();
    if (getMapMode() != kMapModeSearch && !around) {
        return;
    }
    if (request->succeeded() && request->hasResults()) {
        RouteManager::instance()->onSearchResults();
    }
    showResultsOnMap(request);
    saveKeyword(request);
}

void MapSearchController::showResultsOnMap(SearchRequest* request) {
    MapCommandFacade::instance()->hideAllInfo();
    SearchOverlayGroup* group = searchOverlayGroup();
    if (group) {
        group->hide();
        group->setNeedsLayout();
    }
    SearchState* state = request->state();
    if (request->succeeded() && !(state && state->isAround())) {
        if (!request->hasResults()) {
            SearchPolicy* policy = createSearchPolicy(request);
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
                    releaseAndClear(view);
                    continue;
                }
                marker->setNeedsLayout();
                marker->setVisibleAnimated(true, true, false);
                list->append(marker);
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
    if (mode == kMapModeSearch) {
        group->setVisible(true);
    } else if (isRouteMode(mode)) {
        group->setVisible(false);
    }
}

void MapSearchController::finishSearch(SearchRequest* request) {
    BusyIndicatorHolder::instance()->hide(busyWord());
    notifyResult(request);
}

void MapSearchController::focusResult(SearchResultItem* item) {
    if (!item) {
        return;
    }
    if (SearchResultMarker* marker = findOverlayForItem(searchOverlayGroup(), item)) {
        marker->onTap();
    }
    MapCommandFacade::instance()->focusOn(item->coordinate());
}

SearchPolicy* MapSearchController::createSearchPolicy(SearchRequest* request) {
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
    adviser.setVerticalMargin(panelVerticalMargin());
    for (int32_t i = 0; i < items->count(); ++i) {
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
                     {kNotificationMapMode, kNotificationSearchStart, kNotificationSearchPanel});
}

void MapSearchController::saveKeyword(SearchRequest* request) {
    SearchState* state = request->state();
    BasicString* keyword = state ? state->keyword() : nullptr;
    if (!request->succeeded() || !request->hasResults() || !state || state->isCategory() ||
        !state->hasKeyword() || isRecommendedKeyword(keyword)) {
        return;
    }
    WordHistory::getInstance()->addOrTouch(keyword, BasicString::create(L""),
                                           CoordPoint(0, 0, kCoordSystemWcong));
}

// ---- manager -------------------------------------------------------------------------------------------

SearchManager* SearchManager::instance() {
    static SearchManager* manager = new SearchManager();
    return manager;
}

void SearchManager::setKeyword(BasicString* keyword) {
    if (_keywordWindow) {
        SetWindowTextW(_keywordWindow, keyword ? keyword->c_str() : nullptr);
    }
}

SearchRequest* SearchManager::createRequest(BasicString* keyword) {
    if (!keyword) {
        return nullptr;
    }
    int32_t kind = kSearchKindPlace;
    if (isKeywordOf(keyword, kKeywordBus)) {
        kind = kSearchKindBusStop;
    } else if (isKeywordOf(keyword, kKeywordSubway)) {
        kind = kSearchKindSubwayStation;
    }
    SearchRequest* request = SearchRequest::create(kind);
    request->setAroundView(_aroundViewOnce != 0);
    _aroundViewOnce = 0;
    return request;
}

void SearchManager::notifyResult(SearchRequest* request) {
    if (!request) {
        return;
    }
    if (!request->succeeded()) {
        request->showFailure();
    }
    SearchListener* listener = request->listener() ? request->listener() : _resultDelegate;
    if (listener) {
        listener->onSearchDone(request, request->succeeded());
    }
}
