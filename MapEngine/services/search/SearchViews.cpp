/*
 * Builds the map views of a search: the group and a pin for a result item. Both are retained for
 * the caller before they are returned; the pin is first fitted with its images and the animation
 * that drops it into place.
 */
#include "services/search/SearchViews.h"

#include <cstdlib>

#include "map/anim/AnimationPresets.h"
#include "map/box/ImageBox.h"
#include "map/box/MapViewItem.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "services/model/SearchModels.h"
#include "services/search/SearchOverlays.h"

namespace {
constexpr int32_t kPinImage = 1200, kPinDropImage = 1201, kPinSelectedImage = 1202;
constexpr double kDropHeight = 500.0;
} // namespace

MapSearchViewFactoryWin* MapSearchViewFactoryWin::create() {
    return new MapSearchViewFactoryWin();
}

seam::PlacedView* MapSearchViewFactoryWin::createSearchOverlayGroup() {
    SearchOverlayGroup* group = SearchOverlayGroup::create();
    group->retain();
    return group;
}

seam::PlacedView* MapSearchViewFactoryWin::createSearchResultMarker(BaseObject* object) {
    SearchResultItem* item = dynamic_cast<SearchResultItem*>(object);
    if (!item) {
        return nullptr;
    }
    SearchResultMarker* marker = SearchResultMarker::create();
    marker->setItem(item);
    marker->setSelectable(true);
    marker->images().set(ImageBox::createForImageId(kPinImage), kEntryImageNormal);
    marker->images().set(ImageBox::createForImageId(kPinDropImage), kEntryImageAnimating);
    marker->images().set(ImageBox::createForImageId(kPinSelectedImage), kEntryImageShadow);
    // The pin's point stands on the item's coordinate.
    marker->alignAnchor();
    // rand() % 100 is 0 to 99, so durations run from 0.5 to 1.49 and pins shown together tend to
    // land apart; a remainder of 37 gives 0.87.
    double duration = 0.5 + (std::rand() % 100) * 0.01;
    TimedValueAnimation* drop = createTimedJump(duration);
    MapViewEntryVisibilityAnimation* visibility = marker->getVisibilityAnimation();
    visibility->setAnimation(drop);
    // Showing runs from 500 down to 0, the pin's resting place.
    visibility->setHiddenValue(kDropHeight);
    visibility->setShownValue(0.0);
    drop->release();
    marker->retain();
    return marker;
}
