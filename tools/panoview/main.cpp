// A development host of the panorama viewer: one portrait window of 480 x 800 with the viewer in it, as
// the application's panorama screen will drive it: the three buttons and the logo, the opening turn, a
// 45 ms timer that steps and draws, and the stylus turned into the viewer's landscape space. The
// photographs, their links and images come from the stand-in that $KIVO_STANDIN names (the host rule).
//
//     kivo-panoview [--id PHOTO] [--heading DEGREES] [--headless] [--script FILE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostWindow.h"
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

// Turns a point of the portrait window, 480 wide, into the viewer's landscape space: the tap (100,
// 700) becomes (700, 380).
StrevioTouchEvent buttonEvent(int type, int x, int y) {
    StrevioTouchEvent e;
    e.type = type;
    e.x = y;
    e.y = 480 - x;
    return e;
}

// The viewer's window: each frame tick steps and draws the viewer, the stylus turns and walks it.
class PanoramaWindow : public mapview::HostWindow<PanoramaWindow> {
public:
    DECLARE_WND_CLASS_EX(L"KIVO_PANOVIEW", 0, -1)

    BEGIN_MSG_MAP(PanoramaWindow)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onStylus)
    MESSAGE_HANDLER(WM_MOUSEMOVE, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONUP, onStylus)
    CHAIN_MSG_MAP(mapview::HostWindow<PanoramaWindow>)
    END_MSG_MAP()

    // The viewer draws into this context once it is set.
    void setEgl(EglContext* egl) { m_egl = egl; }

    // One timer tick: deliver what the network brought, step the viewer, then draw. Ticks that
    // come before the context is set, or after it is cleared, do nothing.
    void onFrame() {
        if (!m_egl) {
            return;
        }
        DrawLoop::getInstance()->tick(); // the network's deliveries
        StrevioMain* viewer = StrevioMain::instance();
        // Put back to 0 at once, so the images are restarted once and not on every tick.
        if (viewer->introStatus == 4) {
            viewer->restartImages();
            viewer->introStatus = 0;
        }
        // When the step reports nothing to draw, the last picture stays on the screen and the
        // count that hides the overlays stands still.
        if (viewer->step()) {
            ++m_framesSinceTouch;
            viewer->drawFrame(m_framesSinceTouch > kHideOverlaysAfter);
            m_egl->swapBuffers();
        }
    }
    void onKey(WPARAM) {}

private:
    LRESULT onStylus(UINT message, WPARAM, LPARAM lParam, BOOL&) {
        if (message == WM_LBUTTONDOWN) {
            // With the capture, moves and the release still arrive when the stylus leaves the
            // window.
            SetCapture();
        } else if (message == WM_LBUTTONUP) {
            ReleaseCapture();
        }
        touch(message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    }

    // A press stops the motion and arms the button under it, moves turn the view, and the release
    // decides between a button, a link and the end of a drag.
    void touch(UINT msg, int x, int y) {
        StrevioMain* viewer = StrevioMain::instance();
        if (viewer->busy) {
            return;
        }
        switch (msg) {
        case WM_LBUTTONDOWN:
            viewer->touching = true;
            m_dragging = false;
            viewer->resetMotion();
            viewer->hitButton(buttonEvent(kStrevioTouchDown, x, y));
            m_lastX = x;
            m_lastY = y;
            m_framesSinceTouch = 0;
            break;
        case WM_MOUSEMOVE: {
            if (!viewer->touching) {
                break;
            }
            // The axes cross because the viewer lies on its side: 20 pixels to the right give dy =
            // 3.6 and leave dx at 0.
            const float dx = 0.18f * static_cast<float>(m_lastY - y);
            const float dy = 0.18f * static_cast<float>(x - m_lastX);
            // A drag begins at 3 pixels (0.54); 2 pixels (0.36) still count as a tap. Until then
            // the last point stays at the press, so slow small moves add up. Once dragging, even
            // the smallest move pans.
            if (m_dragging || std::abs(dx) >= 0.5f || std::abs(dy) >= 0.5f) {
                m_dragging = true;
                viewer->pan(dx, dy, false);
                m_lastX = x;
                m_lastY = y;
            }
            m_framesSinceTouch = 0;
            break;
        }
        case WM_LBUTTONUP: {
            if (!viewer->touching) {
                break;
            }
            const int result = viewer->hitButton(buttonEvent(kStrevioTouchUp, x, y));
            // Only a tap can follow a link; the end of a drag gives -1. The link search counts y
            // from the bottom of the 800 pixel window, so 700 becomes 100.
            const int link =
                m_dragging ? -1 : viewer->findLinkAt(static_cast<float>(x), static_cast<float>(800 - y));
            if (link >= 0) {
                viewer->selectLink(link);
                // Starting below zero keeps the overlays longer after a walk: 41 drawn frames
                // instead of 16.
                m_framesSinceTouch = -25;
            }
            viewer->touching = false;
            if (result == kHitClose) {
                PostQuitMessage(0);
            } else if (result == kHitZoomIn) {
                viewer->zoomBy(1);
            } else if (result == kHitZoomOut) {
                viewer->zoomBy(-1);
            }
            // The one call with true: it closes the gesture without turning the view further, for
            // taps as well as drags.
            viewer->pan(0, 0, true);
            break;
        }
        default:
            break;
        }
    }

    EglContext* m_egl = nullptr;
    int m_framesSinceTouch = 0;
    bool m_dragging = false;
    int m_lastX = 0;
    int m_lastY = 0;
};

// Returns the exit code it is given, so main can print and leave in one statement: 0 for help
// asked for, 2 for bad arguments.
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
    // Runs ahead of the argument loop, which does not itself know --headless or --script.
    if (!platform::initDisplay(argc, argv)) {
        return usage(stderr, 2);
    }
    std::wstring id = L"PN0002";
    float heading = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that comes last without its value fails this test and ends up as an unknown
        // argument.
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

    PanoramaWindow viewWindow;
    HWND window = viewWindow.open(L"Kivo panorama", 480, 800);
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
    EglContext* egl = EglContext::create();
    // This reference is given back by releaseAndClear at the end, so the context lasts for the
    // whole run.
    egl->retain();
    if (!egl->init(window, dc)) {
        std::fprintf(stderr, "kivo-panoview: no EGL context for the window\n");
        return 1;
    }
    // The context has to be current before anything makes OpenGL ES calls, so this precedes the
    // graphics context and the viewer.
    egl->makeCurrent(true);
    setCurrentGraphicsContext(GraphicsContextOpenGles2::create());

    StrevioMain* viewer = StrevioMain::instance();
    // The viewer gets its texts, painter and loaders before it starts and before the first
    // photograph is asked for.
    viewer->setCaptionTexts(new StrevioWidgetText());
    viewer->setOverlayPainter(new StrevioOverlayPainter());
    viewer->setPhotoInfoLoader(new StrevioPhotoInfoLoader());
    viewer->setImageLoader(new PanoramaImageLoader());
    viewer->addHostControls();
    viewer->start(heading);
    viewer->launchHeadingPending = true;
    viewer->loadPhoto(id);
    // From here on the frame ticks draw; until now they returned at once.
    viewWindow.setEgl(egl);
    const int code = viewWindow.run(kFrameTimerId, kFramePeriodMs);
    // Taken down in reverse: drawing stops first, the viewer lets go of its drawer while the EGL
    // context still exists, and the window's device context is released after the EGL context that
    // was made on it.
    viewWindow.setEgl(nullptr);
    viewer->destroyDrawer();
    StrevioMain::destroyInstance();
    MapCore::getInstance()->set(nullptr);
    setCurrentGraphicsContext(nullptr);
    egl->terminate();
    releaseAndClear(egl);
    ReleaseDC(window, dc);
    platform::shutdownDisplay();
    return code;
}
