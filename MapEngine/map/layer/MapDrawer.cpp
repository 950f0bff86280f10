#include "map/layer/MapDrawer.h"

#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiModel.h"
#include "map/camera/ViewConfiguration.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/graphics/BackgroundGrid.h"
#include "map/graphics/Graphics2D.h"
#include "map/graphics/GraphicsContext.h"
#include "map/graphics/MapGraphicsRendererOpenGles2.h"
#include "map/layer/MapAnimationRenderer.h"
#include "map/layer/TileLayer.h"

MapDrawer* MapDrawer::instance() {
    static MapDrawer* shared = new MapDrawer();
    return shared;
}

MapDrawer::MapDrawer() : _gridState(new uint8_t(0)), _tileLayer(new TileLayer()) {
    // The context's one reference is the current-context holder's.
    setCurrentGraphicsContext(GraphicsContextOpenGles2::create());
    setRetained(_renderer, MapGraphicsRendererOpenGles2::create());
    setRetained(_graphics, Graphics2D::create());
}

MapDrawer::~MapDrawer() {
    delete _tileLayer;
    delete _gridState;
    releaseAndClear(_renderer);
    releaseAndClear(_graphics);
}

void MapDrawer::initGlState() {
    _renderer->initGlState();
}

void MapDrawer::clearScreen() {
    _renderer->clear(_graphics);
}

void MapDrawer::onViewSizeChanged(float width, float height) {
    _renderer->onViewSizeChanged(FloatPair(width, height));
    MapViewEntryManager::instance()->layoutAll();
    MapCamera::instance()->constrainTarget();
}

void MapDrawer::drawFrame() {
    _renderer->clear(_graphics);
    _renderer->beginFrame(_graphics);
    _graphics->save();
    // The grid only shows where tiles are missing; during pinches and zooms it would only flicker. Where
    // opaque tiles cover the whole view it would not show at all, and its lines are dear to rasterize.
    ViewConfiguration* view = ViewConfiguration::instance();
    if (!MapViewUiModel::instance()->isGestureState(kGesturePinching) &&
        !MapCamera::instance()->isZooming() && !_tileLayer->coversView(view->width(), view->height())) {
        _grid.draw(_graphics);
    }
    _graphics->restore();
    _tileLayer->draw(_graphics);
    _graphics->save();
    MapViewEntryManager::instance()->draw(_graphics);
    _graphics->restore();
    _renderer->endFrame(_graphics);
}

AnimationRenderer* MapDrawer::createAnimationRenderer() {
    return new MapAnimationRenderer();
}
