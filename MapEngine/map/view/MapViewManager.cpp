#include "map/view/MapViewManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/Log.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/engine/EngineSeams.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/camera/MapViewUiModel.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/camera/ZoomMath.h"
#include "map/entry/MapViewEntry.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/entry/RetainedWalk.h"
#include "map/view/MapViewRedrawFlags.h"

MapViewManager* MapViewManager::getInstance() {
    static MapViewManager* shared = new MapViewManager();
    return shared;
}

MapViewManager::MapViewManager()
    : _redrawFlags(MapViewRedrawFlags::instance()), _viewConfiguration(ViewConfiguration::instance()),
      _uiModel(MapViewUiModel::instance()), _displayed(MapCamera::instance()->displayed()),
      _camera(MapCamera::instance()), _entryManager(MapViewEntryManager::instance()) {}

MapViewManager::~MapViewManager() {
    for (MapViewManagerListener* l : _listeners) {
        l->release();
    }
    _listeners.clear();
    releaseAndClear(_previousViewpoint);
    releaseAndClear(_touchDownViewpoint);
}

void MapViewManager::resetForTest() {
    for (MapViewManagerListener* l : _listeners) {
        l->release();
    }
    _listeners.clear();
    releaseAndClear(_previousViewpoint);
    releaseAndClear(_touchDownViewpoint);
    _lastTileRange = TileRange();
    _pendingEntry = nullptr;
    _initialized = 0;
}

template <class Fn> void MapViewManager::forEachListener(Fn fn) {
    forEachRetained(_listeners, fn);
}

// ---- size and start-up ---------------------------------------------------------------------------------

void MapViewManager::applyViewSize(float width, float height) {
    float w = std::ceil(width), h = std::ceil(height);
    _viewConfiguration->setSize(w, h);
    if (MapFrameDrawer* drawer = mapViewParts.frameDrawer.get()) {
        drawer->onViewSizeChanged(w, h);
    } else {
        // Without a drawer the rest of a size change still holds: entries laid out, target kept in bounds.
        _entryManager->layoutAll();
        _camera->constrainTarget();
    }
}

void MapViewManager::init(float width, float height) {
    logDebug(L"MapViewManager::init: wh=%f,%f", width, height);
    // The GL state first: the renderer's projection needs the shader program that initGlState makes, so
    // the size handed over before it would be lost (and logged as a missing program).
    if (MapFrameDrawer* drawer = mapViewParts.frameDrawer.get()) {
        drawer->initGlState();
    }
    applyViewSize(width, height);
    if (MapFrameDrawer* drawer = mapViewParts.frameDrawer.get()) {
        drawer->clearScreen();
        if (AnimationRenderer* renderer = drawer->createAnimationRenderer()) {
            setAnimationRenderer(renderer);
            renderer->release();
        }
    }
    _initialized = 1;
}

void MapViewManager::resizeView(float width, float height) {
    logDebug(L"MapViewManager::resizeView: wh=%f,%f", width, height);
    applyViewSize(width, height);
}

void MapViewManager::startTileRefresh() {
    releaseAndClear(_previousViewpoint);
    _previousViewpoint = MapViewpoint::copy(_displayed);
    refreshTiles();
}

void MapViewManager::addFrameListener(MapViewManagerListener* listener) {
    if (!listener) {
        return;
    }
    listener->retain();
    _listeners.push_back(listener);
}

void MapViewManager::removeFrameListener(MapViewManagerListener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) {
        return;
    }
    _listeners.erase(it);
    listener->release();
}

// ---- touches -------------------------------------------------------------------------------------------

void MapViewManager::abandonGesture() {
    if (_uiModel->isGestureState(kGestureIdle) && !_entryManager->hasTouchedEntry()) {
        return;
    }
    _entryManager->cancelTouch();
    _uiModel->clearTap();
    _uiModel->reset();
}

void MapViewManager::touchBegan(MapViewUiEvent* event) {
    if (_redrawFlags->isBusy()) {
        return;
    }
    _uiModel->recordTouchDown(event);
    _uiModel->recordMove(event);
    _uiModel->setTouchCount(event->touchCount());
    _uiModel->setFlingVelocity(0, 0);
    _uiModel->setLongPressFired(false);
    _uiModel->setGestureState(kGestureTouchDown);
    if (event->touchCount() == 1) {
        _uiModel->setTouchPosition(event->getPosition());
    }
    releaseAndClear(_touchDownViewpoint);
    _touchDownViewpoint = MapViewpoint::copy(_displayed);
    if (event->touchCount() == 1) {
        _entryManager->touchBegan(_uiModel->getTouchPositionInView(), _displayed);
    }
    _camera->setFlingVelocity(0, 0);
}

void MapViewManager::touchMoved(MapViewUiEvent* event) {
    if (_redrawFlags->isBusy()) {
        return;
    }
    int32_t n = event->touchCount();
    _uiModel->setTouchCount(std::max(_uiModel->touchCount(), n));
    Coordinate d = event->delta();
    if (n == 1) {
        _uiModel->setTouchPosition(event->getPosition());
        _entryManager->touchMoved(_uiModel->getTouchPositionInView(), negateY(d), _displayed);
    }
    if (_entryManager->isCaptured()) {
        return;
    }
    if (_uiModel->touchCount() == 1 && n == 1) {
        Coordinate v(d.x, -d.y, kCoordSystemCong);
        CoordPoint units = pixelsToMapUnits(v, _displayed->getScale());
        MapViewpoint* target = _camera->target();
        CoordPoint centre = target->getCenter();
        target->setCenter(CoordPoint(static_cast<double>(centre.x) - units.x,
                                     static_cast<double>(centre.y) - units.y, kCoordSystemWcong));
        _camera->markChanged(kCameraModeDirect);
        refreshTilesIfRangeChanged();
        forEachListener([&v](MapViewManagerListener* l) { l->onMapMoved(v); });
        postNotification(kNotificationMapMoved);

        double dt = _uiModel->timeSinceLastMove(event);
        if (dt > 0 && std::fabs(d.x) < kFlingSampleMaxPixels && std::fabs(d.y) < kFlingSampleMaxPixels) {
            _uiModel->setFlingVelocity(static_cast<float>(-units.x / dt), static_cast<float>(-units.y / dt));
        }
        _redrawFlags->requestRedrawAndRefresh();
        _uiModel->setGestureState(kGestureDragging);
    } else if (_uiModel->touchCount() == 2 && n == 2) {
        _uiModel->clearTouchPosition();
        MapViewpoint* target = _camera->target();
        target->setScale(
            static_cast<float>(target->getScale() * (1 + kPinchZoomPerUnit * event->pinchDelta())));
        _camera->markChanged(kCameraModeDirect);
        _redrawFlags->requestRedrawAndRefresh();
        _uiModel->setGestureState(kGesturePinching);
    }
    _uiModel->recordMove(event);
}

void MapViewManager::touchEnded(MapViewUiEvent* event) {
    if (_redrawFlags->isBusy()) {
        abandonGesture();
        return;
    }
    double held = _uiModel->touchDuration(event);
    _uiModel->setTouchPosition(event->getPosition());
    Coordinate position = event->getPosition();
    double moved = distanceBetween(position, _uiModel->getDownPosition());
    bool handled = _entryManager->touchEnded(_uiModel->getTouchPositionInView(), _displayed);

    bool recordedTap = false;
    if (_uiModel->timeSinceLastMove(event) > 0 && _uiModel->touchCount() == 1) {
        if (moved >= kTapMaxTravel) {
            float vx = _uiModel->flingVelocityX(), vy = _uiModel->flingVelocityY();
            if (vx != 0 || vy != 0) {
                _camera->setFlingVelocity(vx, vy);
                prepareRefreshTiles();
            }
        } else if (held < kTapMaxSeconds) {
            double sinceTap = _uiModel->timeSinceLastTap(event);
            if (sinceTap > 0 && sinceTap < kDoubleTapMaxSeconds &&
                distanceBetween(position, _uiModel->getLastTapPosition()) < kDoubleTapMaxDistance) {
                doubleTap(event);
            } else if (!handled) {
                forEachListener([event](MapViewManagerListener* l) { l->onTap(event); });
                _uiModel->recordTap(event);
                recordedTap = true;
            }
        }
    }
    if (!recordedTap) {
        _uiModel->clearTap();
    }
    if (_touchDownViewpoint && _camera->target()->getLevel() != _touchDownViewpoint->getLevel()) {
        rememberPreviousViewpoint(_touchDownViewpoint);
    }
    _uiModel->reset();
}

void MapViewManager::doubleTap(MapViewUiEvent* event) {
    MapViewpoint* target = _camera->target();
    target->setScale(snapToLevel(target->getScale(), 1.0));
    target->setCenter(screenToMap(event->getPosition(), _displayed));
    _camera->markChanged(kCameraModeAnimated);
    prepareRefreshTiles();
    _redrawFlags->requestRedrawAndRefresh();
    forEachListener([event](MapViewManagerListener* l) { l->onDoubleTap(event); });
}

void MapViewManager::longPress() {
    if (_entryManager->hasTouchedEntry()) {
        _entryManager->longPress(_uiModel->getTouchPositionInView(), _displayed);
        return;
    }
    forEachListener([](MapViewManagerListener* l) { l->onLongPress(); });
    postNotification(kNotificationMapLongPress);
}

// ---- frames --------------------------------------------------------------------------------------------

bool MapViewManager::onBeforeDraw() {
    if (!_initialized) {
        return false;
    }
    forEachListener([](MapViewManagerListener* l) { l->onBeforeFrame(); });
    if (_redrawFlags->isBusy()) {
        // Touches are dropped while busy, so the end of a gesture in progress would never arrive.
        abandonGesture();
        return false;
    }
    bool changed = _camera->step(_displayed);
    if (_uiModel->isGestureState(kGestureIdle)) {
        if (!changed) {
            if (MapViewEntry* entry = _pendingEntry) {
                _pendingEntry = nullptr;
                if (MapEntryScroller* scroller = mapViewParts.entryScroller.get()) {
                    scroller->scrollRectIntoView(entry->frame());
                }
            }
        }
        // A requested refresh is made at once for the target, also while the camera still glides there
        // (a search's fit to its results): the new view's tiles are asked for without waiting for the rest.
        bool refresh = _redrawFlags->isRedrawRequested();
        _redrawFlags->clear();
        if (refresh) {
            refreshTiles();
        } else if (changed) {
            refreshTilesIfRangeChanged();
        }
    }
    if (!_uiModel->longPressFired() && _uiModel->timeSinceTouchDown() > kLongPressSeconds &&
        _uiModel->hasTouchPosition() &&
        distanceBetween(_uiModel->getTouchPosition(), _uiModel->getDownPosition()) < kLongPressMaxTravel) {
        _uiModel->setLongPressFired(true);
        longPress();
    }
    _entryManager->step();
    if (MapTileRefresher* tiles = mapViewParts.tileRefresher.get()) {
        tiles->tileLayerBeforeDraw();
    }
    return true;
}

bool MapViewManager::draw() {
    if (!_initialized || _redrawFlags->isBusy()) {
        return false;
    }
    if (MapFrameDrawer* drawer = mapViewParts.frameDrawer.get()) {
        drawer->drawFrame();
    }
    forEachListener([](MapViewManagerListener* l) { l->onFrameDrawn(); });
    return true;
}

bool MapViewManager::drawForReading() {
    MapFrameDrawer* drawer = mapViewParts.frameDrawer.get();
    if (!_initialized || !drawer) {
        return false;
    }
    drawer->drawFrame();
    return true;
}

// ---- commands and tiles --------------------------------------------------------------------------------

void MapViewManager::setCenter(const CoordPoint& point) {
    _camera->target()->setCenter(point);
    _camera->markChanged(kCameraModeAnimated);
    refreshTiles();
}

void MapViewManager::setCenterAndLevel(const CoordPoint& point, double level) {
    _camera->target()->setCenter(point);
    _camera->setLevel(level);
    _camera->markChanged(kCameraModeAnimated);
    refreshTiles();
}

CoordPoint MapViewManager::touchPointOnMap() const {
    return screenToMap(_uiModel->getTouchPosition(), _displayed);
}

void MapViewManager::refreshTiles() {
    logDebug(L"refreshTiles...");
    if (MapTileRefresher* tiles = mapViewParts.tileRefresher.get()) {
        tiles->updateTiles(_camera->target(), _previousViewpoint, false);
    }
}

void MapViewManager::prepareRefreshTiles() {
    logDebug(L"prepareRefreshTiles...");
    if (MapTileRefresher* tiles = mapViewParts.tileRefresher.get()) {
        tiles->updateTiles(_camera->target(), _previousViewpoint, true);
    }
}

void MapViewManager::refreshTilesIfRangeChanged() {
    MapTileRefresher* tiles = mapViewParts.tileRefresher.get();
    if (!tiles) {
        return;
    }
    TileRange range = tiles->computeVisibleTileRange(_displayed);
    if (range.equals(_lastTileRange)) {
        return;
    }
    tiles->refreshWithCommand(_displayed, _previousViewpoint);
    _lastTileRange = range;
}

void MapViewManager::rememberPreviousViewpoint(const MapViewpoint* viewpoint) {
    if (!viewpoint || viewpoint == _previousViewpoint) {
        return;
    }
    releaseAndClear(_previousViewpoint);
    _previousViewpoint = MapViewpoint::copy(viewpoint);
}

CoordBounds MapViewManager::boundsOf(const MapViewpoint* viewpoint) const {
    Coordinate low(0, 0, kCoordSystemCong);
    Coordinate high(_viewConfiguration->width(), _viewConfiguration->height(), kCoordSystemCong);
    return CoordBounds(viewPointToMap(low, viewpoint), viewPointToMap(high, viewpoint));
}

CoordBounds MapViewManager::displayedViewBounds() const {
    return boundsOf(_displayed);
}

CoordBounds MapViewManager::targetViewBounds() const {
    return boundsOf(_camera->target());
}

// ---- MapCommandFacade ----------------------------------------------------------------------------------

MapCommandFacade* MapCommandFacade::instance() {
    static MapCommandFacade* shared = new MapCommandFacade();
    return shared;
}

void MapCommandFacade::moveToAtLevel(const CoordPoint& point, double level) {
    MapViewManager::getInstance()->setCenterAndLevel(point, level);
}

void MapCommandFacade::moveTo(const CoordPoint& point) {
    MapViewManager::getInstance()->setCenter(point);
}

void MapCommandFacade::focusOn(const CoordPoint& point) {
    if (fractionalLevelForScale(MapCamera::instance()->displayed()->getScale()) >= 2.0f) {
        moveToAtLevel(point, 2);
    } else {
        moveTo(point);
    }
}

void MapCommandFacade::clearTiles() {
    if (MapTileRefresher* tiles = mapViewParts.tileRefresher.get()) {
        tiles->clearTiles();
    }
}

void MapCommandFacade::hideInfoWindows() {
    if (MapInfoWindowControl* windows = mapViewParts.infoWindowControl.get()) {
        windows->hideInfoWindow();
        windows->hidePanoramaInfoWindow();
    }
}

void MapCommandFacade::hideAllInfo() {
    if (MapInfoWindowControl* windows = mapViewParts.infoWindowControl.get()) {
        windows->hideLocationMarker();
    }
    hideInfoWindows();
}

void MapCommandFacade::showInfoWindowFor(BaseObject* source, bool animated) {
    hideInfoWindows();
    if (MapInfoWindowControl* windows = mapViewParts.infoWindowControl.get()) {
        windows->showInfoWindowFor(source);
    }
}

// ---- registration --------------------------------------------------------------------------------------

void registerMapViewTargets() {
    seam::drawLoopParts.frame.set(MapViewManager::getInstance());
    seam::drawLoopParts.busy.set(MapViewRedrawFlags::instance());
    seam::engineParts.entrySetup.set(MapViewEntryManager::instance());
    seam::engineParts.searchOverlays.set(SearchOverlayHolder::instance());
}
