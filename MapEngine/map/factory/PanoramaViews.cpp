#include "map/factory/PanoramaViews.h"

#include "map/box/ImageBox.h"
#include "map/control/EngineControls.h"
#include "map/marker/PointMarkers.h"

namespace {
constexpr int32_t kWalkerButtonImage = 1420, kWalkerButtonInUse = 1421, kStrevioPointImage = 1410;
constexpr float kMarkerHitMargin = 12.0f;
} // namespace

WalkerControl* createWalkerControlView() {
    WalkerControl* control = WalkerControl::create();
    control->retain();
    WalkerButton* button = control->button();
    button->images().set(ImageBox::createForImageId(kWalkerButtonImage), kEntryImageNormal);
    button->images().set(ImageBox::createForImageId(kWalkerButtonInUse), kWalkerButtonInUseImage);
    button->setHitMargin(kMarkerHitMargin);
    button->setVisible(true);
    control->setZOrder(5.0f);
    return control;
}

StrevioPointMarker* createStrevioPointMarkerAt(const CoordPoint& point) {
    StrevioPointMarker* marker = StrevioPointMarker::create();
    marker->retain();
    marker->images().set(ImageBox::createForImageId(kStrevioPointImage), kEntryImageNormal);
    marker->setZOrder(2.0f);
    marker->setHitMargin(kMarkerHitMargin);
    marker->setCoordinate(point);
    marker->alignAnchor();
    return marker;
}
