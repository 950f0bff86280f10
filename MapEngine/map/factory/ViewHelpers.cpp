#include "map/factory/ViewHelpers.h"

#include "map/anim/AnimationPresets.h"
#include "map/box/ImageBox.h"
#include "map/box/StretchImageBox.h"
#include "map/box/TextLabelStyle.h"
#include "map/box/UiStyle.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/control/GroupLayerControl.h"
#include "map/entry/MapViewEntry.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "map/image/ImageRegistry.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "map/view/MapViewRedrawFlags.h"

namespace {
constexpr int32_t kPinImage = 1000;
constexpr int32_t kInfoWindowBackgroundImage = 1020;
constexpr int32_t kInfoWindowBadgeImage = 1021;
} // namespace

ImageBox* createPinImageBox() {
    ImageBox* box = ImageBox::create();
    box->setImage(ImageInfoRegistry::imageName(kPinImage));
    box->setAnchor(ImageInfoRegistry::anchor(kPinImage));
    return box;
}

void applyScaleSpring(MapViewEntry* entry) {
    if (entry) {
        SpringAnimation* spring = createScaleSpring();
        entry->getVisibilityAnimation()->setAnimation(spring);
        spring->release();
    }
}

void dressInfoWindow(MapViewEntry* window, InfoWindowDressing* parts) {
    if (!window || !parts) {
        return;
    }
    applyScaleSpring(window);
    TextLabelStyle& style = parts->labelStyle();
    BubbleImageBox* background = BubbleImageBox::create();
    background->setImage(ImageInfoRegistry::imageName(kInfoWindowBackgroundImage));
    background->setMipmap(false);
    background->setTailHeight(12);
    background->setTailImageHeight(16);
    background->setInsets(8.0f);
    background->load();
    style.setBackground(background);
    style.margin = 12;
    style.contentOffset = 12;
    style.color = rasterTextColor();
    style.textAreaSize = FloatPair(512, 256);
    window->setHitMargin(rasterFontSize());
    ImageBox* badge = ImageBox::create();
    badge->setImage(ImageInfoRegistry::imageName(kInfoWindowBadgeImage));
    badge->setMipmap(false);
    parts->setBadge(badge);
    window->setZOrder(4.0f);
}

namespace {
// The top panel's height when the info panel strip is shown, else 0.
float shownPanelInset() {
    GroupLayerControl* group =
        dynamic_cast<GroupLayerControl*>(MapCoreViewHolder::instance()->infoPanelGroup());
    MapControl* panel = group ? dynamic_cast<MapControl*>(group->childAt(0)) : nullptr;
    if (!panel || !panel->isDisplayed()) {
        return 0;
    }
    float p = panel->getMargin().second;
    return p == kUndefinedCoordValue ? 0 : p;
}

// How far the united rect sticks out of the area on one axis (negative: below or left of it).
float shiftAlong(float unitedStart, float unitedLength, float areaStart, float areaLength) {
    if (unitedStart < areaStart) {
        return unitedStart - areaStart;
    }
    float over = (unitedStart + unitedLength) - (areaStart + areaLength);
    return over > 0 ? over : 0;
}
} // namespace

bool scrollRectIntoView(const Rect& rect, bool requireOverlap) {
    ViewConfiguration* view = ViewConfiguration::instance();
    Rect area(0, 0, view->width(), view->height());
    if (requireOverlap && area.intersection(rect).isEmpty()) {
        return false;
    }
    float p = shownPanelInset();
    area = Rect(area.x(), area.y() + p, area.width(), area.height() - 2 * p - 2);
    if (rect.isEmpty()) {
        return false;
    }
    Rect united = area.unionWith(rect);
    if (united.equals(area)) {
        return false;
    }
    // Measured from the area's own edge, so a panel-shortened area brings the rect just inside it.
    float dx = shiftAlong(united.x(), united.width(), area.x(), area.width());
    float dy = shiftAlong(united.y(), united.height(), area.y(), area.height());
    MapCamera* camera = MapCamera::instance();
    MapViewpoint* displayed = camera->displayed();
    float scale = displayed->getScale();
    if (!(scale > 0)) {
        return false;
    }
    CoordPoint shift = pixelsToMapUnits(Coordinate(dx, dy, kCoordSystemCong), scale);
    CoordPoint centre = displayed->getCenter();
    camera->target()->setCenter(CoordPoint(centre.x + shift.x, centre.y + shift.y, kCoordSystemWcong));
    camera->markChanged(kCameraModeAnimated);
    requestMapRedraw();
    return true;
}
