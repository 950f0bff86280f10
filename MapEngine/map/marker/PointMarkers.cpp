/*
 * Gives the panorama point marker its tap and the position marker its images and pulse. A tap
 * moves the map before it calls the panorama layer, because that layer works from the map's
 * centre. The pulsing flag chooses the image and drops the shadow, and each update rescales that
 * image from the clock.
 */
#include "map/marker/PointMarkers.h"

#include <cmath>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/TimeUtils.h"
#include "map/box/ImageBox.h"
#include "map/marker/MarkerRoles.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"

namespace {
constexpr double kPanoramaPointLevel = 2;
constexpr double kPi = 3.14159265358979323846;
} // namespace

StrevioPointMarker* StrevioPointMarker::create() {
    StrevioPointMarker* marker = new StrevioPointMarker();
    autorelease(marker);
    return marker;
}

int32_t StrevioPointMarker::onTap() {
    MapCommandFacade::instance()->moveToAtLevel(coordinate(), kPanoramaPointLevel);
    if (PanoramaPointShower* layer = markerServices.panoramaPoints.get()) {
        layer->showAtMapCentre();
    }
    return 1;
}

LocationMarker* LocationMarker::create() {
    LocationMarker* marker = new LocationMarker();
    autorelease(marker);
    return marker;
}

MapViewItem* LocationMarker::currentImage() {
    if (_pulsing) {
        return _images.get(kEntryImagePulse);
    }
    return ImageMarker::currentImage();
}

MapViewItem* LocationMarker::underImage() {
    return _pulsing ? nullptr : _images.get(kEntryImageShadow);
}

void LocationMarker::update() {
    CoordPoint before = coordinate();
    ImageMarker::update();
    if (isDisplayed() && _pulsing) {
        // The scale follows the clock: at 0.5 s it is 0.95 + 0.05 = 1.00, at 1.5 s 0.90. An image
        // that is not an image box keeps its size.
        if (ImageBox* image = dynamic_cast<ImageBox*>(currentImage())) {
            image->setScale(static_cast<float>(0.95 + 0.05 * std::sin(kPi * nowSeconds())));
        }
    }
    CoordPoint after = coordinate();
    if (!after.isInvalid() && (after.x != before.x || after.y != before.y)) {
        // The marker's old and new places, with room for its pulse.
        requestMapRedraw();
    }
}
