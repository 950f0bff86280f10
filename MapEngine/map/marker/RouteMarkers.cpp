/*
 * Draws the route's markers and passes their selection, taps and drags on to the map, the route
 * group and the route services. Selecting a marker creates a source that keeps it alive; the info
 * window takes its text from that source and reports taps and closing to it. Start and end markers
 * look up their model by kind at each use, so they also work while no route service is there. Step
 * markers own their item and build their label in setNeedsLayout, which has to run before draw has
 * a text to show.
 */
#include "map/marker/RouteMarkers.h"

#include <algorithm>

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/MathUtils.h"
#include "foundation/engine/MapEngine.h"
#include "map/anim/AnimationPresets.h"
#include "map/box/MapViewItem.h"
#include "map/drawable/Drawables.h"
#include "map/graphics/Graphics2D.h"
#include "map/infowindow/LabelText.h"
#include "map/marker/MarkerRoles.h"
#include "map/overlay/OverlayList.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/view/MapViewManager.h"

namespace {

// The origin moves to the rounded screen position before the animation is applied, so a scale
// works about the marker's own point. The early return stands before save, which keeps save and
// restore paired.
void drawItemAt(MapViewEntry* entry, Graphics2D* graphics, MapViewItem* image, bool tilted) {
    if (!graphics || !entry->isDisplayed() || !image) {
        return;
    }
    Coordinate p = entry->getScreenPosition();
    graphics->save();
    graphics->translate(FloatPair(roundHalfAwayFloat(p.x), roundHalfAwayFloat(p.y)));
    if (tilted) {
        animationRenderer()->applyTilted(entry->animationTransforms());
    } else {
        animationRenderer()->apply(entry->animationTransforms());
    }
    image->draw(graphics, FloatPair(0, 0));
    graphics->restore();
}

void startScale(MapViewEntry* entry, double from, double to) {
    SpringAnimation* spring = createScaleSpringFromTo(from, to);
    entry->setAnimation(spring);
    // Gives up the reference that came with the creation; from here on the spring lives by what
    // the entry holds.
    spring->release();
}

} // namespace

// ---- the route marker base -----------------------------------------------------------------------------

RouteOverlayGroup* RouteMarker::group() const {
    // Null without a parent or with a parent of another kind, so callers have to test it.
    return dynamic_cast<RouteOverlayGroup*>(getParent());
}

void RouteMarker::onSelected() {
    MapMarker::onSelected();
    RouteOverlayGroup* routeGroup = group();
    if (!routeGroup) {
        return;
    }
    alignAnchor();
    RouteMarkerInfoWindowSource* source = RouteMarkerInfoWindowSource::create(routeGroup, this);
    MapCommandFacade::instance()->showInfoWindowFor(source, true);
    source->release();
    // Set last: a source's onClosed clears the group's selected marker, so if showing the new
    // window closes an earlier one, that must not wipe out this selection.
    routeGroup->setSelectedMarker(this);
}

void RouteMarker::onDeselected() {
    MapMarker::onDeselected();
    if (RouteOverlayGroup* routeGroup = group()) {
        routeGroup->setSelectedMarker(nullptr);
    }
    // Runs for a marker outside a route group too; only the group's selection depends on the
    // group.
    MapCommandFacade::instance()->hideInfoWindows();
}

// ---- its info-window source ----------------------------------------------------------------------------

RouteMarkerInfoWindowSource* RouteMarkerInfoWindowSource::create(RouteOverlayGroup* group,
                                                                 RouteMarker* marker) {
    return new RouteMarkerInfoWindowSource(group, marker);
}

RouteMarkerInfoWindowSource::RouteMarkerInfoWindowSource(RouteOverlayGroup* group, RouteMarker* marker)
    : _group(group), _marker(marker) {
    if (_marker) {
        _marker->retain();
    }
}

RouteMarkerInfoWindowSource::~RouteMarkerInfoWindowSource() {
    releaseAndClear(_marker);
}

int32_t RouteMarkerInfoWindowSource::onClosed(InfoWindow* /*window*/) {
    if (_group) {
        _group->setSelectedMarker(nullptr);
    }
    return kInfoWindowHandled;
}

int32_t RouteMarkerInfoWindowSource::onEvent(InfoWindow* /*window*/, int32_t event) {
    // Every path returns the handled value, also when the event is no tap or there is no engine to
    // show the detail.
    if (event != kInfoWindowEventTap || !_marker) {
        return kInfoWindowHandled;
    }
    MapEnginePlatformAbstraction* engine = MapEngine::getInstance()->get();
    if (!engine) {
        return kInfoWindowHandled;
    }
    // Draggable markers are the start and end points, which have no step item and are reported by
    // their kind; the others are reported by their item.
    if (_marker->isDraggable()) {
        if (RouteSelectionPointMarker* point = dynamic_cast<RouteSelectionPointMarker*>(_marker)) {
            engine->showRoutePointDetail(point->kind());
        }
    } else if (RouteResultItem* item = _marker->item()) {
        engine->showRouteStepDetail(item);
    }
    return kInfoWindowHandled;
}

BasicString* RouteMarkerInfoWindowSource::content() {
    BasicString* text = nullptr;
    // The cast of a null marker gives null, so only the second branch has to test the marker
    // itself.
    if (RouteSelectionPointMarker* point = dynamic_cast<RouteSelectionPointMarker*>(_marker)) {
        RoutePointModel* model = point->pointModel();
        text = model ? model->title() : nullptr;
    } else if (RouteResultItem* item = _marker ? _marker->item() : nullptr) {
        text = item->title();
    }
    // A missing model, item or title ends in an empty string instead of null.
    return text ? text : BasicString::create(L"");
}

// ---- start and end markers -----------------------------------------------------------------------------

RouteSelectionPointMarker* RouteSelectionPointMarker::create() {
    RouteSelectionPointMarker* marker = new RouteSelectionPointMarker();
    autorelease(marker);
    return marker;
}

RoutePointModel* RouteSelectionPointMarker::pointModel() const {
    RoutePointEditor* editor = markerServices.routePoints.get();
    return editor ? editor->pointModel(_kind) : nullptr;
}

void RouteSelectionPointMarker::updateFromModel() {
    if (RoutePointModel* model = pointModel()) {
        // Goes through this class's setCoordinate, so a model point that moved also closes the
        // open info window.
        setCoordinate(model->coordinate());
    }
}

MapViewItem* RouteSelectionPointMarker::currentImage() {
    return imageForState(_images, this);
}

MapViewItem* RouteSelectionPointMarker::underImage() {
    return _images.get(kEntryImageShadow);
}

void RouteSelectionPointMarker::draw(Graphics2D* graphics) {
    drawItemAt(this, graphics, currentImage(), false);
}

void RouteSelectionPointMarker::drawUnder(Graphics2D* graphics) {
    // The shadow shares the marker's position and animation, but the transforms are applied in
    // their tilted form.
    drawItemAt(this, graphics, underImage(), true);
}

void RouteSelectionPointMarker::hide() {
    RouteMarker::hide();
    if (RoutePointModel* model = pointModel()) {
        // A hidden point no longer counts as set in the model; the end of a drag sets it again.
        model->setSet(false);
    }
}

void RouteSelectionPointMarker::setCoordinate(const CoordPoint& point) {
    CoordPoint current = coordinate();
    // Only a real change of place or coordinate system deselects, and it does so before the move,
    // so the window does not stay open for the old place. Setting the same point again keeps the
    // selection.
    if (current.x != point.x || current.y != point.y || current.system != point.system) {
        onDeselected();
    }
    RouteMarker::setCoordinate(point);
}

void RouteSelectionPointMarker::setSelected(bool selected) {
    if (!isSelectable()) {
        return;
    }
    RouteMarker::setSelected(selected);
    if (selected) {
        startScale(this, 0.7, 1.0);
    } else {
        setAnimation(nullptr);
    }
}

void RouteSelectionPointMarker::onSelected() {
    RoutePointModel* model = pointModel();
    // A point that stands for the handset's own position opens no window. Without a model the
    // marker is selected as usual, and its window text is empty.
    if (!model || !model->isCurrentLocation()) {
        RouteMarker::onSelected();
    }
}

int32_t RouteSelectionPointMarker::onTap() {
    onSelected();
    return 1;
}

int32_t RouteSelectionPointMarker::onLongPress() {
    // The window is closed first, then the overlays of the shown route and the point's name go,
    // since both belong to the place the marker is about to leave.
    onDeselected();
    RoutePointEditor* editor = markerServices.routePoints.get();
    if (editor) {
        if (RouteOverlayGroup* routeGroup = editor->routeOverlayGroup()) {
            routeGroup->clearOverlays();
        }
        editor->clearPointTitle(_kind);
    }
    return 1;
}

int32_t RouteSelectionPointMarker::onDragEnd() {
    commitDrag();
    if (RoutePointModel* model = pointModel()) {
        // The point has to be set before startIfBothSet looks: with the start already set and the
        // end just dropped, the search begins here.
        model->setSet(true);
    }
    if (RoutePointEditor* editor = markerServices.routePoints.get()) {
        editor->startIfBothSet();
    }
    return 1;
}

// ---- step markers --------------------------------------------------------------------------------------

RouteResultMarker* RouteResultMarker::create() {
    RouteResultMarker* marker = new RouteResultMarker();
    autorelease(marker);
    return marker;
}

RouteResultMarker::RouteResultMarker() {
    _zOrder = 2.0f;
}

RouteResultMarker::~RouteResultMarker() {
    releaseAndClear(_item);
}

void RouteResultMarker::setItem(RouteResultItem* item) {
    setRetained(_item, item);
    // A null item leaves the marker at its last coordinate.
    if (_item) {
        setCoordinate(_item->coordinate());
    }
}

void RouteResultMarker::update() {
    // While the flag is up, a setNeedsLayout call from the base update stops after its base part,
    // so the label's text is not rebuilt with each update.
    _updating = true;
    RouteMarker::update();
    _updating = false;
}

void RouteResultMarker::setNeedsLayout() {
    if (_updating) {
        RouteMarker::setNeedsLayout();
        return;
    }
    RouteMarker::setNeedsLayout();
    BasicString* text = dynamic_cast<BasicString*>(_style.content);
    if (!text) {
        return;
    }
    // The old text goes first; if no new drawable can be made, the label stays without text and
    // the box is sized from the former content size.
    _style.setContentDrawable(nullptr);
    if (TextureTextDrawable* drawable = createLabelTextDrawable(text, _style.textAreaSize, _style.color,
                                                                _style.fontName, _style.fontSize)) {
        FloatPair extent = drawable->textExtent();
        // Text of 80 x 14 in an area of 60 x 20 counts as 60 x 14; with a margin of 4 the box
        // becomes 68 x 22 before the size limits apply.
        _style.contentSize = FloatPair(std::min(extent.first, _style.textAreaSize.first),
                                       std::min(extent.second, _style.textAreaSize.second));
        _style.setContentDrawable(drawable);
        drawable->release();
    }
    if (_style.background) {
        float m = static_cast<float>(_style.margin);
        _style.background->setSize(_sizeLimits.clamp(
            FloatPair(_style.contentSize.first + 2 * m, _style.contentSize.second + 2 * m)));
    }
}

void RouteResultMarker::draw(Graphics2D* graphics) {
    MapViewItem* background = _style.background;
    // The background is required: without it the text is not drawn either.
    if (!graphics || !isDisplayed() || !background) {
        return;
    }
    Coordinate p = getScreenPosition();
    graphics->save();
    graphics->translate(FloatPair(roundHalfAwayFloat(p.x), roundHalfAwayFloat(p.y)));
    animationRenderer()->apply(animationTransforms());
    graphics->setAlpha(static_cast<float>(alpha()));
    background->draw(graphics, FloatPair(0, 0));
    if (TextureTextDrawable* text = dynamic_cast<TextureTextDrawable*>(_style.contentDrawable)) {
        FloatPair box = background->size();
        // Centres the text box on the marker's point: a width of 68 runs from -34 to 34.
        text->drawText(graphics, Rect(-box.first * 0.5f, 0, box.first, box.second));
    }
    // Puts the opacity back to full, so that the marker's own does not reach what is drawn next.
    graphics->setAlpha(1.0f);
    graphics->restore();
}

void RouteResultMarker::setHighlighted(bool highlighted) {
    RouteMarker::setHighlighted(highlighted);
    if (highlighted) {
        // Grows the marker to 1.2 times its size; the end of the highlight drops the animation.
        startScale(this, 1.0, 1.2);
    } else {
        setAnimation(nullptr);
    }
}

int32_t RouteResultMarker::onTap() {
    if (_item) {
        onSelected();
    }
    return 1;
}

void RouteResultMarker::hide() {
    // Without its item a hidden marker ignores taps and findOverlayFor passes over it.
    setItem(nullptr);
    RouteMarker::hide();
}

MapOverlay* findOverlayFor(RouteOverlayGroup* group, RouteResultItem* item) {
    OverlayList* list = group && item ? group->overlays() : nullptr;
    if (!list) {
        return nullptr;
    }
    for (int32_t i = 0; i < list->count(); ++i) {
        RouteMarker* marker = dynamic_cast<RouteMarker*>(list->at(i));
        // Start and end markers have no item and are skipped. The searched item's own isEqual
        // decides, which by default accepts only the same object.
        if (marker && marker->item() && item->isEqual(marker->item())) {
            return marker;
        }
    }
    return nullptr;
}
