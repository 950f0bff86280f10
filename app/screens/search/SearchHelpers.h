// The search state as the result and detail screens read it: the active request, its results and
// keyword, the result selected on the map; showing a result on the map, fetching the next page, the
// keyword suggestions, the "no result" report, and handing a place to the route search.
#pragma once

#include <string>

#include "foundation/geo/CoordPoint.h"
#include "services/search/SearchManager.h"

class BasicString;
class ResultListView;
class SearchResultItem;
class TableViewWindow;

// Results per page of the map service.
constexpr int32_t kResultsPerPage = 15;

SearchRequest* currentSearchRequest();
SearchResultItemList* currentSearchResults();
SearchState* activeSearchState();
// The result of the marker selected on the map, or null.
SearchResultItem* selectedEntryObject();
// Items of the current results of that kind (0 address, 1 place).
int32_t countResultsOfKind(int32_t kind);
// "'%s' 검색결과" (listForm 0) or "'%s' 검색목록" with the active keyword; empty without one.
std::wstring formatSearchHeader(int listForm);
bool hasMoreResultPages(int32_t pageNo, int32_t total);
// The active request runs again for its next page; the answer reaches listener.
void requestNextResultPage(SearchListener* listener);
// Inside the view now shown, edges included (the coordinate in cong).
bool isInCurrentView(const CoordPoint& coordinate);
// The item's marker becomes the selected one; keepLevel moves the map only when the item is out of view,
// otherwise the map focuses on it. False when the item has no marker.
bool showItemOnMap(SearchResultItem* item, bool keepLevel);
// Fits the map to the view's items.
void fitMapToItems(ResultListView* items);
// The route point of kind gets the name and the coordinate, its marker and the route input's field.
void setRoutePoint(int32_t kind, BasicString* name, const CoordPoint& at);
// The word history's matches of text as rows of list ("추천 검색어가 없습니다." without any), and the
// recent-routes row when asked.
void fillKeywordSuggestions(const std::wstring& text, TableViewWindow* list, bool addRecentRoutesRow,
                            bool placeSearch);
// "'%s'에 대한 검색결과가 없습니다." with the active keyword, in the info panel and in a box.
void reportNoSearchResult();
