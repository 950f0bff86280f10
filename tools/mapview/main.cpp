// A development host of the map engine: one window of the platform layer with the engine attached through
// MapViewHost, its tile hosts pointed at the stand-in. The mouse is the stylus: a drag pans, a double tap
// zooms in.
//
//     kivo-mapview [--standin HOST:PORT] [--kind map|aerial|hybrid] [--traffic] [--coverage]
//                  [--headless] [--script FILE] [--size WxH]
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/MapViewHost.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetConnectionWin.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/gl/EglContext.h"
#include "map/image/ImageRegistry.h"
#include "map/image/WinDrawableBuilder.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

// The application's frame tick: 45 frames a second.
constexpr UINT kFrameTimerId = 1010;
constexpr UINT kFramePeriodMs = 1000 / 45;

MapViewHost* gHost = nullptr;
bool gTouching = false;
Coordinate gLastTouch;
double gLastEventTime = 0;

// Swaps the EGL buffers after every drawn frame, as the map view window's listener does.
class SwapListener : public MapViewManagerListener {
public:
    void onFrameDrawn() override {
        if (gHost && !gHost->swapBuffers())
            std::fprintf(stderr, "glSwapBuffer Error!\n");
    }
};

MapViewUiEvent* touchEvent(LPARAM lp) {
    MapViewUiEvent* event = new MapViewUiEvent(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), gLastTouch);
    // Events closer than 15 ms look like one sample to the fling; the handset nudges their stamps apart.
    if (event->getTime() - gLastEventTime < 0.015)
        event->adjustTimestamp();
    gLastEventTime = event->getTime();
    gLastTouch = event->getPosition();
    autorelease(event);
    return event;
}

LRESULT mapViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MapViewManager* manager = MapViewManager::getInstance();
    switch (msg) {
    case WM_TIMER:
        // Objects made on the way go to the UI thread's global pool, which the draw loop renews.
        if (wp == kFrameTimerId && gHost)
            gHost->loopStep();
        return 0;
    case WM_LBUTTONDOWN: {
        SetCapture(hwnd);
        gTouching = true;
        gLastTouch = Coordinate(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), kCoordSystemCong);
        manager->touchBegan(touchEvent(lp));
        return 0;
    }
    case WM_MOUSEMOVE:
        if (gTouching)
            manager->touchMoved(touchEvent(lp));
        return 0;
    case WM_LBUTTONUP:
        if (gTouching) {
            ReleaseCapture();
            gTouching = false;
            manager->touchEnded(touchEvent(lp));
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_F2 || wp == VK_ESCAPE)
            PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the map covers the whole window
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

NetConnection* newNetConnection() {
    return new NetConnectionWin();
}

// This host shows the bare map: the core views (location marker, info window, panels, controls) belong to
// the application and are not made here.
class NoCoreViews : public seam::MapCoreViewFactory {
public:
    seam::MapViewEntry* createLocationMarker() override { return nullptr; }
    seam::MapViewEntry* createInfoWindow() override { return nullptr; }
    seam::MapViewEntry* createInfoPanelGroup() override { return nullptr; }
    seam::MapViewEntry* createCopyrightControl() override { return nullptr; }
    seam::MapViewEntry* createDebugLayerControl() override { return nullptr; }
};

seam::MapCoreViewFactory* newViewFactory() {
    return new NoCoreViews();
}

int usage(FILE* to, int code) {
    std::fputs(
        "usage: kivo-mapview [--standin HOST:PORT] [--kind map|aerial|hybrid] [--traffic] [--coverage]\n"
        "                    [--headless] [--script FILE] [--size WxH]\n"
        "Shows the map engine's map with tiles from the stand-in (default 127.0.0.1:8631).\n"
        "Mouse drag pans, a double click zooms in, Escape or F2 quits.\n",
        to);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv))
        return usage(stderr, 2);
    std::string standin = "127.0.0.1:8631";
    int32_t subType = kSubTypeMap;
    bool traffic = false, coverage = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--standin" && i + 1 < argc) {
            standin = argv[++i];
        } else if (a == "--kind" && i + 1 < argc) {
            std::string k = argv[++i];
            subType = k == "aerial"   ? kSubTypeAerial
                      : k == "hybrid" ? kSubTypeHybrid
                      : k == "map"    ? kSubTypeMap
                                      : 0;
            if (!subType)
                return usage(stderr, 2);
        } else if (a == "--traffic") {
            traffic = true;
        } else if (a == "--coverage") {
            coverage = true;
        } else if (a == "--help" || a == "-h") {
            return usage(stdout, 0);
        } else {
            std::fprintf(stderr, "kivo-mapview: unknown argument %s\n", a.c_str());
            return usage(stderr, 2);
        }
    }

    createGlobalAutoreleasePool();
    TileHosts::pointAtStandin(platform::fromUtf8(standin));
    MapCorePlatformAbstractionWin::Factories factories;
    factories.viewFactory = &newViewFactory;
    factories.netConnection = &newNetConnection;
    factories.drawableBuilder = &WinDrawableBuilder::createForPlatform;
    MapCorePlatformAbstractionWin::setFactories(factories);
    EglContext::registerFactory();
    seam::EngineTargets::setDeviceContextFunctions({&GetDC, &GetWindowDC, &ReleaseDC});
    registerMapViewTargets();
    registerMapLayerTargets();
    ImageAnchorRegistry::install();

    WNDCLASSW wc{};
    wc.lpfnWndProc = mapViewProc;
    wc.lpszClassName = L"KIVO_MAPVIEW";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExW(0, L"KIVO_MAPVIEW", L"Kivo map view", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                                  nullptr, nullptr, nullptr, nullptr);
    setMapViewWindow(window);

    MapViewHost host;
    gHost = &host;
    if (!host.attach(window, nullptr)) {
        std::fprintf(stderr, "kivo-mapview: no EGL context for the window\n");
        return 1;
    }
    MapEnginePlatformAbstraction* engine = new MapEnginePlatformAbstractionWin();
    MapEngine::getInstance()->set(engine);
    engine->release();
    host.initEngine(static_cast<float>(w), static_cast<float>(h));
    LayerRegistry* layers = LayerRegistry::instance();
    layers->setBaseSubType(subType);
    layers->setLayerEnabled(kMapTypeTraffic, traffic);
    layers->setLayerEnabled(kMapTypePanorama, coverage);
    SwapListener* swap = new SwapListener();
    MapViewManager::getInstance()->addFrameListener(swap);
    swap->release();
    host.start();
    host.resize(static_cast<float>(w), static_cast<float>(h));
    SetTimer(window, kFrameTimerId, kFramePeriodMs, nullptr);

    int code = platform::runMessageLoop();
    KillTimer(window, kFrameTimerId);
    LayerRegistry::instance()->stop();
    gHost = nullptr;
    host.destroyContext();
    host.terminate();
    platform::shutdownDisplay();
    return code;
}
