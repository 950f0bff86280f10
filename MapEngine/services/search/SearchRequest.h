// One place, bus-stop or subway-station search with its executor, answer and result list; the result and
// request kinds; and the listener of the pages that wait for a search.
#pragma once

#include <cstdint>

#include "services/executor/ApiRequestExecutor.h"
#include "services/model/ResultList.h"
#include "services/model/SearchModels.h"
#include "services/request/SearchState.h"

class BasicString;
class ResultBase;

// Result kinds, shared with the list screens.
constexpr int32_t kResultKindPlace = 100;
constexpr int32_t kResultKindBusStop = 101;
constexpr int32_t kResultKindSubwayStation = 102;

// Notifications that dismiss the search's panel messages (besides the map mode's change).
constexpr int32_t kNotificationSearchPanel = 20;
constexpr int32_t kNotificationSearchStart = 30;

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
