// Place search from the keyword to the markers: the engine's search controller, the application's search
// manager singleton, one search request with its result list, the per-kind zoom rules, and the map overlays
// of the results with their info window.
#pragma once

#include <cstdint>
#include <vector>

#include "map/box/MapViewItem.h"
#include "map/infowindow/InfoWindowSource.h"
#include "map/overlay/MapOverlay.h"
#include "map/overlay/OverlayList.h"
#include "platform/win.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/ResultList.h"
#include "services/model/SearchModels.h"
#include "services/request/RecommendedKeywords.h"
#include "services/request/SearchState.h"

class BasicString;
class ResultBase;
class SearchResultItem;
class SearchRequest;

// Result kinds, shared with the list screens.
constexpr int32_t kResultKindPlace = 100;
constexpr int32_t kResultKindBusStop = 101;
constexpr int32_t kResultKindSubwayStation = 102;

// Request kinds of a search request (also its request type).
constexpr int32_t kSearchKindPlace = 0;
constexpr int32_t kSearchKindBusStop = 1;
constexpr int32_t kSearchKindSubwayStation = 2;

// The listener of the pages that wait for a search or route search: told on the UI thread when it is done.
class SearchListener {
public:
    virtual ~SearchListener() = default;
    // The finished search request, or null for a route search; ok carries no value.
    virtual void onSearchDone(BaseObject* sender, bool ok) = 0;
};

// The items of all pages of one request, in order, each retained.
class SearchResultItemList : public RetainedResultList {
    KIVO_RUNTIME_INFO(SearchResultItemList)

public:
    static SearchResultItemList* create(); // one reference for the caller

    void append(SearchResultItem* item) { appendObject(item); }
    SearchResultItem* item(int32_t index) const { return static_cast<SearchResultItem*>(itemAt(index)); }

protected:
    SearchResultItemList() = default;
    ~SearchResultItemList() override = default;
};

// One place, bus-stop or subway-station search with its executor, answer and result list.
class SearchRequest : public BaseObject, public ApiRequestListener {
    KIVO_RUNTIME_INFO(SearchRequest)

public:
    // Autoreleased; the manager's createRequest is the only maker.
    static SearchRequest* create(int32_t kind);

    virtual void execute(SearchState* state);
    virtual SearchState* state() const { return _state; }
    // 100 place, 101 bus stop, 102 subway station.
    virtual int32_t resultKind() const;
    virtual ApiRequestExecutor* executor() const { return _executor; }
    virtual bool succeeded() const { return _succeeded != 0; }
    // "장소검색을 실패 하였습니다." for five seconds in the top panel.
    virtual void showFailure();
    virtual void clearResults();
    virtual bool hasResults() const;
    virtual SearchResultItemList* items() const { return _items; }
    virtual void setState(SearchState* state) { setRetained(_state, state); }
    // The answer of the last page that brought items.
    virtual ResultBase* answer() const { return _answer; }

    // The result kind written to out (the pages' form).
    void searchKind(int32_t* out) const;
    int32_t kind() const { return _kind; }
    bool aroundView() const { return _aroundView != 0; }
    void setAroundView(bool around) { _aroundView = around ? 1 : 0; }
    // An answer or a failure has come for the last execution.
    bool finished() const { return _finished != 0; }
    bool hasItems() const { return _hasItems != 0; }
    // The tab the result list page showed last; -1 at creation.
    int32_t listIndex() const { return _listIndex; }
    void setListIndex(int32_t index) { _listIndex = index; }
    // Takes an answer made in the program as if it had arrived: its items become the results, the request
    // is finished and successful. Nobody is told.
    void adoptAnswer(ResultBase* answer);
    // A listener of its own, told in place of the manager's; not retained.
    void setListener(SearchListener* listener) { _listener = listener; }
    SearchListener* listener() const { return _listener; }

    // ApiRequestListener.
    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

protected:
    explicit SearchRequest(int32_t kind) : _kind(kind) {}
    ~SearchRequest() override;

private:
    void finish();

    uint8_t _aroundView = 0;
    SearchState* _state = nullptr;
    ApiRequestExecutor* _executor = nullptr;
    ResultBase* _answer = nullptr;
    int32_t _kind;
    SearchResultItemList* _items = nullptr;
    uint8_t _hasItems = 0;
    uint8_t _succeeded = 0;
    uint8_t _finished = 0;
    int32_t _listIndex = -1;
    SearchListener* _listener = nullptr;
};

// The zoom rules and "no result" notices of one result kind.
class SearchPolicy : public BaseObject {
public:
    virtual bool isLevelSuitable() = 0;
    virtual void ensureLevel() = 0;
    // One step further out.
    virtual void relaxLevel() = 0;
    virtual void showNoResult(SearchRequest* request) = 0;

protected:
    ~SearchPolicy() override = default;
};

class PlaceSearchPolicy : public SearchPolicy {
public:
    static PlaceSearchPolicy* create(); // autoreleased
    bool isLevelSuitable() override { return true; }
    void ensureLevel() override {}
    void relaxLevel() override;
    // An alert naming the keyword.
    void showNoResult(SearchRequest* request) override;

protected:
    PlaceSearchPolicy() = default;
    ~PlaceSearchPolicy() override = default;
};

class StopSearchPolicy : public SearchPolicy {
public:
    static StopSearchPolicy* create(bool bus); // autoreleased
    bool isLevelSuitable() override;
    void ensureLevel() override;
    void relaxLevel() override;
    // Info-panel messages: the keyword on the top panel, for bus stops a note on the bottom one.
    void showNoResult(SearchRequest* request) override;
    // 2 for bus stops, 4 for subway stations.
    int32_t maxLevel() const { return _bus ? 2 : 4; }
    bool isBus() const { return _bus != 0; }

protected:
    explicit StopSearchPolicy(bool bus) : _bus(bus ? 1 : 0) {}
    ~StopSearchPolicy() override = default;

private:
    uint8_t _bus;
};

// The group of search result pins; one instance, held by the search overlay holder.
class SearchOverlayGroup : public MapOverlayGroup {
    KIVO_RUNTIME_INFO(SearchOverlayGroup)

public:
    static SearchOverlayGroup* create(); // autoreleased

    // Info windows closed, then emptied and hidden.
    void hide() override;
    // The selection is cleared, except by the per-frame step.
    void setNeedsLayout() override;
    void update() override;
    // Not retained.
    virtual void setSelectedMarker(MapOverlay* marker) { _selectedMarker = marker; }
    virtual MapOverlay* selectedMarker() const { return _selectedMarker; }

protected:
    SearchOverlayGroup() = default;
    ~SearchOverlayGroup() override = default;

private:
    MapOverlay* _selectedMarker = nullptr;
    bool _stepping = false;
};

// The pin of one result item.
class SearchResultMarker : public PinMarker {
    KIVO_RUNTIME_INFO(SearchResultMarker)

public:
    static SearchResultMarker* create(); // autoreleased

    // Retains the item; a non-null item gives the marker its name and coordinate.
    virtual void setItem(SearchResultItem* item);
    virtual SearchResultItem* item() const { return _item; }
    // Opens the info window of the item and becomes the group's selected marker.
    virtual void showInfoWindow();

    void hide() override;
    int32_t onTap() override;
    void onSelected() override { showInfoWindow(); }

protected:
    SearchResultMarker();
    ~SearchResultMarker() override;

private:
    SearchResultItem* _item = nullptr;
};

// The info window of a selected result: its text is the item's title, its tap opens the detail screen.
class SearchInfoWindowSource : public InfoWindowSource {
public:
    static SearchInfoWindowSource* create(SearchOverlayGroup* group,
                                          SearchResultMarker* marker); // autoreleased

    int32_t onClosed(InfoWindow* window) override;
    int32_t attach(InfoWindow* window) override { return attachToTarget(this, window); }
    int32_t onEvent(InfoWindow* window, int32_t event) override;
    MapOverlay* target() override;
    BasicString* content() override;

private:
    SearchInfoWindowSource(SearchOverlayGroup* group, SearchResultMarker* marker);
    ~SearchInfoWindowSource() override;

    SearchOverlayGroup* _group;
    SearchResultMarker* _marker; // retained: the window points at it until another source comes
};

// The marker of the group that shows the item; null for a null item or group.
SearchResultMarker* findOverlayForItem(SearchOverlayGroup* group, SearchResultItem* item);
// The search overlay holder's group, or null before the engine installed one.
SearchOverlayGroup* searchOverlayGroup();

// The engine's search controller: the whole flow as virtual operations.
class MapSearchController : public BaseObject {
    KIVO_RUNTIME_INFO(MapSearchController)

public:
    virtual bool hasResults();
    virtual void clearSearch();
    virtual void setKeyword(BasicString* keyword);
    virtual void searchWithKeyword(BasicString* keyword);
    // A category search of the visible map.
    virtual void search(BasicString* keyword);
    // The search of the route modes: results go to the list, never to the map.
    virtual void searchAround(BasicString* keyword);
    virtual void onSearchFinished(SearchRequest* request);
    virtual void showResultInfo(SearchRequest* request);
    virtual void showResultsOnMap(SearchRequest* request);
    virtual void onMapModeChanged(int32_t mode);
    virtual void finishSearch(SearchRequest* request);
    virtual void focusResult(SearchResultItem* item);
    virtual SearchPolicy* createSearchPolicy(SearchRequest* request);
    virtual void fitView(SearchRequest* request);
    virtual void saveKeyword(SearchRequest* request);
    // Autoreleased; null for a null keyword.
    virtual SearchRequest* createRequest(BasicString* keyword) = 0;
    virtual void notifyResult(SearchRequest* request) = 0;

    // The around request in the route modes, the keyword request otherwise.
    SearchRequest* activeRequest() const;
    SearchRequest* currentRequest() const { return _currentRequest; }
    SearchRequest* aroundRequest() const { return _aroundRequest; }
    void setAroundRequest(SearchRequest* request) { setRetained(_aroundRequest, request); }
    // Retaining setter of the current keyword request.
    void setCurrentRequest(SearchRequest* request) { setRetained(_currentRequest, request); }
    SearchState* keywordState() const { return _keywordState; }
    SearchState* aroundState() const { return _aroundState; }

protected:
    MapSearchController();
    ~MapSearchController() override;

    // The word the busy indicator is shown with.
    uintptr_t busyWord() const { return reinterpret_cast<uintptr_t>(this); }

    SearchRequest* _currentRequest = nullptr;
    SearchState* _keywordState = nullptr;
    SearchRequest* _aroundRequest = nullptr;
    SearchState* _aroundState = nullptr;
};

// The application's search controller.
class SearchManager : public MapSearchController {
    KIVO_RUNTIME_INFO(SearchManager)

public:
    // Created on first use, never destroyed.
    static SearchManager* instance();

    // Writes the keyword into the keyword window only.
    void setKeyword(BasicString* keyword) override;
    SearchRequest* createRequest(BasicString* keyword) override;
    void notifyResult(SearchRequest* request) override;

    void setKeywordWindow(HWND window) { _keywordWindow = window; }
    HWND keywordWindow() const { return _keywordWindow; }
    // Not retained; null detaches.
    void setListener(SearchListener* listener) { _resultDelegate = listener; }
    void setResultDelegate(SearchListener* listener) { _resultDelegate = listener; }
    SearchListener* resultDelegate() const { return _resultDelegate; }
    // The next request searches around the last touched map point within the visible area.
    void setAroundView(bool flag) { _aroundViewOnce = flag ? 1 : 0; }
    bool aroundViewOnce() const { return _aroundViewOnce != 0; }

protected:
    SearchManager() = default;
    ~SearchManager() override = default;

private:
    SearchListener* _resultDelegate = nullptr;
    HWND _keywordWindow = nullptr;
    uint8_t _aroundViewOnce = 0;
};

// The application's ordering of a page's items (by distance to the centre of the items shown); until the
// application installs its own, the services' does the same.
typedef void (*SearchResultSorter)(std::vector<SearchResultItem*>& items);
void setSearchResultSorter(SearchResultSorter sorter);
void sortSearchResultsByDistance(std::vector<SearchResultItem*>& items);
