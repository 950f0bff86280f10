// A development host of the panorama viewer: one portrait window of 480 x 800 with the viewer in it, as
// the application's panorama screen will drive it: the three buttons and the logo, the opening turn, a
// 45 ms timer that steps and draws, and the stylus turned into the viewer's landscape space. The
// photographs, their links and images come from the stand-in that $KIVO_STANDIN names (the host rule).
//
//     kivo-panoview [--id PHOTO] [--heading DEGREES] [--headless] [--script FILE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MapViewSession.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/loop/DrawLoop.h"
#include "map/gl/EglContext.h"
#include "map/graphics/GraphicsContext.h"
#include "map/image/PanoramaImageLoader.h"
#include "platform/display.h"
#include "platform/text.h"
#include "platform/win.h"
#include "services/panorama/viewer/StrevioMain.h"

namespace {

constexpr UINT kFrameTimerId = 1020;
constexpr UINT kFramePeriodMs = 45;
constexpr int kHideOverlaysAfter = 15;

EglContext* gEgl = nullptr;
int gFramesSinceTouch = 0;
bool gDragging = false;
int gLastX = 0, gLastY = 0;

void tick() {
    DrawLoop::getInstance()->tick(); // the network's deliveries
    StrevioMain* viewer = StrevioMain::instance();
    if (viewer->introStatus == 4) {
        viewer->restartImages();
        viewer->introStatus = 0;
    }
    if (viewer->step()) {
        ++gFramesSinceTouch;
        viewer->drawFrame(gFramesSinceTouch > kHideOverlaysAfter);
        gEgl->swapBuffers();
    }
}

StrevioTouchEvent buttonEvent(int type, int x, int y) {
    StrevioTouchEvent e;
    e.type = type;
    e.x = y;
    e.y = 480 - x;
    return e;
}

void touch(UINT msg, int x, int y) {
    StrevioMain* viewer = StrevioMain::instance();
    if (viewer->busy) {
        return;
    }
    switch (msg) {
    case WM_LBUTTONDOWN:
        viewer->touching = true;
        gDragging = false;
        viewer->resetMotion();
        viewer->hitButton(buttonEvent(kStrevioTouchDown, x, y));
        gLastX = x;
        gLastY = y;
        gFramesSinceTouch = 0;
        break;
    case WM_MOUSEMOVE: {
        if (!viewer->touching) {
            break;
        }
        const float dx = 0.18f * static_cast<float>(gLastY - y);
        const float dy = 0.18f * static_cast<float>(x - gLastX);
        if (gDragging || std::abs(dx) >= 0.5f || std::abs(dy) >= 0.5f) {
            gDragging = true;
            viewer->pan(dx, dy, false);
            gLastX = x;
            gLastY = y;
        }
        gFramesSinceTouch = 0;
        break;
    }
    case WM_LBUTTONUP: {
        if (!viewer->touching) {
            break;
        }
        const int result = viewer->hitButton(buttonEvent(kStrevioTouchUp, x, y));
        const int link =
            gDragging ? -1 : viewer->findLinkAt(static_cast<float>(x), static_cast<float>(800 - y));
        if (link >= 0) {
            viewer->selectLink(link);
            gFramesSinceTouch = -25;
        }
        viewer->touching = false;
        if (result == kHitClose) {
            PostQuitMessage(0);
        } else if (result == kHitZoomIn) {
            viewer->zoomBy(1);
        } else if (result == kHitZoomOut) {
            viewer->zoomBy(-1);
        }
        viewer->pan(0, 0, true);
        break;
    }
    default:
        break;
    }
}

LRESULT viewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        if (wp == kFrameTimerId && gEgl) {
            tick();
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (msg == WM_LBUTTONDOWN) {
            SetCapture(hwnd);
        } else if (msg == WM_LBUTTONUP) {
            ReleaseCapture();
        }
        touch(msg, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE || wp == VK_F2) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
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

int usage(FILE* to, int code) {
    std::fputs("usage: kivo-panoview [--id PHOTO] [--heading DEGREES] [--headless] [--script FILE]\n"
               "Shows the panorama viewer on a stand-in photograph (default PN0002) of the stand-in that\n"
               "$KIVO_STANDIN names (HOST:PORT).\n"
               "Drag turns the view; tap an arrow's compass letter to walk on; the buttons close and zoom.\n",
               to);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return usage(stderr, 2);
    }
    std::wstring id = L"PN0002";
    float heading = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--id" && i + 1 < argc) {
            id = platform::fromUtf8(argv[++i]);
        } else if (a == "--heading" && i + 1 < argc) {
            heading = std::strtof(argv[++i], nullptr);
        } else if (a == "--help" || a == "-h") {
            return usage(stdout, 0);
        } else {
            std::fprintf(stderr, "kivo-panoview: unknown argument %s\n", a.c_str());
            return usage(stderr, 2);
        }
    }
    mapview::installEngineServices();

    WNDCLASSW wc{};
    wc.lpfnWndProc = viewProc;
    wc.lpszClassName = L"KIVO_PANOVIEW";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"KIVO_PANOVIEW", L"Kivo panorama", WS_POPUP | WS_VISIBLE, 0, 0, 480,
                                  800, nullptr, nullptr, nullptr, nullptr);
    SetFocus(window);
    setMapViewWindow(window);
    // Only the core part is needed: the viewer's connections and drawable helpers.
    MapEnginePlatformAbstraction* engine = new MapEnginePlatformAbstractionWin();
    MapEngine::getInstance()->set(engine);
    MapCorePlatformAbstraction* core = engine->mapCorePlatformAbstraction();
    MapCore::getInstance()->set(core);
    if (core) {
        core->release();
    }
    engine->release();

    HDC dc = GetDC(window);
    gEgl = EglContext::create();
    gEgl->retain();
    if (!gEgl->init(window, dc)) {
        std::fprintf(stderr, "kivo-panoview: no EGL context for the window\n");
        return 1;
    }
    gEgl->makeCurrent(true);
    setCurrentGraphicsContext(GraphicsContextOpenGles2::create());

    StrevioMain* viewer = StrevioMain::instance();
    viewer->setCaptionTexts(new StrevioWidgetText());
    viewer->setOverlayPainter(new StrevioOverlayPainter());
    viewer->setPhotoInfoLoader(new StrevioPhotoInfoLoader());
    viewer->setImageLoader(new PanoramaImageLoader());
    viewer->addHostControls();
    viewer->start(heading);
    viewer->launchHeadingPending = true;
    viewer->loadPhoto(id);
    SetTimer(window, kFrameTimerId, kFramePeriodMs, nullptr);

    const int code = platform::runMessageLoop();
    KillTimer(window, kFrameTimerId);
    viewer->destroyDrawer();
    StrevioMain::destroyInstance();
    MapCore::getInstance()->set(nullptr);
    setCurrentGraphicsContext(nullptr);
    gEgl->terminate();
    releaseAndClear(gEgl);
    ReleaseDC(window, dc);
    platform::shutdownDisplay();
    return code;
}
