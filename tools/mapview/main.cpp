// A development host of the map engine: one window of the platform layer with the engine attached through
// MapViewHost, its hosts by the host rule ($KIVO_STANDIN names the stand-in). The mouse is the stylus: a drag
// pans, a double tap zooms in; "+", "=" and PageUp zoom in one level, "-" and PageDown out, the arrow keys
// pan.
//
//     kivo-mapview [--kind map|aerial|hybrid] [--traffic] [--coverage]
//                  [--panorama] [--overlays] [--level N] [--headless] [--script FILE] [--size WxH]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/engine/MapViewHost.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/TileInfo.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewManager.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "platform/win.h"

#include "HostWindow.h"
#include "MapViewDemo.h"
#include "MapViewServices.h"
#include "MapViewSession.h"
#include "PanoramaLayer.h"

namespace {

// The application's frame tick: 45 frames a second.
constexpr UINT kFrameTimerId = 1010;
constexpr UINT kFramePeriodMs = 1000 / 45;
constexpr int kMinLevel = 0, kMaxLevel = 11;

// One level in (-1) or out (+1) about the view's centre, through the command facade as the application's
// zoom buttons go; the camera animates there and the tiles follow.
void zoomBy(int step) {
    MapViewpoint* target = MapCamera::instance()->target();
    int level = std::clamp(target->getLevel() + step, kMinLevel, kMaxLevel);
    if (level != target->getLevel()) {
        MapCommandFacade::instance()->moveToAtLevel(target->getCenter(), level);
    }
}

// A quarter of the view in the arrow's direction (north is up).
void panBy(int dx, int dy) {
    MapViewpoint* target = MapCamera::instance()->target();
    ViewConfiguration* view = ViewConfiguration::instance();
    double unitsPerPixel = 1.25 / target->getScale();
    CoordPoint c = target->getCenter();
    MapCommandFacade::instance()->moveTo(CoordPoint(c.x + dx * view->width() / 4 * unitsPerPixel,
                                                    c.y + dy * view->height() / 4 * unitsPerPixel,
                                                    kCoordSystemWcong));
}

// The map window: the stylus drives the map, the keys zoom and pan, each frame tick steps the engine.
class MapViewWindow : public mapview::HostWindow<MapViewWindow> {
public:
    DECLARE_WND_CLASS_EX(L"KIVO_MAPVIEW", 0, -1)

    explicit MapViewWindow(MapViewHost& host) : m_host(host) {}

    BEGIN_MSG_MAP(MapViewWindow)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, onMouse)
    MESSAGE_HANDLER(WM_CHAR, onChar)
    CHAIN_MSG_MAP(mapview::HostWindow<MapViewWindow>)
    END_MSG_MAP()

    // Objects made on the way go to the UI thread's global pool, which the draw loop renews.
    void onFrame() { m_host.loopStep(); }

    void onKey(WPARAM key) {
        switch (key) {
        case VK_PRIOR:
            zoomBy(-1);
            break;
        case VK_NEXT:
            zoomBy(1);
            break;
        case VK_LEFT:
            panBy(-1, 0);
            break;
        case VK_RIGHT:
            panBy(1, 0);
            break;
        case VK_UP:
            panBy(0, 1);
            break;
        case VK_DOWN:
            panBy(0, -1);
            break;
        default:
            break;
        }
    }

private:
    LRESULT onMouse(UINT message, WPARAM, LPARAM lParam, BOOL& handled) {
        handled = m_stylus.handle(m_hWnd, message, lParam) ? TRUE : FALSE;
        return 0;
    }
    LRESULT onChar(UINT, WPARAM wParam, LPARAM, BOOL&) {
        if (wParam == L'+' || wParam == L'=') {
            zoomBy(-1);
        } else if (wParam == L'-') {
            zoomBy(1);
        }
        return 0;
    }

    MapViewHost& m_host;
    mapview::MapStylus m_stylus;
};

int usage(FILE* to, int code) {
    std::fputs(
        "usage: kivo-mapview [--kind map|aerial|hybrid] [--traffic] [--coverage]\n"
        "                    [--panorama] [--overlays] [--search KEYWORD] [--route car|transit]\n"
        "                    [--level N] [--headless] [--script FILE] [--size WxH]\n"
        "Shows the map engine's map with tiles from the stand-in that $KIVO_STANDIN names (HOST:PORT).\n"
        "--traffic shows the traffic layer with its legend; --overlays lays sample search pins, a route\n"
        "with numbered steps and an open info window, the location marker, the walker button and a\n"
        "message over the map.\n"
        "--search KEYWORD searches the stand-in's places in search mode; --route car|transit asks for the\n"
        "route from 서울역 to 청계천 in that route mode.\n"
        "--panorama switches the panorama layer on as the layer menu does: coverage lines, camera icons\n"
        "from level 6, the walker on the photograph nearest the centre below it.\n"
        "--level N starts at zoom level N (0 most detailed .. 11; default the engine's start view).\n"
        "Mouse drag pans, a double click zooms in; + = PageUp zoom in, - PageDown zoom out, the arrow\n"
        "keys pan; Escape or F2 quits.\n",
        to);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return usage(stderr, 2);
    }
    int32_t subType = kSubTypeMap;
    bool traffic = false, coverage = false, overlays = false, panorama = false;
    std::string searchKeyword, routeKind;
    int startLevel = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--kind" && i + 1 < argc) {
            std::string k = argv[++i];
            subType = k == "aerial"   ? kSubTypeAerial
                      : k == "hybrid" ? kSubTypeHybrid
                      : k == "map"    ? kSubTypeMap
                                      : 0;
            if (!subType) {
                return usage(stderr, 2);
            }
        } else if (a == "--traffic") {
            traffic = true;
        } else if (a == "--overlays") {
            overlays = true;
        } else if (a == "--search" && i + 1 < argc) {
            searchKeyword = argv[++i];
        } else if (a == "--route" && i + 1 < argc) {
            routeKind = argv[++i];
            if (routeKind != "car" && routeKind != "transit") {
                return usage(stderr, 2);
            }
        } else if (a == "--coverage") {
            coverage = true;
        } else if (a == "--panorama") {
            panorama = true;
        } else if (a == "--level" && i + 1 < argc) {
            char* end = nullptr;
            long level = std::strtol(argv[++i], &end, 10);
            if (*end || level < kMinLevel || level > kMaxLevel) {
                return usage(stderr, 2);
            }
            startLevel = static_cast<int>(level);
        } else if (a == "--help" || a == "-h") {
            return usage(stdout, 0);
        } else {
            std::fprintf(stderr, "kivo-mapview: unknown argument %s\n", a.c_str());
            return usage(stderr, 2);
        }
    }

    mapview::installEngineServices();

    MapViewHost host;
    mapview::DemoOverlays demo;
    MapViewWindow mapWindow(host);
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HWND window = mapWindow.open(L"Kivo map view", w, h);
    if (!mapview::attachEngine(host, window, static_cast<float>(w), static_cast<float>(h))) {
        std::fprintf(stderr, "kivo-mapview: no EGL context for the window\n");
        return 1;
    }
    LayerRegistry* layers = LayerRegistry::instance();
    layers->setBaseSubType(subType);
    // Through the traffic service, which also shows the legend in the bottom info panel.
    TrafficRefreshService::instance()->setEnabled(traffic);
    layers->setLayerEnabled(kMapTypePanorama, coverage);
    if (startLevel >= 0) {
        // Before the first refresh, so that the start view's tiles are the ones asked for.
        MapCamera* camera = MapCamera::instance();
        camera->setLevel(startLevel);
        camera->displayed()->assign(*camera->target());
    }
    mapview::startEngine(host, static_cast<float>(w), static_cast<float>(h));
    if (overlays) {
        demo.show();
    }
    if (panorama) {
        mapview::showPanoramaLayer();
    }
    if (!searchKeyword.empty()) {
        mapview::searchOnMap(platform::fromUtf8(searchKeyword));
    }
    if (!routeKind.empty()) {
        mapview::routeOnMap(routeKind);
    }
    const int code = mapWindow.run(kFrameTimerId, kFramePeriodMs);
    LayerRegistry::instance()->stop();
    host.destroyContext();
    host.terminate();
    platform::shutdownDisplay();
    return code;
}
