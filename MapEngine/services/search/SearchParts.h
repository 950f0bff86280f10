// The late-bound parts of the search service, filled at start-up: who hears that a search brought results
// (the route manager, which drops the route shown; plugged in by the composition root), and the
// application's ordering of a page's items (filled in its start-up step).
#pragma once

#include <vector>

#include "foundation/core/SeamSlot.h"

class SearchResultItem;

class SearchResultsListener {
public:
    // Before the results are shown.
    virtual void onSearchResults() = 0;

protected:
    ~SearchResultsListener() = default;
};

typedef void (*SearchResultSorter)(std::vector<SearchResultItem*>& items);

struct SearchParts {
    SeamSlot<SearchResultsListener*> resultsListener;
    SeamSlot<SearchResultSorter> resultSorter;
};
inline SearchParts searchParts;

// The application's order once it filled its sorter; until then the same order, by distance to the centre
// of the items shown.
void sortSearchResultsByDistance(std::vector<SearchResultItem*>& items);
