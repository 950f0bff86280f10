#include "foundation/engine/MapViewHost.h"

#include "foundation/engine/MapEngine.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/loop/DrawLoopSeams.h"

EglViewHost::EglViewHost() {
    seam::ViewRenderContextFactory factory = seam::engineParts.renderContextFactory.get();
    _eglContext = factory ? factory() : nullptr;
}

EglViewHost::~EglViewHost() {
    releaseAndClear(_eglContext);
}

MapViewHost::MapViewHost() = default;

MapViewHost::~MapViewHost() {
    if (_eglContext) {
        _eglContext->destroyContext();
    }
}

bool MapViewHost::attach(HWND window, HDC deviceContext) {
    if (!deviceContext) {
        const seam::DeviceContextFunctions& dc = seam::engineParts.deviceContexts.get();
        if (dc.getWindowDC) {
            deviceContext = dc.getWindowDC(window);
        }
    }
    if (!_eglContext || !_eglContext->init(window, deviceContext)) {
        return false;
    }
    _eglContext->makeCurrent(true);
    return true;
}

bool MapViewHost::swapBuffers() {
    if (_eglContext) {
        _eglContext->swapBuffers();
    }
    return true;
}

void MapViewHost::makeCurrent(bool bind) {
    if (_eglContext) {
        _eglContext->makeCurrent(bind);
    }
}

void MapViewHost::destroyContext() {
    if (_eglContext) {
        _eglContext->destroyContext();
    }
}

void MapViewHost::terminate() {
    if (_eglContext) {
        _eglContext->terminate();
    }
}

void MapViewHost::initEngine(float width, float height) {
    MapEngine::init(MapEngine::getInstance(), width, height);
}

void MapViewHost::resize(float width, float height) {
    if (_eglContext) {
        _eglContext->recreateSurface();
    }
    if (seam::MapFrame* manager = seam::drawLoopParts.frame.get()) {
        manager->resizeView(width, height);
    }
}

void MapViewHost::start() {
    MapCore::startTileRefresh();
    if (seam::CoreViewTarget* views = seam::engineParts.coreViews.get()) {
        if (seam::PlacedView* copyright = views->copyrightControl()) {
            copyright->setVisible(true);
        }
        if (seam::PlacedView* debug = views->debugLayerControl()) {
            debug->setVisible(true);
        }
    }
    DrawLoop::getInstance()->registerAll();
}

void MapViewHost::loopStep() {
    DrawLoop::getInstance()->tick();
}
