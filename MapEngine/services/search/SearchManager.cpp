/*
 * Decides which kind of request a keyword gets and passes keywords and results on to listeners it
 * does not own. The bus and subway keywords ask for stops and stations, any other for places.
 */
#include "services/search/SearchManager.h"

#include "foundation/core/BasicString.h"
#include "services/request/RecommendedKeywords.h"

SearchManager* SearchManager::instance() {
    static SearchManager* manager = new SearchManager();
    return manager;
}

void SearchManager::setKeyword(BasicString* keyword) {
    if (_keywordListener) {
        _keywordListener->onKeyword(keyword);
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
    // The flag serves one request only. A null keyword returns earlier and leaves it set for the
    // next.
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
    // A listener set on the request itself takes precedence over the manager's delegate.
    SearchListener* listener = request->listener() ? request->listener() : _resultDelegate;
    if (listener) {
        listener->onSearchDone(request, request->succeeded());
    }
}
