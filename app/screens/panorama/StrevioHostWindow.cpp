// The panorama host window and the application's side of the panorama layer.
#include "screens/panorama/StrevioHostWindow.h"

#include <cmath>
#include <new>

#include "core/App.h"
#include "core/MapViewWindow.h"
#include "core/Settings.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "map/gl/EglContext.h"
#include "map/graphics/GraphicsContext.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/shell.h"
#include "screens/common/ScreenBox.h"
#include "services/panorama/viewer/PanoramaImageDownload.h"
#include "services/panorama/viewer/StrevioMain.h"
#include "toolkit/ShellFunctions.h"

namespace {

// The constructor sets this and the destructor clears it only while it still points at the same
// window, so an older host going away does not make current() forget a newer one.
StrevioHostWindow* gHost = nullptr;
// Stylus pixels are multiplied by this before they reach the viewer's pan: a drag of 10 pixels
// becomes 1.8.
constexpr float kPanScale = 0.18f;
// Compared after scaling, so a first step of 2 pixels (0.36) counts as a still stylus and one of 3
// pixels (0.54) starts the panning.
constexpr float kStillStylus = 0.5f;
// drawFrame gets true once m_idleTicks is above this. Counting from 0, the first 16 drawn frames
// pass false and the 17th passes true.
constexpr int32_t kQualityAfterIdle = 15;
// A negative start lengthens the wait after a photo-point tap: 41 drawn frames, from -25 up to 15,
// pass before the flag for drawFrame turns true.
constexpr int32_t kIdleAfterPointTap = -25;

// The viewer is landscape (800 x 480) on the portrait screen: its buttons see (y, 480 - x).
StrevioTouchEvent buttonTouch(int32_t type, int x, int y) {
    // For example, a touch at (100, 700) on the portrait screen reaches the buttons as (700, 380).
    StrevioTouchEvent e;
    e.type = type;
    e.x = y;
    e.y = 480 - x;
    return e;
}

} // namespace

// No window exists yet at this point, so the EGL context is only made and retained here;
// enterSteps binds it to the window on each entry.
StrevioHostWindow::StrevioHostWindow(std::function<void()> onMemoryShortage)
    : BaseWindow(kStrevioHostTemplate), m_egl(EglContext::create()),
      m_onMemoryShortage(std::move(onMemoryShortage)) {
    m_egl->retain();
    gHost = this;
    BusyIndicatorHolder* busy = BusyIndicatorHolder::instance();
    // The indicator bridges the time from making the host to the end of enterSteps, which hides it
    // again.
    if (!busy->isShown()) {
        busy->show(0);
    }
}

StrevioHostWindow::~StrevioHostWindow() {
    // The viewer's drawing resources go first, while the EGL context they were drawn with still
    // exists.
    if (m_viewer) {
        m_viewer->destroyDrawer();
        StrevioMain::destroyInstance();
        m_viewer = nullptr;
    }
    if (m_egl) {
        m_egl->terminate();
        m_egl->release();
    }
    // True only when the viewer was entered and leave() has not yet put the map's graphics context
    // back.
    if (m_contextSwitched) {
        setCurrentGraphicsContext(m_mapGraphics);
    }
    releaseAndClear(m_mapGraphics);
    // A window DC has to be released against a live window, so this comes before the window is
    // destroyed.
    if (m_windowDC && m_hWnd) {
        ::ReleaseDC(m_hWnd, m_windowDC);
    }
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
    if (gHost == this) {
        gHost = nullptr;
    }
}

StrevioHostWindow* StrevioHostWindow::current() {
    return gHost;
}

void StrevioHostWindow::enterViewer(StrevioViewerArgument* argument) {
    // Allocation failures inside the set-up end the entry here, and only here.
    try {
        enterSteps(argument);
    } catch (const std::bad_alloc&) {
        memoryShortage();
    }
}

// The order matters: GL calls need a current context, so EGL is initialised and made current
// before the graphics context and the viewer are set up. An exception thrown on the way ends in
// enterViewer's handler, and leave() copes with a viewer that was not reached.
void StrevioHostWindow::enterSteps(StrevioViewerArgument* argument) {
    // A missing argument, id or text gives an empty id.
    m_panoramaId = argument && argument->id() && argument->id()->c_str() ? argument->id()->c_str() : L"";
    // The DC is kept across entries, because the same window is shown again each time.
    if (!m_windowDC) {
        m_windowDC = ::GetWindowDC(m_hWnd);
    }
    m_egl->init(m_hWnd, m_windowDC);
    m_egl->makeCurrent(true);
    // The map's context is remembered once per stay. A second entry without leave() in between
    // would otherwise save the panorama's own context as the map's. The retain keeps the map's
    // context alive while it is not the current one.
    if (!m_contextSwitched) {
        m_mapGraphics = currentGraphicsContext();
        if (m_mapGraphics) {
            m_mapGraphics->retain();
        }
        m_contextSwitched = true;
    }
    setCurrentGraphicsContext(GraphicsContextOpenGles2::create());
    m_viewer = StrevioMain::instance();
    // This value stands when there is no argument or its launch coordinate is invalid. Otherwise
    // the camera looks from the photograph towards the launch coordinate: both points are brought
    // into the same coordinate system, and a bearing of 30 degrees, for instance, becomes 120
    // before it is normalised.
    float heading = 360.0f;
    const CoordPoint place = argument ? argument->launchCoordinate() : CoordPoint::invalid(kCoordSystemWcong);
    if (argument && !place.isInvalid()) {
        const CoordPoint from = argument->coordinate().toCong();
        const CoordPoint to = place.toCong();
        heading = StrevioMain::normalizeAngle(
            StrevioMain::bearing(static_cast<float>(from.x), static_cast<float>(from.y),
                                 static_cast<float>(to.x), static_cast<float>(to.y)) +
            90.0f);
        m_viewer->launchHeadingPending = true;
    }
    m_viewer->setCamera(heading);
    m_viewer->setImageLoader(new PanoramaImageLoader());
    m_viewer->setPhotoInfoLoader(new StrevioImageHolder());
    m_viewer->setOverlayPainter(new StrevioOverlayPainter());
    m_viewer->setCaptionTexts(new StrevioWidgetText());
    m_viewer->addHostControls();
    BusyIndicatorHolder* busy = BusyIndicatorHolder::instance();
    if (busy->isShown()) {
        busy->hide(0);
    }
    m_viewer->setAddressText(m_panoramaId);
    ::SetTimer(m_hWnd, kStrevioFrameTimer, kStrevioFrameMs, nullptr);
}

// The owner is told first, so openStreetPanoramaHost already answers null if the launcher asks for
// the host again while leave() runs. The message comes last, when the host is hidden and the map's
// context is back.
void StrevioHostWindow::memoryShortage() {
    if (m_onMemoryShortage) {
        m_onMemoryShortage();
    }
    leave();
    screenMessageBox(L"메모리 부족으로 스트레비오에 진입 할 수 없습니다.", loadString(1), 1);
}

// Dropping the helper makes a second call do nothing and lets the next activation create a new
// one.
void StrevioHostWindow::restoreTaskBar() {
    if (m_fullScreen) {
        m_fullScreen->restoreTaskBar();
        m_fullScreen.reset();
    }
}

void StrevioHostWindow::leave() {
    ::KillTimer(m_hWnd, kStrevioFrameTimer);
    // The photograph's id and position are copied out before the viewer that holds them is
    // destroyed. If set-up failed before there was a viewer, they stay empty and zero.
    std::wstring photo;
    int32_t x = 0;
    int32_t y = 0;
    if (m_viewer) {
        photo = m_viewer->current.id;
        x = m_viewer->current.x;
        y = m_viewer->current.y;
        m_viewer->destroyDrawer();
        StrevioMain::destroyInstance();
        m_viewer = nullptr;
    }
    // Only the EGL set-up is ended; m_egl itself is kept, because the next entry calls init() on
    // it again.
    m_egl->terminate();
    if (m_contextSwitched) {
        setCurrentGraphicsContext(m_mapGraphics);
        releaseAndClear(m_mapGraphics);
        m_contextSwitched = false;
    }
    ::ShowWindow(m_hWnd, SW_HIDE);
    restoreTaskBar();
    StrevioViewerResult* result = StrevioViewerResult::create();
    result->setId(BasicString::createFromStdString(photo));
    // Both coordinates must be positive: with (0, 0), as when no viewer existed, the launcher gets
    // an invalid point and not a place on the map.
    result->setCoordinate(x > 0 && y > 0 ? CoordPoint(x, y, kCoordSystemCong)
                                         : CoordPoint::invalid(kCoordSystemCong));
    // The launcher hears last, so whatever it does in finish() runs with the host hidden and the
    // map's graphics context restored.
    if (m_launcher) {
        m_launcher->finish(result);
    }
}

void StrevioHostWindow::frameTick() {
    if (!m_viewer) {
        return;
    }
    // The end of a walk along a link loads the new photograph's images; dropping the drawing resources
    // instead would leave the view without them.
    if (m_viewer->introStatus == 4) {
        m_viewer->restartImages();
        m_viewer->introStatus = 0;
    }
    // When step() answers false the tick neither draws nor swaps buffers, and it does not count
    // towards the idle frames either.
    if (!m_viewer->step()) {
        return;
    }
    m_viewer->drawFrame(m_idleTicks > kQualityAfterIdle);
    ++m_idleTicks;
    m_egl->swapBuffers();
}

void StrevioHostWindow::stylusDown(int x, int y) {
    // A busy viewer ignores the stylus, but the touch still restarts the idle count.
    if (!m_viewer || m_viewer->busy) {
        m_idleTicks = 0;
        return;
    }
    m_lastX = x;
    m_lastY = y;
    // Cleared for each stroke, so the still-stylus threshold applies anew to its first movement.
    m_moved = 0;
    m_viewer->touching = true;
    m_viewer->resetMotion();
    m_viewer->hitButton(buttonTouch(kStrevioTouchDown, x, y));
    m_idleTicks = 0;
}

void StrevioHostWindow::stylusMove(int x, int y) {
    if (!m_viewer || m_viewer->busy || !m_viewer->touching) {
        return;
    }
    const float dx = static_cast<float>(x - m_lastX) * kPanScale;
    const float dy = static_cast<float>(m_lastY - y) * kPanScale;
    // The last position advances even when the step is then ignored, so the threshold measures the
    // step between two messages and not the distance from where the stylus went down.
    m_lastX = x;
    m_lastY = y;
    if (!m_moved && std::fabs(dx) < kStillStylus && std::fabs(dy) < kStillStylus) {
        return;
    }
    m_moved = 1;
    // The vertical part goes first, because the viewer lies on its side. The false marks a stroke
    // still under way; stylusUp passes true.
    m_viewer->pan(dy, dx, false);
    m_idleTicks = 0;
}

void StrevioHostWindow::stylusUp(int x, int y) {
    if (!m_viewer || m_viewer->busy) {
        m_idleTicks = 0;
        return;
    }
    const int32_t code = m_viewer->hitButton(buttonTouch(kStrevioTouchUp, x, y));
    // Photo points are looked up in portrait coordinates with y counted from the bottom edge,
    // unlike the buttons: y = 700 becomes 100.
    const int32_t point = m_viewer->findRecordNear(static_cast<float>(x), static_cast<float>(800 - y));
    if (point >= 0 && !m_viewer->busy) {
        m_viewer->selectRecord(point & 0xFF);
        m_idleTicks = kIdleAfterPointTap;
    } else {
        m_idleTicks = 0;
    }
    m_viewer->touching = false;
    if (code == kHitClose) {
        leave();
    } else if (code == kHitZoomIn) {
        m_viewer->zoomBy(1.0f);
    } else if (code == kHitZoomOut) {
        m_viewer->zoomBy(-1.0f);
    }
    // leave() has set m_viewer to null if the close button was hit, so it is tested again before
    // the stroke is ended.
    if (m_viewer) {
        m_viewer->pan(0, 0, true);
    }
}

// Frames run only while the window is active. SetTimer with the same window and id replaces a
// running timer, so starting it here as well as in enterSteps does not double the frame rate.
void StrevioHostWindow::activation(WPARAM wParam) {
    App* app = App::instance();
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (app) {
            app->setAnimating(0);
        }
        ::KillTimer(m_hWnd, kStrevioFrameTimer);
        return;
    }
    // leave() drops the helper, so a kept host that is shown again needs a new one.
    if (!m_fullScreen) {
        m_fullScreen = std::make_unique<FullScreenHelper>();
    }
    m_fullScreen->setFullScreen(m_hWnd, m_menuBar, 1);
    if (app) {
        app->setAnimating(1);
    }
    ::SetTimer(m_hWnd, kStrevioFrameTimer, kStrevioFrameMs, nullptr);
}

LRESULT StrevioHostWindow::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    m_menuBar = createMenuBar(m_hWnd, kStrevioHostMenuBar);
    m_fullScreen = std::make_unique<FullScreenHelper>();
    m_fullScreen->setFullScreen(m_hWnd, m_menuBar, 1);
    return 0;
}

LRESULT StrevioHostWindow::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    ::KillTimer(m_hWnd, kStrevioFrameTimer);
    restoreTaskBar();
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    return 0;
}

LRESULT StrevioHostWindow::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The host is kept by the application and never modal: OK, Cancel and 1001 all leave the viewer, so
    // that the launcher always hears of the end.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kStrevioLeaveCommand) {
        // Without a viewer there is no stay to end, so a repeated command does not send the
        // launcher a second result.
        if (m_viewer) {
            leave();
        }
        setDisplayOrientation(0);
    }
    return 0;
}

LRESULT StrevioHostWindow::onTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == kStrevioFrameTimer) {
        frameTick();
    }
    return 0;
}

LRESULT StrevioHostWindow::onStylus(UINT message, WPARAM, LPARAM lParam, BOOL&) {
    // The cast keeps the sign: 0xFFFF is read as -1 and not as 65535 when the stylus is beyond the
    // window's edge.
    const int x = (short)LOWORD(lParam);
    const int y = (short)HIWORD(lParam);
    if (message == WM_LBUTTONDOWN) {
        stylusDown(x, y);
    } else if (message == WM_MOUSEMOVE) {
        stylusMove(x, y);
    } else {
        stylusUp(x, y);
    }
    return 0;
}

PanoramaApplication::~PanoramaApplication() = default;

// The host is made on the first request and reused afterwards. Callers must expect null, both
// after a memory shortage and when the window cannot be created.
StrevioHost* PanoramaApplication::openStreetPanoramaHost() {
    if (m_memoryShortage) {
        return nullptr;
    }
    if (!m_host) {
        App::setOwnPopupShown(0);
        // Capturing this is sound because the application owns the host and so outlives it.
        m_host = std::make_unique<StrevioHostWindow>([this] { m_memoryShortage = true; });
        // The unique_ptr deletes the object, so the window must not delete itself as well.
        m_host->m_autoDelete = 0;
        if (!m_host->create(m_parent, 0)) {
            // Dropping the failed host lets the next request try again from the start.
            m_host.reset();
            return nullptr;
        }
    }
    ::ShowWindow(m_host->m_hWnd, SW_SHOW);
    ::UpdateWindow(m_host->m_hWnd);
    return m_host.get();
}

void PanoramaApplication::saveLayerChoice(bool panoramaOn) {
    // The layers exclude one another: either choice turns traffic off, and exactly one of the
    // panorama and no-layer settings ends up as 1.
    Settings* s = Settings::instance();
    s->setPanoramaLayer(panoramaOn ? 1 : 0);
    s->setLayerNone(panoramaOn ? 0 : 1);
    s->setTrafficLayer(0);
}

void PanoramaApplication::postViewEvent() {
    // The map draws with its own context again.
    if (m_mapView) {
        m_mapView->makeGlCurrent(1);
    }
    requestMapRedraw();
}

std::unique_ptr<PanoramaApplication> installPanoramaApplication(HWND mainFrame, MapViewWindow* mapView) {
    auto application = std::make_unique<PanoramaApplication>(mainFrame, mapView);
    // The slot gets the plain pointer while the caller owns the object, so the object has to be
    // dropped through removePanoramaApplication.
    strevioHostLinks.application.set(application.get());
    return application;
}

void removePanoramaApplication(std::unique_ptr<PanoramaApplication>& application) {
    // The slot is emptied before the object is destroyed, so the panorama layer is not left with a
    // dangling pointer.
    if (application) {
        strevioHostLinks.application.clear();
    }
    application.reset();
}
