// What the route pages' lists share: the start and end rows, the row drawn as focused when the list
// opens, and a tapped row shown on the map. Rows are known by the indexes they really got (a row
// without a text is left out by the list), never by counting.
#pragma once

#include "platform/win.h"

class RouteResultItem;
class SearchListener;
class ScreenHost;
class TableViewWindow;

// Adds the row of a route point (kind 1 start, 2 end) with its mark; its index, or -1 when it has no name.
int addRoutePointRow(TableViewWindow* list, int kind);
// The route item of the marker selected on the map, or null.
RouteResultItem* selectedRouteItem();
// The row to draw as focused when no step row matched the selected marker: the summary row without a
// selected marker, the start or end row for theirs, else none (-1).
int routeRowForSelectedPoint(int startRow, int endRow);
// A tapped row on the map: a step row's item is focused, the start or end row its point. False for the
// summary row (nothing is done).
bool showRouteRowOnMap(TableViewWindow* list, int index, int startRow, int endRow);

// Switches the map to a route mode the way the toolbar's buttons do (the buttons follow).
void switchRouteMode(int mode);
// Starts the route search of the current mode for a route page: the page hears the end, its host is
// disabled meanwhile; when the search cannot start the host is enabled again. Whether it started.
bool startRouteSearchFromPage(SearchListener* page, ScreenHost* host);
// The end of such a search: the host enabled again and animation off.
void endRouteSearchFromPage(ScreenHost* host);
