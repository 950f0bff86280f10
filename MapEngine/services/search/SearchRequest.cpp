/*
 * Runs one search from its parameters to its result list. execute() builds the URL and starts an
 * executor, which answers through onResult() or onError(); both end in finish(), which tells the
 * search manager. Items gather in one list over the pages of a search, while the success and item
 * flags speak for the last execution alone.
 */
#include "services/search/SearchRequest.h"

#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "map/control/InfoPanelMessage.h"
#include "services/request/ApiRequest.h"
#include "services/request/RecommendedKeywords.h"
#include "services/search/SearchManager.h"
#include "services/search/SearchParts.h"
#include "services/search/ServiceTexts.h"

SearchResultItemList* SearchResultItemList::create() {
    return new SearchResultItemList();
}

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
    // Counts the items of earlier pages too, so it can be true while hasItems() is false after an
    // empty further page.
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
    // Retained before the old state is released, since both may be the same object.
    if (state) {
        state->retain();
    }
    releaseAndClear(_state);
    releaseAndClear(_answer);
    releaseAndClear(_executor);
    _state = state;
    // A further page keeps the list, so its items are added behind the earlier ones; a new search,
    // or one without a state, starts empty.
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
        // finish() releases the executor, so the answer gets a reference of its own.
        setRetained(_answer, answer);
        std::vector<SearchResultItem*> items;
        for (int32_t i = 0; i < view->count(); ++i) {
            if (SearchResultItem* item = dynamic_cast<SearchResultItem*>(view->itemAt(i))) {
                items.push_back(item);
            }
        }
        // Only this page is sorted: page 2 goes behind page 1 even if its items are nearer.
        sortSearchResultsByDistance(items);
        for (SearchResultItem* item : items) {
            _items->append(item);
        }
        // Entries of another type were skipped, so a page that had entries may still bring no
        // items.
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
    // A further page that fails leaves the items of the earlier pages in the list.
    if (_state && !_state->isPaging()) {
        clearResults();
    }
    _hasItems = 0;
    finish();
}

// Replaces the list, keeps the answer's own order and does not go through finish(), so the manager
// is not called. A null answer gives an empty list and still counts as successful.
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
    // The flag is set and the executor released before the manager is told, so a new execute()
    // made from within that call keeps its own flag and executor.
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
