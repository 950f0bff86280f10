// What the search screens add to the page helpers: showing a result on the map, fitting the map to a
// page of results, the keyword suggestions and the "no result" report.
#pragma once

#include <string>

#include "foundation/geo/CoordPoint.h"
#include "screens/common/PageHelpers.h"
#include "services/search/SearchManager.h"

class BasicString;
class ResultListView;
class SearchResultItem;
class TableViewWindow;

// Inside the view now shown, edges included (the coordinate in cong).
bool isInCurrentView(const CoordPoint& coordinate);
// The item's marker becomes the selected one; keepLevel moves the map only when the item is out of view,
// otherwise the map focuses on it. False when the item has no marker.
bool showItemOnMap(SearchResultItem* item, bool keepLevel);
// Fits the map to the view's items.
void fitMapToItems(ResultListView* items);
// The word history's matches of text as rows of list ("추천 검색어가 없습니다." without any), and the
// recent-routes row when asked.
void fillKeywordSuggestions(const std::wstring& text, TableViewWindow* list, bool addRecentRoutesRow,
                            bool placeSearch);
// "'%s'에 대한 검색결과가 없습니다." with the active keyword, in the info panel and in a box.
void reportNoSearchResult();
