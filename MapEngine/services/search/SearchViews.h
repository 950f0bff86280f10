// The search platform abstraction's view factory: the search result group and its pins.
#pragma once

#include "foundation/engine/EngineSeams.h"

class MapSearchViewFactoryWin : public seam::MapSearchViewFactory {
public:
    static MapSearchViewFactoryWin* create(); // one reference for the caller
    static seam::MapSearchViewFactory* make() { return create(); }

    seam::PlacedView* createSearchOverlayGroup() override;
    // A pin that drops into place over its own time; null unless the object is a result item.
    seam::PlacedView* createSearchResultMarker(BaseObject* item) override;

protected:
    MapSearchViewFactoryWin() = default;
    ~MapSearchViewFactoryWin() override = default;
};
