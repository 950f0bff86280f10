// The map view window: the engine hosted in an EGL child window of the main frame.
#include "core/MapViewWindow.h"

#include "core/App.h"
#include "core/CurrentPosition.h"
#include "core/MainFrame.h"
#include "core/MapControls.h"
#include "screens/common/PageHelpers.h"
#include "screens/menu/MenuBuilders.h"

#include "core/DatabaseFiles.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetConnectionWin.h"
#include "host/EngineHost.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/camera/ViewConfiguration.h"
#include "map/control/EngineControls.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileInfo.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/panorama/map/StrevioPointOverlayHolder.h"
#include "services/panorama/map/StrevioViewer.h"
#include "services/panorama/map/WalkerOverlay.h"

namespace {

// A map control's alignment to the right edge (its default); 10 is the left edge.
constexpr int32_t kControlAlignRight = 12;

HWND gStartupListener = nullptr;
// Set once an engine has started: before that the map's singletons are not asked for.
bool gEngineStarted = false;
MapViewHost* (*gViewHostFactory)() = nullptr;
bool gPartsPlugged = false;

class BusyCursorHandler : public BusyIndicatorDelegate {
public:
    void show(uintptr_t) override { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }
    void hide(uintptr_t) override { SetCursor(nullptr); }
};

class MapViewFrameListener : public MapViewManagerListener {
public:
    explicit MapViewFrameListener(MapViewWindow* window) : m_window(window) {}
    void onFrameDrawn() override {
        if (!m_window->viewHost().swapBuffers()) {
            logError(L"glSwapBuffer Error!");
            return;
        }
        InvalidateRect(m_window->m_hWnd, nullptr, FALSE);
    }
    // The map pauses while the window is inactive over the map, and while the panorama viewer has the
    // screen (and the GL context).
    void onBeforeFrame() override {
        bool busy = false;
        if (strevioModeValue == kStrevioModeMap) {
            busy = !m_window->isActive();
        } else if (strevioModeValue == kStrevioModeViewer) {
            busy = true;
        }
        MapViewRedrawFlags::instance()->setBusy(busy);
    }
    void onTap(MapViewUiEvent*) override { MapCommandFacade::instance()->hideAllInfo(); }
    // With the walker on the map a long press moves it to the photograph nearest the centre; otherwise the
    // map's own menu opens where the finger rests, over the main frame.
    void onLongPress() override {
        StrevioPointOverlayHolder* panorama = StrevioPointOverlayHolder::instance();
        if (panorama->isWalkerShown() &&
            panorama->walker()->moveTo(MapCamera::instance()->displayed()->getCenter(), true)) {
            return;
        }
        buildMapContextMenu(::GetParent(m_window->m_hWnd), m_window->m_hWnd);
    }

private:
    MapViewWindow* m_window;
};

void plugEngineParts() {
    if (gPartsPlugged) {
        return;
    }
    gPartsPlugged = true;
    enginehost::plugEngineParts(); // the program's own parts, every host by the host rule
}

void notifyStartup(WPARAM result) {
    if (gStartupListener) {
        SendMessageW(gStartupListener, WM_USER, result, 0);
    }
}

} // namespace

int32_t stylusCoordinate(uint16_t raw, bool clamp, int32_t limit) {
    if (!clamp) {
        return raw;
    }
    if (raw & 0x8000) {
        return 0;
    }
    return raw > limit ? limit : raw;
}

void MapViewWindow::setStartupListener(HWND window) {
    gStartupListener = window;
}

void MapViewWindow::setViewHostFactory(MapViewHost* (*factory)()) {
    gViewHostFactory = factory;
}

MapViewWindow::MapViewWindow() : m_lastTouch(0, 0, kCoordSystemCong), m_lastTouchTime(nowSeconds()) {}

MapViewWindow::~MapViewWindow() {
    if (m_hWnd) {
        DestroyWindow();
    }
    releaseAndClear(m_navControl);
    releaseAndClear(m_zoomControl);
    delete m_host;
}

LRESULT MapViewWindow::onCreate(UINT, WPARAM, LPARAM, BOOL&) {
    plugEngineParts();
    if (!m_host) {
        // The host takes its EGL context from the parts just plugged in.
        m_host = gViewHostFactory ? gViewHostFactory() : new MapViewHost();
    }
    MapEnginePlatformAbstraction* engine = new MapEnginePlatformAbstractionWin();
    MapEngine::getInstance()->set(engine); // the engine keeps its own reference
    engine->release();
    setModuleInstance(GetModuleHandleW(nullptr));
    setMapViewWindow(m_hWnd);
    BusyCursorHandler* busy = new BusyCursorHandler();
    BusyIndicatorHolder::instance()->setDelegate(busy);
    busy->release();
    return 0;
}

LRESULT MapViewWindow::onSize(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    handled = FALSE; // the default processing follows
    if (wParam == SIZE_MINIMIZED) {
        return 0;
    }
    RECT r;
    GetWindowRect(&r);
    initOrResize(static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
    return 0;
}

void MapViewWindow::initOrResize(float width, float height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    if (!m_engineInitialized) {
        initEngine(width, height);
        return;
    }
    m_host->resize(width, height);
    requestMapRedraw();
}

void MapViewWindow::initEngine(float width, float height) {
    if (m_engineInitialized) {
        logWarn(L"engine already initialized");
        return;
    }
    if (!m_dc) {
        m_dc = ::GetDC(m_hWnd);
    }
    if (!m_host->attach(m_hWnd, m_dc)) {
        logError(L"cannot init egl!!!");
        ::ReleaseDC(m_hWnd, m_dc);
        m_dc = nullptr;
        notifyStartup(kEngineFailed);
        return;
    }
    m_host->initEngine(width, height);
    if (!restoreSavedViewpoint()) {
        // A first run shows the default view the way a found position is shown: address and marker.
        CoordPoint wgs = defaultViewpoint()->getCenter().toWgs84();
        centreMapOnPosition(wgs.x, wgs.y); // latitude, longitude
    }
    applyMapSettings();
    m_host->start();
    MapViewFrameListener* listener = new MapViewFrameListener(this);
    MapViewManager::getInstance()->addFrameListener(listener);
    m_frameListener = listener; // the manager holds it; the window takes it off again when it goes
    listener->release();
    ViewConfiguration::instance()->setShownAreaProbe([this](Rect& area) { return shownArea(area); });
    enginehost::watchFirstCompleteFrame(); // the start-up benchmark's, when it asks
    createZoomControl();
    createNavControl();
    m_host->resize(width, height);
    requestMapRedraw();
    installDatabaseFiles();
    m_engineInitialized = 1;
    gEngineStarted = true;
    notifyStartup(kEngineStarted);
}

bool MapViewWindow::mapWorkUnderWay() {
    if (NetConnectionWin::requestsUnderWay() > 0) {
        return true;
    }
    // A map under a screen is paused (no frame steps): what it would still fetch or move waits for its
    // return and is not work that the screen will show.
    const App* app = App::instance();
    if (!gEngineStarted || !app || app->isAnimating() != 1) {
        return false;
    }
    const TileClient* tiles = LayerRegistry::instance()->tileClient();
    if (tiles && (tiles->runningCount() > 0 || tiles->queuedCount() > 0)) {
        return true;
    }
    const MapCamera* camera = MapCamera::instance();
    const CoordPoint shown = camera->displayed()->getCenter(), target = camera->target()->getCenter();
    return shown.x != target.x || shown.y != target.y ||
           camera->displayed()->getScale() != camera->target()->getScale() || camera->flingVelocityX() != 0 ||
           camera->flingVelocityY() != 0;
}

bool MapViewWindow::restoreSavedViewpoint() {
    Settings* settings = Settings::instance();
    MapCamera* camera = MapCamera::instance();
    float zoom = 0;
    bool saved = !settings->m_firstRun && acceptStoredZoom(settings->m_zoom, zoom);
    // A stored scale the camera cannot use counts as no stored view: the map opens at the default one.
    MapViewpoint* from = defaultViewpoint();
    CoordPoint centre =
        saved ? CoordPoint(settings->m_viewX, settings->m_viewY, kCoordSystemWcong) : from->getCenter();
    float scale = saved ? zoom : from->getScale();
    camera->target()->setCenter(centre);
    camera->target()->setScale(scale);
    camera->displayed()->assign(*camera->target());
    return saved;
}

void MapViewWindow::applyMapSettings() {
    Settings* settings = Settings::instance();
    LayerRegistry* layers = LayerRegistry::instance();
    if (settings->isNormalMap()) {
        layers->setBaseSubType(1);
    } else if (settings->isAerialMap()) {
        layers->setBaseSubType(2);
    } else if (settings->isHybridMap()) {
        layers->setBaseSubType(3);
    }
    layers->setLayerEnabled(kMapTypeBase, true);
    // The layers restored come with their services, as when the user picks them: the panorama's area
    // check, icons and walker; the traffic legend and its refresh.
    if (settings->isPanoramaLayer()) {
        switchPanoramaLayer(true);
    }
    StrevioMode::instance()->sync();
    if (settings->isTrafficLayer()) {
        TrafficRefreshService::instance()->setEnabled(true);
    }
}

void MapViewWindow::onFrameTimer(UINT_PTR, LPARAM) {
    if (!m_engineInitialized) {
        return;
    }
    m_host->loopStep();
    if (nowSeconds() - m_lastTouchTime > kZoomControlIdleSeconds) {
        setZoomControlVisible(false);
    }
}

void MapViewWindow::createZoomControl() {
    MapControlFactory factory;
    bool left = Settings::instance()->isZoomControlLeft();
    m_zoomControl = factory.createZoomControl(left ? kZoomSideLeft : kZoomSideRight);
    MapViewEntryManager::instance()->registerEntry(m_zoomControl);
    m_zoomControl->layout();
    m_zoomControl->setVisibleAnimated(true, false, false);
    m_zoomShown = true; // shown without animation at start
    setZoomControlSide(!left);
}

void MapViewWindow::createNavControl() {
    MapControlFactory factory;
    m_navControl = factory.createSearchItemNavControl();
    MapViewEntryManager::instance()->registerEntry(m_navControl);
    m_navControl->layout();
    m_navControl->setVisible(false);
    m_navShown = false;
}

void MapViewWindow::setZoomControlVisible(bool visible) {
    if (visible == m_zoomShown) {
        return;
    }
    m_zoomShown = visible;
    if (m_zoomControl) {
        // Shown with its fade, hidden at once.
        m_zoomControl->setVisibleAnimated(visible, visible, false);
    }
}

void MapViewWindow::setZoomControlSide(bool right) {
    if (m_zoomControl) {
        m_zoomControl->setSide(right ? kZoomSideRight : kZoomSideLeft);
    }
    // The panorama walker's button keeps to the zoom buttons' side.
    if (WalkerControl* walker = StrevioPointOverlayHolder::instance()->walkerControl()) {
        const int32_t alignment = right ? kControlAlignRight : kControlAlignLeft;
        WalkerButton* button = walker->button();
        walker->setAlignment(alignment);
        button->setAlignment(alignment);
        walker->layout();
        button->layout();
    }
    requestMapRedraw();
}

void MapViewWindow::setNavControlVisible(bool visible) {
    if (visible && getMapMode() == kMapModeSearch) {
        SearchResultItemList* items = currentSearchResults();
        visible = items && items->count() > 1; // one result has nothing to step to
    }
    m_navShown = visible;
    if (m_navControl) {
        m_navControl->setVisible(visible);
        for (MapViewEntry* b : {static_cast<MapViewEntry*>(m_navControl->previousButton()),
                                static_cast<MapViewEntry*>(m_navControl->nextButton())}) {
            b->setVisible(visible);
        }
    }
    requestMapRedraw();
}

bool MapViewWindow::shownArea(Rect& area) {
    RECT box{}, client{};
    const int kind = m_wholeFrame || !m_dc ? 0 : GetClipBox(m_dc, &box);
    if (kind == 0 || !GetClientRect(&client)) {
        return false;
    }
    if (kind == NULLREGION) {
        area = Rect(0, 0, 0, 0);
        return true;
    }
    if (EqualRect(&box, &client)) {
        return false;
    }
    // Client rows count from the top, the view's from the bottom.
    area = Rect(static_cast<float>(box.left), static_cast<float>(client.bottom - box.bottom),
                static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top));
    return true;
}

void MapViewWindow::drawForReading() {
    makeGlCurrent(1);
    if (!m_engineInitialized || strevioModeValue == kStrevioModeViewer) {
        return; // the viewer draws with the GL context; what the map drew last stays
    }
    m_wholeFrame = true;
    MapViewManager::getInstance()->drawForReading();
    m_wholeFrame = false;
}

void MapViewWindow::makeGlCurrent(int) {
    if (m_host) {
        m_host->makeCurrent(true);
    }
}

LRESULT MapViewWindow::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    BeginPaint(m_hWnd, &ps);
    // The map is drawn by the draw loop only; a paint just tells when the engine's view lost the window's
    // size.
    if (m_engineInitialized) {
        RECT r;
        GetClientRect(&r);
        ViewConfiguration* view = ViewConfiguration::instance();
        float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
        if (w != view->width() || h != view->height()) {
            logWarn(L"viewSize mismatch: (%f, %f), (%f, %f)", w, h, view->width(), view->height());
        }
    }
    EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT MapViewWindow::onStylus(UINT message, WPARAM, LPARAM lParam, BOOL&) {
    if (!m_engineInitialized) {
        return 0;
    }
    int32_t screenW = 0, screenH = 0;
    Settings::instance()->getScreenSize(screenW, screenH);
    bool clamp = message != WM_LBUTTONDOWN;
    int32_t x = stylusCoordinate(LOWORD(lParam), clamp, screenW);
    int32_t y = stylusCoordinate(HIWORD(lParam), clamp, screenH);
    if (message == WM_MOUSEMOVE && !m_touching) {
        return 0; // no stylus down
    }
    MapViewManager* manager = MapViewManager::getInstance();
    MapViewUiEvent* event = new MapViewUiEvent(x, y, m_lastTouch);
    autorelease(event);
    double now = event->getTime();
    if (message == WM_LBUTTONDOWN) {
        ::SetCapture(m_hWnd);
        manager->touchBegan(event);
        m_touching = true;
        m_lastTouch = event->getPosition();
        setZoomControlVisible(true);
    } else if (message == WM_MOUSEMOVE) {
        // Events closer than 15 ms look like one sample to the fling; their stamps are moved apart.
        if (now - m_lastTouchTime < 0.015) {
            event->adjustTimestamp();
        }
        manager->touchMoved(event);
        m_lastTouch = event->getPosition();
    } else {
        ReleaseCapture();
        manager->touchEnded(event);
        m_touching = false;
        m_lastTouch = Coordinate(0, 0, kCoordSystemCong);
    }
    m_lastTouchTime = now;
    return 0;
}

LRESULT MapViewWindow::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_frameListener) {
        // The manager outlives the window: a later view must not get this window's frames.
        MapViewManager::getInstance()->removeFrameListener(m_frameListener);
        m_frameListener = nullptr;
        ViewConfiguration::instance()->setShownAreaProbe(nullptr);
    }
    LayerRegistry::instance()->cancelRequests();
    MapViewEntryManager::instance()->_removeAllViews();
    if (m_engineInitialized) {
        m_host->terminate();
    }
    if (m_dc) {
        ::ReleaseDC(m_hWnd, m_dc);
        m_dc = nullptr;
    }
    return 1;
}
