/*
 * Counts retries per step of a search: moving to the next page or marking a category or around
 * search starts the count at 0 again, while reset also clears the flags.
 */
#include "services/request/SearchState.h"

#include "foundation/core/BasicString.h"

SearchState::~SearchState() {
    releaseAndClear(_keyword);
}

void SearchState::reset() {
    _retryCount = 0;
    _isPaging = 0;
    _isCategory = 0;
    _isAround = 0;
}

void SearchState::nextPage() {
    _pageNo += 1;
    _isPaging = 1;
    _retryCount = 0;
}

void SearchState::markCategory() {
    _isCategory = 1;
    _retryCount = 0;
}

void SearchState::markAround() {
    _isAround = 1;
    _retryCount = 0;
}

bool SearchState::hasKeyword() const {
    return _keyword && !_keyword->isNull() && !_keyword->isEmpty();
}
