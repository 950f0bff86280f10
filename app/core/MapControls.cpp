/*
 * Builds the map's zoom buttons and result arrows and carries out their touches. The factory asks
 * a control for its buttons; the control makes each one on first request, parents and registers
 * it, and the factory then gives it its images. A button works out its own frame from its image
 * size, the zoom buttons also from the view size and their side. Its action runs on touch-down:
 * zooming changes the camera's target viewpoint, while an arrow steps through search results or
 * route items according to the map mode.
 */
#include "core/MapControls.h"

#include <cmath>

#include "core/MapViewWindow.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "map/anim/AnimationPresets.h"
#include "map/box/ImageBox.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiModel.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ZoomMath.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/marker/RouteMarkers.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "screens/common/PageHelpers.h"

namespace {

constexpr float kControlZOrder = 5.0f;
constexpr float kButtonHitMargin = 12.0f;
constexpr float kNavPreviousX = 13, kNavNextX = 119, kNavY = 46;
constexpr float kZoomSideGap = 16, kZoomInTopGap = 56, kZoomOutExtraGap = 96;
// The size of a button that has no image yet.
constexpr float kDefaultButtonSize = 50;

// Hands the creation reference to the autorelease pool, so whoever keeps the object beyond the
// pool's life must retain it, as makeButton and the factory do.
template <class T> T* autoreleased(T* object) {
    autorelease(object);
    return object;
}

FloatPair imageSize(MapViewItem* image) {
    return image ? image->size() : FloatPair(kDefaultButtonSize, kDefaultButtonSize);
}

void fade(MapViewEntry* entry) {
    ApproachAnimation* animation = createApproachAnimation(1.0);
    entry->getVisibilityAnimation()->setAnimation(animation);
    animation->release();
}

void giveImages(ImageButton* button, int32_t normal, int32_t highlighted) {
    const int32_t ids[2] = {normal, highlighted};
    const int32_t states[2] = {kEntryImageNormal, kEntryImageSelected};
    for (int i = 0; i < 2; ++i) {
        ImageBox* box = ImageBox::create();
        box->setImage(BasicString::format(L"res:%d", ids[i]));
        button->images().set(box, states[i]);
        button->setHitMargin(kButtonHitMargin);
    }
}

// The argument for made is evaluated before the slot is tested, so callers check the slot first;
// otherwise each call would create a button only to leave it to the pool.
template <class Button> Button* makeButton(MapControl* control, Button*& slot, Button* made) {
    if (!slot) {
        slot = made;
        // This reference belongs to the control and is given back by dropButton.
        slot->retain();
        slot->setParent(control);
        slot->setNeedsLayout();
        MapViewEntryManager::instance()->registerEntry(slot);
    }
    return slot;
}

// Ends the control's hold on a button. The parent link has to go first, because after the release
// the slot no longer points to the button.
template <class Button> void dropButton(Button*& slot) {
    if (slot) {
        slot->setParent(nullptr); // the registration may outlive the control
    }
    releaseAndClear(slot);
}

} // namespace

// ---- buttons -------------------------------------------------------------------------------------------
SearchItemNavButton* SearchItemNavButton::create(int32_t index) {
    return autoreleased(new SearchItemNavButton(index));
}

// An index of 1 steps forward. The answer is 1 even when the mode has nothing to step through.
int32_t SearchItemNavButton::onTouchDown() {
    int32_t mode = getMapMode();
    if (mode == kMapModeSearch) {
        stepSearchResult(_index == 1);
    } else if (isRouteMode(mode)) {
        stepRouteItem(_index == 1);
    }
    return 1;
}

Rect SearchItemNavButton::computeFrame() {
    if (_index != 0 && _index != 1) {
        return Rect::emptyRect();
    }
    // The first image sets the size, not the current one as in ZoomButton.
    FloatPair size = imageSize(_images.getFirst());
    return Rect(_index == 0 ? kNavPreviousX : kNavNextX, kNavY, size.first, size.second);
}

ZoomButton* ZoomButton::create(int32_t index) {
    return autoreleased(new ZoomButton(index));
}

int32_t ZoomButton::onTouchDown() {
    if (_index != 0 && _index != 1) {
        return 1;
    }
    MapCamera* camera = MapCamera::instance();
    // Starts from the target, not the displayed scale: a second touch during the animation counts
    // from the level already asked for, so quick touches add up.
    MapViewpoint* target = camera->target();
    // A scale between two levels snaps to the nearer level on the way, never skipping one.
    target->setScale(snapToLevel(target->getScale(), _index == 0 ? 1.0 : -1.0));
    camera->markChanged(kCameraModeAnimated);
    MapViewRedrawFlags::instance()->requestRedrawAndRefresh();
    MapViewUiModel::instance()->setTracking(3);
    return 1;
}

Rect ZoomButton::computeFrame() {
    if (_index != 0 && _index != 1) {
        return Rect::emptyRect(); // the third button is never drawn or touched
    }
    ViewConfiguration* view = ViewConfiguration::instance();
    FloatPair size = imageSize(currentImage());
    float w = size.first, h = size.second;
    // y counts from the bottom of the view, so zoom-in sits above zoom-out. With a height of 480
    // and h = 50, zoom-in gets y = 374 and zoom-out y = 284; its top edge is at 334, leaving 40
    // between them (96 - 56) at any height.
    float y = _index == 0 ? view->height() - h - kZoomInTopGap : view->height() - h - (h + kZoomOutExtraGap);
    float x = _side == kZoomSideRight ? view->width() - w - kZoomSideGap : kZoomSideGap;
    return Rect(x, y, w, h);
}

// ---- controls ------------------------------------------------------------------------------------------
SearchItemNavControl* SearchItemNavControl::create() {
    return autoreleased(new SearchItemNavControl());
}

SearchItemNavControl::~SearchItemNavControl() {
    dropButton(_previous);
    dropButton(_next);
}

SearchItemNavButton* SearchItemNavControl::button(SearchItemNavButton*& slot, int32_t index) {
    return slot ? slot : makeButton(this, slot, SearchItemNavButton::create(index));
}

SearchItemNavButton* SearchItemNavControl::previousButton() {
    return button(_previous, 0);
}

SearchItemNavButton* SearchItemNavControl::nextButton() {
    return button(_next, 1);
}

ZoomControl* ZoomControl::create() {
    return autoreleased(new ZoomControl());
}

ZoomControl::~ZoomControl() {
    dropButton(_third);
    dropButton(_zoomIn);
    dropButton(_zoomOut);
}

// The side matters only when the button is made: a later call with another side returns the
// existing button where it is, and setSide has to move it.
ZoomButton* ZoomControl::button(ZoomButton*& slot, int32_t index, int32_t side) {
    if (!slot) {
        ZoomButton* made = ZoomButton::create(index);
        made->setSide(side);
        makeButton(this, slot, made);
    }
    return slot;
}

ZoomButton* ZoomControl::thirdButton() {
    return button(_third, 2, kZoomSideRight);
}

ZoomButton* ZoomControl::zoomInButton(int32_t side) {
    return button(_zoomIn, 0, side);
}

ZoomButton* ZoomControl::zoomOutButton(int32_t side) {
    return button(_zoomOut, 1, side);
}

void ZoomControl::layout() {
    MapControl::layout();
    for (ZoomButton* b : {_third, _zoomOut, _zoomIn}) {
        if (b) {
            b->layout();
        }
    }
}

// The third button is left out, as it has an empty frame.
void ZoomControl::setVisibleAnimated(bool visible, bool animated, bool restart) {
    MapControl::setVisibleAnimated(visible, animated, restart);
    for (ZoomButton* b : {_zoomIn, _zoomOut}) {
        if (b) {
            b->setVisibleAnimated(visible, animated, restart);
        }
    }
}

void ZoomControl::setSide(int32_t side) {
    for (ZoomButton* b : {_third, _zoomIn, _zoomOut}) {
        if (b) {
            b->setSide(side);
            b->setNeedsLayout();
        }
    }
    // Calls the base version, not this class's override, so the buttons are not laid out here;
    // they carry the mark set above.
    MapControl::layout();
}

// ---- factory -------------------------------------------------------------------------------------------
ZoomControl* MapControlFactory::createZoomControl(int32_t side) {
    ZoomControl* control = ZoomControl::create();
    // Becomes the caller's reference, since create() leaves its own to the pool. The map view
    // window gives it back in its destructor.
    control->retain();
    fade(control);
    ZoomButton* in = control->zoomInButton(side);
    giveImages(in, kZoomInImage, kZoomInPressedImage);
    fade(in);
    ZoomButton* out = control->zoomOutButton(side);
    giveImages(out, kZoomOutImage, kZoomOutPressedImage);
    fade(out);
    control->setZOrder(kControlZOrder);
    // Shown at once: the fade set above serves later animated changes.
    in->setVisibleAnimated(true, false, false);
    out->setVisibleAnimated(true, false, false);
    return control;
}

// Unlike the zoom control, this one gets no fade.
SearchItemNavControl* MapControlFactory::createSearchItemNavControl() {
    SearchItemNavControl* control = SearchItemNavControl::create();
    control->retain();
    SearchItemNavButton* previous = control->previousButton();
    giveImages(previous, kPreviousResultImage, kPreviousResultPressedImage);
    SearchItemNavButton* next = control->nextButton();
    giveImages(next, kNextResultImage, kNextResultPressedImage);
    control->setZOrder(kControlZOrder);
    previous->setVisibleAnimated(true, false, false);
    next->setVisibleAnimated(true, false, false);
    return control;
}

// ---- stepping ------------------------------------------------------------------------------------------
void stepSearchResult(bool forward) {
    SearchResultItemList* items = currentSearchResults();
    int32_t n = items ? items->count() : 0;
    if (n == 0) {
        return;
    }
    int32_t next = 0;
    if (SearchResultItem* current = selectedEntryObject()) {
        int32_t at = -1;
        for (int32_t i = 0; i < n && at < 0; ++i) {
            // Compares by pointer, so the selected object must be the list's own item; a selection
            // from elsewhere ends the step without a change.
            at = items->item(i) == current ? i : -1;
        }
        if (at < 0) {
            return;
        }
        // Adding n before the subtraction matters: in C++ -1 % n is -1, not the last index.
        next = forward ? (at + 1) % n : (at + n - 1) % n;
    }
    SearchResultItem* item = items->item(next);
    // An item without a marker is not tapped, but the map still moves to it.
    if (SearchResultMarker* marker = findOverlayForItem(searchOverlayGroup(), item)) {
        marker->onTap();
    }
    CoordPoint point = item->coordinate();
    // The map stays put while the result is already in view.
    if (!isInCurrentView(point)) {
        MapCommandFacade::instance()->moveTo(point);
    }
}

namespace {

bool isPointSelected(int32_t kind) {
    MapOverlay* marker = routePointEntry(kind);
    return marker && marker->isSelected();
}

RouteResultItem* selectedStep() {
    // The cast gives null both for no selection and for an entry that is not a route marker, so
    // either counts as no selected step.
    auto* marker = dynamic_cast<RouteMarker*>(selectedRouteEntry());
    return marker && marker->isSelected() ? marker->item() : nullptr;
}

} // namespace

void stepRouteItem(bool forward) {
    RouteRequest* request = currentRouteRequest();
    // A missing request, a missing list and an empty list all end as n = 0, which also keeps
    // item(n - 1) below within range.
    RouteResultItemList* steps = request ? request->steps() : nullptr;
    int32_t n = steps ? steps->count() : 0;
    if (n == 0) {
        return;
    }
    RouteManager* routes = RouteManager::instance();
    // The cycle: start point, steps 1..n, end point, start point again.
    if (isPointSelected(kPointKindStart)) {
        forward ? routes->focusRouteItem(steps->item(0)) : routes->focusRoutePoint(kPointKindEnd);
        return;
    }
    if (isPointSelected(kPointKindEnd)) {
        forward ? routes->focusRoutePoint(kPointKindStart) : routes->focusRouteItem(steps->item(n - 1));
        return;
    }
    // Reached only when neither end point is selected. Without a selected step, both directions
    // begin at the start point.
    RouteResultItem* selected = selectedStep();
    if (!selected) {
        routes->focusRoutePoint(kPointKindStart);
        return;
    }
    int32_t at = -1;
    for (int32_t i = 0; i < n && at < 0; ++i) {
        // Matches by isEqual, not by pointer as the search results do; the first equal step
        // counts.
        at = steps->item(i)->isEqual(selected) ? i : -1;
    }
    if (at < 0) {
        return;
    }
    // No modulo here, because the end points lie between the last step and the first. With 3
    // steps, forward from index 2 gives 3 and goes to the end point; back from 0 gives -1 and goes
    // to the start point.
    int32_t to = forward ? at + 1 : at - 1;
    if (to >= n) {
        routes->focusRoutePoint(kPointKindEnd);
    } else if (to < 0) {
        routes->focusRoutePoint(kPointKindStart);
    } else {
        routes->focusRouteItem(steps->item(to));
    }
}
