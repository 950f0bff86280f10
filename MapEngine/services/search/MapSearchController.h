// The engine's search controller: the whole flow from a keyword to the markers on the map, as virtual
// operations; the keyword request, the around request of the route modes and their paging states.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "services/request/RecommendedKeywords.h"
#include "services/request/SearchState.h"
#include "services/search/SearchOverlays.h"
#include "services/search/SearchPolicies.h"
#include "services/search/SearchRequest.h"

class BasicString;
class SearchResultItem;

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
