// The keyword, page and flags of one search; a request reads it as its paging context.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

#include "foundation/core/BasicString.h"

class SearchState : public BaseObject {
    KIVO_RUNTIME_INFO(SearchState)

public:
    SearchState() = default;

    // Retry count 0 and the three flags cleared; keyword and page kept.
    void reset();
    // The next page of the same search.
    void nextPage();
    void markCategory();
    void markAround();
    // A keyword that is present and not empty.
    bool hasKeyword() const;

    BasicString* keyword() const { return _keyword; }
    void setKeyword(BasicString* keyword) { setRetained(_keyword, keyword); }
    int32_t pageNo() const { return _pageNo; }
    void setPageNo(int32_t pageNo) { _pageNo = pageNo; }
    int32_t retryCount() const { return _retryCount; }
    void setRetryCount(int32_t count) { _retryCount = count; }
    bool isPaging() const { return _isPaging != 0; }
    bool isCategory() const { return _isCategory != 0; }
    // Marks a category search without touching the retry count (the around-view requests do).
    void setCategory(bool category) { _isCategory = category ? 1 : 0; }
    bool isAround() const { return _isAround != 0; }

protected:
    ~SearchState() override;

private:
    int32_t _retryCount = 0;
    uint8_t _isPaging = 0;
    uint8_t _isCategory = 0;
    uint8_t _isAround = 0;
    BasicString* _keyword = nullptr;
    int32_t _pageNo = 1;
};
