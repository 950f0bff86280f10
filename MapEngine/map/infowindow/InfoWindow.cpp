#include "map/infowindow/InfoWindow.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/MathUtils.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "map/box/ImageBox.h"
#include "map/box/StretchImageBox.h"
#include "map/box/UiStyle.h"
#include "map/drawable/Drawables.h"
#include "map/graphics/Graphics2D.h"
#include "map/infowindow/InfoWindowSource.h"
#include "map/infowindow/LabelText.h"
#include "map/view/MapViewManager.h"

namespace {
// Even an empty text keeps the bubble's corners apart.
constexpr float kMinimumContentSide = 8.5f;

FloatPair pairOf(const Coordinate& c) {
    return FloatPair(c.x, c.y);
}

// The rendered text's size: the measured extent, no wider or taller than the area it was wrapped in.
FloatPair renderedSize(TextureTextDrawable* drawable, const FloatPair& area) {
    FloatPair extent = drawable->textExtent();
    return FloatPair(std::min(extent.first, area.first), std::min(extent.second, area.second));
}
} // namespace

InfoWindow* InfoWindow::create() {
    InfoWindow* window = new InfoWindow();
    autorelease(window);
    return window;
}

InfoWindow::InfoWindow() {
    _style.fontSize = infoWindowSize();
    _style.color.set(1, 1, 1, 1);
}

InfoWindow::~InfoWindow() {
    releaseAndClear(_badge);
    releaseAndClear(_source);
}

void InfoWindow::setSource(BaseObject* source) {
    InfoWindowSource* typed = dynamic_cast<InfoWindowSource*>(source);
    if (typed != _source) {
        _openForSource = false;
    }
    setRetained(_source, typed);
}

void InfoWindow::setBadge(ImageBox* badge) {
    setRetained(_badge, badge);
}

void InfoWindow::hide() {
    MapMarker::hide();
    // Hiding an already closed window again must not reach a source that has moved on (its group may
    // have selected another marker meanwhile).
    if (_source && _openForSource) {
        _openForSource = false;
        // onClosed may lead to another source being set, which releases this one; keep it for the call.
        InfoWindowSource* source = _source;
        source->retain();
        source->onClosed(this);
        source->release();
    }
}

void InfoWindow::update() {
    _updating = true;
    MapMarker::update();
    _updating = false;
}

void InfoWindow::setNeedsLayout() {
    if (_updating) {
        MapMarker::setNeedsLayout();
        return;
    }
    if (_source && _source->attach(this) == kInfoWindowLaidOut) {
        return;
    }
    MapMarker::setNeedsLayout();
    _style.setContentDrawable(nullptr);
    BasicString* text = dynamic_cast<BasicString*>(_style.content);
    if (TextureTextDrawable* drawable = text
                                            ? createLabelTextDrawable(text, _style.textAreaSize, _style.color,
                                                                      _style.fontName, _style.fontSize)
                                            : nullptr) {
        _style.contentSize = renderedSize(drawable, _style.textAreaSize);
        _style.setContentDrawable(drawable);
        drawable->release();
    }
    _badgeSpace = _badge ? _badge->size().first + _badgeGap : 0;
    float w = std::max(_style.contentSize.first, kMinimumContentSide);
    float h = std::max(_style.contentSize.second, kMinimumContentSide);
    float m = static_cast<float>(_style.margin);
    if (_style.background) {
        _style.background->setSize(FloatPair(w + 2 * m + _badgeSpace, h + 2 * m));
    }
    alignAnchor();
}

int32_t InfoWindow::onTap() {
    int32_t result = MapMarker::onTap();
    if (!_source) {
        return result;
    }
    InfoWindowSource* source = _source;
    source->retain();
    source->onEvent(this, kInfoWindowEventTap);
    source->release();
    return kInfoWindowHandled;
}

void InfoWindow::askToBringIntoView() {
    // Asked as the window is shown: an animated appearance raises the visible flag only on its first step.
    if (_bringIntoView) {
        if (MapViewManager* manager = MapViewManager::getInstance()) {
            manager->setPendingEntry(this);
        }
    }
}

void InfoWindow::setVisible(bool visible) {
    MapMarker::setVisible(visible);
    if (visible) {
        _openForSource = _source != nullptr;
        askToBringIntoView();
    }
}

void InfoWindow::setVisibleAnimated(bool visible, bool animated, bool restart) {
    MapMarker::setVisibleAnimated(visible, animated, restart);
    if (visible) {
        _openForSource = _source != nullptr;
        askToBringIntoView();
    }
}

bool InfoWindow::isDisplayed() const {
    if (!MapMarker::isDisplayed()) {
        return false;
    }
    MapViewEntry* parent = getParent();
    return !parent || (parent->isDisplayed() && !parent->isSelected());
}

Rect InfoWindow::getFrame() {
    return _style.background ? _style.background->computeBoundsOnMap(pairOf(getScreenPosition()))
                             : Rect::emptyRect();
}

HitScore InfoWindow::hitScore(const Coordinate& point) {
    if (!isDisplayed()) {
        return HitScore();
    }
    return MapMarker::hitScore(point);
}

void InfoWindow::alignAnchor() {
    // The bubble draws its tail tip on the position: lifted by its own height, it stands above the
    // target's point and the target's drawing below it.
    const float height = _style.background ? _style.background->size().second : 0;
    setAnchor(Coordinate(0, height, 0));
}

void InfoWindow::draw(Graphics2D* graphics) {
    MapViewItem* background = _style.background;
    if (!graphics || !isDisplayed() || !background) {
        return;
    }
    Coordinate p = getScreenPosition();
    graphics->save();
    graphics->translate(FloatPair(roundHalfAwayFloat(p.x), roundHalfAwayFloat(p.y)));
    animationRenderer()->apply(animationTransforms());
    background->draw(graphics, FloatPair(0, 0));
    // The content goes inside the box's insets: W x H is the box less its insets.
    FloatPair box = background->size();
    float left = 0, bottom = 0, right = 0, top = 0;
    if (StretchImageBox* stretch = dynamic_cast<StretchImageBox*>(background)) {
        left = stretch->insetLeft();
        bottom = stretch->insetBottom();
        right = stretch->insetRight();
        top = stretch->insetTop();
    }
    graphics->translate(FloatPair(left, bottom));
    float W = box.first - left - right, H = box.second - bottom - top;
    float offset = static_cast<float>(_style.contentOffset);
    if (TextureTextDrawable* text = dynamic_cast<TextureTextDrawable*>(_style.contentDrawable)) {
        text->drawText(graphics, Rect(-W * 0.5f, offset, W - _badgeSpace, H));
    }
    if (_badge) {
        FloatPair b = _badge->size();
        _badge->draw(graphics, FloatPair((W - b.first - _badgeSpace - _style.margin) * 0.5f,
                                         H * 0.5f - b.second * 0.5f + offset));
    }
    graphics->restore();
}

// ---- the walker's window --------------------------------------------------------------------------------

WalkerInfoWindow* WalkerInfoWindow::create() {
    WalkerInfoWindow* window = new WalkerInfoWindow();
    autorelease(window);
    return window;
}

WalkerInfoWindow::~WalkerInfoWindow() {
    releaseAndClear(_strevioInfo);
}

int32_t WalkerInfoWindow::onTap() {
    BusyIndicatorHolder* busy = BusyIndicatorHolder::instance();
    if (busy->isShown()) {
        busy->hide(0);
    }
    busy->show(0);
    PanoramaViewerLauncher* launcher = infoWindowServices.viewerLauncher.get();
    bool launched =
        launcher && launcher->launchViewer(_strevioInfo, CoordPoint::invalid(kCoordSystemWcong), true);
    if (!launched) {
        // Searches and routes wait for the indicator to go; a refused launch must not leave it behind.
        busy->hide(0);
    }
    return kInfoWindowHandled;
}
