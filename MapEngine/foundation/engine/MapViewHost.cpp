#include "foundation/engine/MapViewHost.h"

#include "foundation/engine/MapEngine.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/loop/DrawLoopSeams.h"

using seam::EngineTargets;

EglViewHost::EglViewHost() {
    seam::EglContextFactory factory = EngineTargets::eglContextFactory();
    _eglContext = factory ? factory() : nullptr;
}

EglViewHost::~EglViewHost() {
    releaseAndClear(_eglContext);
}

MapViewHost::MapViewHost() = default;

MapViewHost::~MapViewHost() {
    if (_eglContext)
        _eglContext->destroyContext();
}

bool MapViewHost::attach(HWND window, HDC deviceContext) {
    if (!deviceContext) {
        const seam::DeviceContextFunctions& dc = EngineTargets::deviceContextFunctions();
        if (dc.getWindowDC)
            deviceContext = dc.getWindowDC(window);
    }
    if (!_eglContext || !_eglContext->init(window, deviceContext))
        return false;
    _eglContext->makeCurrent(true);
    return true;
}

bool MapViewHost::swapBuffers() {
    if (_eglContext)
        _eglContext->swapBuffers();
    return true;
}

void MapViewHost::makeCurrent(bool bind) {
    if (_eglContext)
        _eglContext->makeCurrent(bind);
}

void MapViewHost::destroyContext() {
    if (_eglContext)
        _eglContext->destroyContext();
}

void MapViewHost::terminate() {
    if (_eglContext)
        _eglContext->terminate();
}

void MapViewHost::initEngine(float width, float height) {
    MapEngine::init(MapEngine::getInstance(), width, height);
}

void MapViewHost::resize(float width, float height) {
    if (_eglContext)
        _eglContext->recreateSurface();
    if (seam::MapViewManager* manager = seam::DrawLoopTargets::mapViewManager())
        manager->resizeView(width, height);
}

void MapViewHost::start() {
    MapCore::startTileRefresh();
    if (seam::MapCoreViewHolder* views = EngineTargets::mapCoreViewHolder()) {
        if (seam::MapViewEntry* copyright = views->copyrightControl())
            copyright->setVisible(true);
        if (seam::MapViewEntry* debug = views->debugLayerControl())
            debug->setVisible(true);
    }
    DrawLoop::getInstance()->registerAll();
}

void MapViewHost::loopStep() {
    DrawLoop::getInstance()->tick();
}
