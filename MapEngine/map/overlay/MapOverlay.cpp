#include "map/overlay/MapOverlay.h"

#include <cmath>

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/MathUtils.h"
#include "map/box/ImageBox.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConversions.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "map/graphics/Graphics2D.h"

MapOverlay::MapOverlay()
    : _mover(new MapViewEntryMoveAnimation()), _anchor(kUndefinedCoordValue, kUndefinedCoordValue, 0) {
    _zOrder = 1.0f;
}

MapOverlay::~MapOverlay() {
    releaseAndClear(_mover);
}

CoordPoint MapOverlay::coordinate() const {
    return _mover->currentCoordinate();
}

void MapOverlay::setCoordinate(const CoordPoint& point) {
    _mover->setCoordinate(point);
    _positionDirty = 1;
}

void MapOverlay::setAnchor(const Coordinate& anchor) {
    _anchor = anchor;
    _positionDirty = 1;
}

void MapOverlay::moveToAnimated(const CoordPoint& point) {
    _mover->moveTo(this, point);
    _positionDirty = 1;
}

CoordPoint MapOverlay::dragOffsetOnMap() const {
    MapViewpoint* view = MapCamera::instance()->displayed();
    float scale = view ? view->getScale() : 0;
    if (!(scale > 0)) {
        return CoordPoint(0, 0, kCoordSystemWcong);
    }
    return pixelsToMapUnits(_dragOffset, scale);
}

CoordPoint MapOverlay::displayCoordinate() const {
    CoordPoint c = coordinate();
    CoordPoint d = dragOffsetOnMap();
    return CoordPoint(c.x + d.x, c.y + d.y, kCoordSystemWcong);
}

Coordinate MapOverlay::computeScreenPosition() const {
    Coordinate s = mapToScreen(displayCoordinate(), MapCamera::instance()->displayed());
    return Coordinate(roundHalfAwayFloat(s.x + _anchor.x), roundHalfAwayFloat(s.y + _anchor.y),
                      kCoordSystemCong);
}

Coordinate MapOverlay::getScreenPosition() const {
    if (_positionDirty) {
        _screenPosition = computeScreenPosition();
        _positionDirty = 0;
    }
    return _screenPosition;
}

void MapOverlay::update() {
    _positionDirty = 1;
    MapViewEntry::update();
    _mover->update(this);
}

void MapOverlay::setNeedsLayout() {
    _positionDirty = 1;
    MapViewEntry::setNeedsLayout();
}

BasicString* MapOverlay::describe() const {
    const wchar_t* name = _name && !_name->isNull() ? _name->c_str() : L"(null)";
    Coordinate p = getScreenPosition();
    return BasicString::format(L"className='%s', id=%d, name='%s', x=%f, y=%f", getRuntimeInfo()->name(), _id,
                               name, static_cast<double>(p.x), static_cast<double>(p.y));
}

void MapOverlay::commitDrag() {
    setCoordinate(displayCoordinate());
    resetDragOffset();
    _positionDirty = 1;
}

// ---- markers -------------------------------------------------------------------------------------------

namespace {
FloatPair pairOf(const Coordinate& c) {
    return FloatPair(c.x, c.y);
}
} // namespace

void MapMarker::alignAnchor() {
    // Boxes draw their own anchor point (an image's pin point, a bubble's lower edge) on the position they
    // are given, so the drawing stands on the coordinate without a further shift.
    if (content()) {
        setAnchor(Coordinate(0, 0, 0));
    }
}

Rect MapMarker::getFrame() {
    MapViewItem* item = content();
    return item ? item->computeBoundsOnMap(pairOf(getScreenPosition())) : Rect::emptyRect();
}

HitScore MapMarker::hitScore(const Coordinate& point) {
    MapViewItem* item = content();
    if (!item) {
        return HitScore();
    }
    return item->hitScore(pairOf(getScreenPosition()), pairOf(point), _hitMargin);
}

MapViewItem* imageForState(const EntryStateImages<MapViewItem>& images, const MapViewEntry* entry) {
    MapViewItem* chosen = nullptr;
    if ((entry->isSelectable() && entry->isSelected()) || entry->isHighlighted()) {
        chosen = images.get(kEntryImageSelected);
    } else if (entry->getAnimation()) {
        chosen = images.get(kEntryImageAnimating);
    } else {
        chosen = images.get(kEntryImageNormal);
    }
    return chosen ? chosen : images.get(kEntryImageNormal);
}

ImageMarker* ImageMarker::create() {
    ImageMarker* marker = new ImageMarker();
    autorelease(marker);
    return marker;
}

MapViewItem* ImageMarker::currentImage() {
    return imageForState(_images, this);
}

MapViewItem* ImageMarker::underImage() {
    return _images.get(kEntryImageShadow);
}

MapViewItem* ImageMarker::content() {
    return _images.get(kEntryImageNormal);
}

void ImageMarker::drawImage(Graphics2D* graphics, MapViewItem* image, bool tilted) {
    if (!graphics || !isDisplayed() || !image) {
        return;
    }
    Coordinate p = getScreenPosition();
    FloatPair at(roundHalfAwayFloat(p.x), roundHalfAwayFloat(p.y));
    graphics->save();
    graphics->translate(at);
    if (tilted) {
        animationRenderer()->applyTilted(animationTransforms());
    } else {
        animationRenderer()->apply(animationTransforms());
    }
    image->draw(graphics, FloatPair(0, 0));
    graphics->restore();
}

void ImageMarker::draw(Graphics2D* graphics) {
    drawImage(graphics, currentImage(), false);
}

void ImageMarker::drawUnder(Graphics2D* graphics) {
    drawImage(graphics, underImage(), true);
}

PinMarker* PinMarker::create() {
    PinMarker* marker = new PinMarker();
    autorelease(marker);
    return marker;
}

Rect PinMarker::getFrame() {
    MapViewItem* item = _images.get(kEntryImageNormal);
    return item ? item->computeBoundsOnMap(pairOf(getScreenPosition())) : Rect::emptyRect();
}
