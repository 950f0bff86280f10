#include "map/control/EngineControls.h"

#include "foundation/core/AutoreleasePool.h"
#include "map/box/MapViewItem.h"
#include "map/camera/ViewConfiguration.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/graphics/Graphics2D.h"

namespace {
constexpr float kWalkerButtonSideGap = 16;
constexpr float kWalkerButtonBottomGap = 237;
constexpr float kAttributionRightGap = 6;
constexpr float kAttributionBottomGap = 4;

template <class T> T* autoreleased(T* object) {
    autorelease(object);
    return object;
}
} // namespace

WalkerButton* WalkerButton::create() {
    return autoreleased(new WalkerButton());
}

MapViewItem* WalkerButton::currentImage() {
    WalkerPlacement* walker = controlServices.walker.get();
    if (walker && walker->isWalkerInUse()) {
        if (MapViewItem* inUse = _images.get(kWalkerButtonInUseImage)) {
            return inUse;
        }
    }
    return ImageButton::currentImage();
}

Rect WalkerButton::computeFrame() {
    MapViewItem* image = currentImage();
    if (!image) {
        return Rect::emptyRect();
    }
    ViewConfiguration* view = ViewConfiguration::instance();
    FloatPair size = image->size();
    float w = size.first, h = size.second;
    float y = view->height() - h - kWalkerButtonBottomGap;
    float x =
        getAlignment() == kControlAlignLeft ? kWalkerButtonSideGap : view->width() - w - kWalkerButtonSideGap;
    return Rect(x, y, w, h);
}

int32_t WalkerButton::onTouchDown() {
    WalkerPlacement* walker = controlServices.walker.get();
    MapViewItem* image = currentImage();
    if (!walker || !image) {
        return 1;
    }
    Coordinate p = getScreenPosition();
    Coordinate at(p.x + image->size().first * 0.5f, p.y, kCoordSystemCong);
    if (MapViewEntry* placed = walker->placeWalkerAt(at)) {
        MapViewEntryManager::instance()->takeTouch(placed);
    }
    return 1;
}

WalkerControl* WalkerControl::create() {
    return autoreleased(new WalkerControl());
}

WalkerControl::~WalkerControl() {
    if (_button) {
        // The registration may outlive the control.
        _button->setParent(nullptr);
    }
    releaseAndClear(_button);
}

WalkerButton* WalkerControl::button() {
    if (!_button) {
        _button = WalkerButton::create();
        _button->retain();
        _button->setParent(this);
        MapViewEntryManager::instance()->registerEntry(_button);
    }
    return _button;
}

CopyrightControl* CopyrightControl::create() {
    return autoreleased(new CopyrightControl());
}

CopyrightControl::~CopyrightControl() {
    releaseAndClear(_image);
}

void CopyrightControl::draw(Graphics2D* graphics) {
    if (!graphics || !isDisplayed() || !_image) {
        return;
    }
    float width = ViewConfiguration::instance()->width();
    graphics->save();
    _image->draw(graphics,
                 FloatPair(width - _image->size().first - kAttributionRightGap, kAttributionBottomGap));
    graphics->restore();
}

DebugLayerControl* DebugLayerControl::create() {
    return autoreleased(new DebugLayerControl());
}
