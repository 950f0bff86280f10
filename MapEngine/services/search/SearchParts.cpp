/*
 * Orders a page of search items nearest first, unless a sorter has been plugged in, which then
 * decides the order alone. The centre is that of a viewpoint fitted around the items in view.
 */
#include "services/search/SearchParts.h"

#include <algorithm>

#include "map/advise/ViewpointAdviser.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "services/model/SearchModels.h"

void sortSearchResultsByDistance(std::vector<SearchResultItem*>& items) {
    if (SearchResultSorter sorter = searchParts.resultSorter.get()) {
        sorter(items);
        return;
    }
    if (items.empty()) {
        return;
    }
    ViewpointAdviser adviser;
    adviser.setVerticalMargin(MapCoreViewHolder::instance()->infoPanelVerticalMargin());
    for (SearchResultItem* item : items) {
        if (item->inView()) {
            adviser.addCoordinate(item->coordinate());
        }
    }
    // With no item in view, all of them set the centre, so the viewpoint is not computed from
    // nothing.
    if (adviser.count() == 0) {
        for (SearchResultItem* item : items) {
            adviser.addCoordinate(item->coordinate());
        }
    }
    CoordPoint centre = adviser.computeViewpoint().toCong();
    auto distance = [&centre](SearchResultItem* item) {
        double dx = item->x() - centre.x;
        double dy = item->y() - centre.y;
        // The squared distance ranks like the distance itself: offsets 3 and 4 give 25.
        return dx * dx + dy * dy;
    };
    std::stable_sort(items.begin(), items.end(), [&distance](SearchResultItem* a, SearchResultItem* b) {
        return distance(a) < distance(b);
    });
}
