// The application's search controller: the kind of request a keyword asks for, the page told when a search
// is done, and the page whose keyword field shows the keyword.
#pragma once

#include <cstdint>

#include "services/search/MapSearchController.h"
#include "services/search/SearchParts.h"

class BasicString;

// The page with the keyword field: it shows the keyword the manager sets.
class SearchKeywordListener {
public:
    // Null for an empty field.
    virtual void onKeyword(BasicString* keyword) = 0;

protected:
    ~SearchKeywordListener() = default;
};

class SearchManager : public MapSearchController {
    KIVO_RUNTIME_INFO(SearchManager)

public:
    // Created on first use, never destroyed.
    static SearchManager* instance();

    // Hands the keyword to the keyword field's page only.
    void setKeyword(BasicString* keyword) override;
    SearchRequest* createRequest(BasicString* keyword) override;
    void notifyResult(SearchRequest* request) override;

    // Not retained; null detaches.
    void setKeywordListener(SearchKeywordListener* listener) { _keywordListener = listener; }
    SearchKeywordListener* keywordListener() const { return _keywordListener; }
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
    SearchKeywordListener* _keywordListener = nullptr;
    uint8_t _aroundViewOnce = 0;
};
