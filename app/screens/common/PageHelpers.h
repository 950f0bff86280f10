// Small functions the pages and input screens share to reach the search and route state of the map
// services, to write the route and search texts they show, and to order search results by distance.
// Each returns null, false or the empty text when the service has no current object. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "foundation/geo/CoordPoint.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"

class BasicString;
class FavoriteItem;
class MapOverlay;
class PlaceSearchItem;
class TableViewWindow;

// ---- route points (kind 1 start, 2 end) ----------------------------------------------------------------
// The point gets the name and coordinate, is marked set and shows its marker; an open route input shows
// the name.
void setRoutePoint(int32_t kind, BasicString* name, const CoordPoint& coordinate);
void setRoutePointName(int32_t kind, BasicString* name);
bool isRoutePointSet(int32_t kind);
void setRoutePointSet(int32_t kind, bool set);
BasicString* routePointName(int32_t kind);
CoordPoint routePointCoordinate(int32_t kind);
// Starts the route search when both points are set; whether it started.
bool startRouteSearchIfReady();
RouteRequest* currentRouteRequest();
MapOverlay* selectedRouteEntry();
MapOverlay* routePointEntry(int32_t kind);
// The first routing of the current route request's transit answer, or null.
TransitRouting* firstRouteItem();

// ---- route texts ---------------------------------------------------------------------------------------
// "start > end"; empty when either name is missing. At most 259 characters.
std::wstring formatRouteTitle();
// "최단경로: " or "추천경로: " (method 0 or 1), the length, ", 차량 " and the time, then ", 도보 " and the
// walk text when there is one that is not blank. Nothing for a null route.
void formatCarRouteText(std::wstring& out, CarRoutePathData* route, int32_t method);
// "<type>경로(<n>): distance, fare, time" when the answer has several routings of that vehicle type, else
// "<type>경로: distance, fare, time". Nothing without a current route request. At most 249 characters.
void formatTransitRoutingText(std::wstring& out, TransitRouting* routing, int32_t index);

// ---- search state --------------------------------------------------------------------------------------
SearchRequest* currentSearchRequest();
SearchResultItemList* currentSearchResults();
SearchState* activeSearchState();
MapOverlay* selectedSearchEntry();
// The result held by the selected marker (the one the user picked last), or null.
SearchResultItem* selectedEntryObject();
// More results wait beyond page pageNo (15 a page).
bool hasMoreResultPages(int32_t pageNo, int32_t totalCount);
// The active request runs again for its next page; the answer goes to listener.
bool requestNextResultPage(SearchListener* listener);
// "'keyword' 검색결과" (listForm 0) or "'keyword' 검색목록"; empty without an active keyword. At most 99
// characters.
std::wstring formatSearchHeader(int listForm);
// Items of the current results of that place kind (0 address, 1 place).
int countResultsOfKind(int32_t kind);
// The page's listener is no longer told of a next page (a page going while one loads).
void forgetSearchListener(SearchListener* listener);
// "'keyword'에 대한 검색결과가 없습니다." (the keyword cut to 9 characters) on the info panel and in a box;
// nothing without an active keyword.
void reportNoSearchResult();

// ---- the map
// ----------------------------------------------------------------------------------------------- The
// coordinate (taken as cong) lies in the current view, edges included.
bool isInCurrentView(const CoordPoint& coordinate);
// Selects the item's marker and brings it into view: focused (zoomed in to level 2 at most) unless
// keepLevel, else moved to only when it is out of view. False when the item has no marker.
bool showItemOnMap(SearchResultItem* item, bool keepLevel);
// The favourite's first position; (wcong 0, 0) when it has none.
CoordPoint favoriteCoordinate(FavoriteItem* favorite);
// The favourite as the one place result of a search for its name (tagged "BOOKMARKITEM"), shown on the
// map with its marker and the view fitted; false for no favourite.
bool showFavoriteAsSearchResult(FavoriteItem* favorite);

// ---- keyword suggestions
// -----------------------------------------------------------------------------------
class KeywordSuggester {
public:
    static KeywordSuggester* instance();
    // The history words matching text as rows of list: two-line rows with their address unless
    // placeSearch, "추천 검색어가 없습니다." when none match, and a last "최근 경로" row (code 1009) when
    // addRecentRoutesRow.
    void fillKeywordSuggestions(const std::wstring& text, TableViewWindow* list, bool addRecentRoutesRow,
                                bool placeSearch);
};

// ---- ordering by distance -------------------------------------------------------------------------------
// a is nearer to reference than b (differences in single, the root in double precision).
bool compareByDistance(const CoordPoint& reference, const SearchResultItem* a, const SearchResultItem* b);
// Around the middle of the items in view (of all items when none is): nearest first.
void sortSearchResultsByDistance(SearchResultItemList* list);
void sortItemsByDistance(std::vector<SearchResultItem*>& items);
