/*
 * Keeps the walker standing on a panorama photograph and its window in step with it. A drop or a
 * request from outside looks up the nearest photograph, stores it as the spot and runs onSelected,
 * which places the walker and opens the window from that spot. The spot must therefore be set
 * first. When a drop finds nothing, the walker returns to its spot or, without one, to its
 * control.
 */
#include "services/panorama/map/WalkerOverlay.h"

#include "foundation/store/TextHelpers.h"
#include "map/anim/AnimationPresets.h"
#include "map/camera/MapViewUiModel.h"
#include "map/control/EngineControls.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/factory/PanoramaViews.h"
#include "map/infowindow/InfoWindow.h"
#include "map/view/MapViewManager.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/panorama/map/StrevioMapHelpers.h"
#include "services/panorama/map/StrevioPointOverlayHolder.h"

using namespace strevio;

WalkerOverlay* WalkerOverlay::create() {
    return autoreleased(new WalkerOverlay());
}

WalkerOverlay::WalkerOverlay() {
    setSelectable(true);
}

WalkerOverlay::~WalkerOverlay() {
    releaseAndClear(_spot);
    // Other holders can keep the window alive after the walker, so its pointer back to the walker
    // is cut before the reference goes.
    if (_infoWindow) {
        _infoWindow->setParent(nullptr);
    }
    releaseAndClear(_infoWindow);
}

void WalkerOverlay::setInfoWindow(WalkerInfoWindow* window) {
    // Passing the current window again leaves its parent alone. The parent of a new window is not
    // set here.
    if (_infoWindow && window != _infoWindow) {
        _infoWindow->setParent(nullptr);
    }
    MapViewEntryManager::instance()->replaceRegistered(_infoWindow, window);
}

bool WalkerOverlay::moveToSpotNear(const CoordPoint& point, bool alert) {
    StrevioMode* mode = StrevioMode::instance();
    // With the layer off or the map zoomed out this returns without an alert, even when the caller
    // asked for one. Higher camera levels are further out.
    if (!mode->isWanted() || cameraLevel() >= kStrevioZoomedOutLevel) {
        return false;
    }
    // Tells a failed lookup from an area without photographs, since both give null and each has
    // its own alert.
    bool failed = false;
    if (StrevioInfo* found = mode->findPointNear(point, 0, &failed)) {
        setSpot(found);
        onSelected();
        return true;
    }
    if (alert && failed) {
        showNetworkFailure();
    } else if (alert) {
        showAlert(localized(L"strevio.infoAlert.notInStrevioArea"));
    }
    return false;
}

void WalkerOverlay::onSelected() {
    if (!_spot) {
        return;
    }
    setVisible(true);
    commitDrag();
    // The open windows are hidden before the walker's own is shown at the end; the other way
    // round, this call could close it again.
    MapCommandFacade::instance()->hideInfoWindows();
    const CoordPoint at = _spot->coordinate().toWcong();
    moveToAnimated(at);
    alignAnchor();
    if (_infoWindow) {
        // The window's tap opens the viewer on this photograph; its text is the invitation.
        _infoWindow->setStrevioInfo(_spot);
        _infoWindow->labelStyle().setContent(localized(L"strevio.text.viewStrevio"));
        _infoWindow->setCoordinate(at);
        Coordinate offset = anchor();
        // One defined coordinate is enough to pass the anchor on. With both undefined the window
        // keeps the offset it has.
        if (offset.x != kUndefinedCoordValue || offset.y != kUndefinedCoordValue) {
            _infoWindow->setOffset(offset);
        }
        _infoWindow->setNeedsLayout();
        _infoWindow->setVisibleAnimated(true, true, true);
    }
}

void WalkerOverlay::onDeselected() {
    if (_infoWindow) {
        _infoWindow->setVisibleAnimated(false, true, true);
    }
}

void WalkerOverlay::resetToControl() {
    resetDragOffset();
    if (_infoWindow) {
        _infoWindow->labelStyle().setContent(nullptr);
    }
    setCoordinate(CoordPoint::invalid(kCoordSystemWcong));
    setVisible(false);
    onDeselected();
}

void WalkerOverlay::hide() {
    if (_infoWindow) {
        _infoWindow->hide();
    }
    // Without a spot, onSelected does nothing until a new photograph is set.
    setSpot(nullptr);
    ImageMarker::hide();
}

void WalkerOverlay::moveBy(const Coordinate& vector) {
    ImageMarker::moveBy(vector);
    // Only the last step counts: (-3, 5) faces left, while a purely vertical (0, 5) faces right.
    _facesLeft = vector.x < 0;
}

int32_t WalkerOverlay::onTap() {
    MapCommandFacade::instance()->hideInfoWindows();
    if (_infoWindow) {
        _infoWindow->setVisibleAnimated(true, true, true);
    }
    return 1;
}

int32_t WalkerOverlay::onDragEnd() {
    // The control is tested before the lookup, so a drop on it puts the walker away even if a
    // photograph lies beneath.
    WalkerControl* control = StrevioPointOverlayHolder::instance()->walkerControl();
    if (control) {
        const Coordinate touch = MapViewUiModel::instance()->getTouchPositionInView();
        if (control->button()->hitScore(touch).score != 0) {
            resetToControl();
            return 1;
        }
    }
    bool failed = false;
    StrevioInfo* found = StrevioMode::instance()->findPointNear(displayCoordinate(), 0, &failed);
    if (found) {
        setSpot(found);
        onSelected();
        return 1;
    }
    // Back where it stood before the drag: on its photograph, or, pulled from its control, in the control.
    if (_spot) {
        resetDragOffset();
    } else {
        resetToControl();
    }
    if (failed) {
        showNetworkFailure();
    } else {
        showAlert(localized(L"strevio.infoAlert.notInStrevioArea"));
    }
    return 1;
}

void WalkerOverlay::setSelected(bool selected) {
    // Deselecting is ignored as well while the walker is not selectable, so a running animation
    // stays.
    if (!isSelectable()) {
        return;
    }
    ImageMarker::setSelected(selected);
    if (selected) {
        SpringAnimation* jump = createJumpSpring(0.0, 30.0);
        setAnimation(jump);
        // Drops the reference from creation, once the spring has been handed to setAnimation.
        jump->release();
    } else {
        setAnimation(nullptr);
    }
}

MapViewItem* WalkerOverlay::currentImage() {
    if (isSelectable() && isSelected()) {
        // A missing directional image falls through to the normal one, so the walker still shows
        // while selected.
        if (MapViewItem* image = _images.get(_facesLeft ? kWalkerSelectedLeft : kWalkerSelectedRight)) {
            return image;
        }
    }
    return _images.get(kEntryImageNormal);
}

MapViewItem* WalkerOverlay::underImage() {
    if (isSelectable() && isSelected()) {
        if (MapViewItem* image = _images.get(_facesLeft ? kWalkerShadowLeft : kWalkerShadowRight)) {
            return image;
        }
    }
    return _images.get(kEntryImageShadow);
}
