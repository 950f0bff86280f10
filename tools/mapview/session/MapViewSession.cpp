/*
 * Brings the map engine up on a window in three steps and turns mouse messages into touches for
 * the map view manager. The services go in first, then the engine is attached to the window, then
 * started. The steps meet in process-wide singletons and in the host the caller passes in, so
 * their order matters.
 */
#include "MapViewSession.h"

#include "host/EngineHost.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/core/Log.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/view/MapViewManager.h"

namespace mapview {

namespace {

// Presents each frame the manager reports as drawn. It borrows the host, which has to outlive it;
// a failed swap is only logged.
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

} // namespace

// Each event is built with the position of the one before it, so m_lastTouch is replaced only
// afterwards. The event is autoreleased: callers hand it on without releasing it.
MapViewUiEvent* MapStylus::touchEvent(LPARAM lp) {
    MapViewUiEvent* event = new MapViewUiEvent(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), m_lastTouch);
    // Events closer than 15 ms look like one sample to the fling; the handset nudges their stamps apart.
    if (event->getTime() - m_lastEventTime < 0.015) {
        event->adjustTimestamp();
    }
    // Read again after the nudge, so the next event is compared with the adjusted stamp.
    m_lastEventTime = event->getTime();
    m_lastTouch = event->getPosition();
    autorelease(event);
    return event;
}

void installEngineServices() {
    createGlobalAutoreleasePool();
    // The application fills the text table at start; the engine's views look their texts up there.
    LocalizedTextTable::instance()->initialize();
    setServiceMode(kDefaultServiceMode);
    enginehost::plugEngineParts();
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

bool MapStylus::handle(HWND window, UINT message, LPARAM lParam) {
    MapViewManager* manager = MapViewManager::getInstance();
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(window);
        m_touching = true;
        // A new drag starts from its own press; otherwise its first event would be measured from
        // where the previous drag ended.
        m_lastTouch = Coordinate(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), kCoordSystemCong);
        manager->touchBegan(touchEvent(lParam));
        return true;
    case WM_MOUSEMOVE:
        if (m_touching) {
            manager->touchMoved(touchEvent(lParam));
        }
        // Moves without a press count as handled too, but reach no one.
        return true;
    case WM_LBUTTONUP:
        if (m_touching) {
            ReleaseCapture();
            m_touching = false;
            manager->touchEnded(touchEvent(lParam));
        }
        return true;
    }
    return false;
}

} // namespace mapview
