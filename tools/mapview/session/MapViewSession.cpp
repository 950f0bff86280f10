#include "MapViewSession.h"

#include "EngineHost.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/core/Log.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/HttpRequestWrapper.h"
#include "foundation/net/NetConnectionWin.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/image/GdiTextRasterizer.h"
#include "map/image/WinDrawableBuilder.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "platform/gdi.h"

namespace mapview {

namespace {

class SwapListener : public MapViewManagerListener {
public:
    explicit SwapListener(MapViewHost* host) : _host(host) {}
    void onFrameDrawn() override {
        if (!_host->swapBuffers()) {
            logError(L"glSwapBuffer Error!");
        }
    }

private:
    MapViewHost* _host;
};

bool gTouching = false;
Coordinate gLastTouch;
double gLastEventTime = 0;

MapViewUiEvent* touchEvent(LPARAM lp) {
    MapViewUiEvent* event = new MapViewUiEvent(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), gLastTouch);
    // Events closer than 15 ms look like one sample to the fling; the handset nudges their stamps apart.
    if (event->getTime() - gLastEventTime < 0.015) {
        event->adjustTimestamp();
    }
    gLastEventTime = event->getTime();
    gLastTouch = event->getPosition();
    autorelease(event);
    return event;
}

} // namespace

void installEngineServices(const std::wstring& standinAuthority) {
    createGlobalAutoreleasePool();
    // The application fills the text table at start; the engine's views look their texts up there.
    LocalizedTextTable::instance()->initialize();
    TileHosts::pointAtStandin(standinAuthority);
    // The map service (the panorama layer's questions) is the stand-in's too.
    setServiceMode(kDefaultServiceMode);
    setServiceHosts(standinAuthority.c_str(), standinAuthority.c_str());
    enginehost::HostParts parts;
    parts.coreViews = &MapCoreViewFactoryWin::make;
    parts.netConnection = []() -> NetConnection* { return new NetConnectionWin(); };
    // The car route's first request is synchronous.
    parts.syncNetConnection = []() -> NetConnection* { return new HttpRequestWrapper(); };
    parts.drawableBuilder = &WinDrawableBuilder::createForPlatform;
    parts.textRasterizer = &GdiTextRasterizer::createForPlatform;
    parts.deviceContexts = {&GetDC, &GetWindowDC, &ReleaseDC};
    enginehost::plugEngineParts(parts);
}

bool attachEngine(MapViewHost& host, HWND window, float width, float height) {
    setMapViewWindow(window);
    if (!host.attach(window, nullptr)) {
        return false;
    }
    MapEnginePlatformAbstraction* engine = new MapEnginePlatformAbstractionWin();
    MapEngine::getInstance()->set(engine);
    engine->release();
    host.initEngine(width, height);
    return true;
}

void startEngine(MapViewHost& host, float width, float height) {
    SwapListener* swap = new SwapListener(&host);
    MapViewManager::getInstance()->addFrameListener(swap);
    swap->release();
    enginehost::watchFirstCompleteFrame(); // the start-up benchmark's, when it asks
    host.start();
    host.resize(width, height);
}

bool handleStylus(HWND window, UINT message, LPARAM lParam) {
    MapViewManager* manager = MapViewManager::getInstance();
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(window);
        gTouching = true;
        gLastTouch = Coordinate(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kCoordSystemCong);
        manager->touchBegan(touchEvent(lParam));
        return true;
    case WM_MOUSEMOVE:
        if (gTouching) {
            manager->touchMoved(touchEvent(lParam));
        }
        return true;
    case WM_LBUTTONUP:
        if (gTouching) {
            ReleaseCapture();
            gTouching = false;
            manager->touchEnded(touchEvent(lParam));
        }
        return true;
    }
    return false;
}

} // namespace mapview
