// The controller of the map view: turns touches into map gestures (drag, fling, tap, double tap, long
// press, pinch), drives the camera once per frame, hands touches to the map view entries first, tells
// the tile pipeline about new views, and runs the before-draw and draw steps of each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"
#include "foundation/geo/Geometry.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "map/view/MapViewParts.h"

class MapCamera;
class MapViewEntry;
class MapViewEntryManager;
class MapViewpoint;
class MapViewRedrawFlags;
class MapViewUiEvent;
class MapViewUiModel;
class ViewConfiguration;

// Gesture thresholds (window pixels, seconds of the event time stamps).
constexpr double kTapMaxSeconds = 0.5;
constexpr double kTapMaxTravel = 10.0;
constexpr double kDoubleTapMaxSeconds = 1.0;
constexpr double kDoubleTapMaxDistance = 40.0;
constexpr double kLongPressSeconds = 1.5;
constexpr double kLongPressMaxTravel = 12.0;
constexpr double kFlingSampleMaxPixels = 10000.0;
constexpr double kPinchZoomPerUnit = 0.004;

// Notifications the map view posts.
constexpr int32_t kNotificationMapMoved = 20;
constexpr int32_t kNotificationMapLongPress = 21;

class MapViewManagerListener : public BaseObject {
public:
    // After each drawn frame (the platform swaps the buffers here).
    virtual void onFrameDrawn() {}
    // Before each frame.
    virtual void onBeforeFrame() {}
    virtual void onTap(MapViewUiEvent* event) {}
    virtual void onDoubleTap(MapViewUiEvent* event) {}
    virtual void onLongPress() {}
    // The drag vector in view pixels.
    virtual void onMapMoved(const Coordinate& vector) {}
};

class MapViewManager : public seam::MapFrame {
public:
    static MapViewManager* getInstance();
    virtual ~MapViewManager();

    // Size rounded up to whole pixels; GL state, the first clear and the animation renderer.
    void init(float width, float height) override;
    void resizeView(float width, float height) override;
    void startTileRefresh() override;
    bool onBeforeDraw() override;
    bool draw() override;
    // A frame into the back buffer that is not shown, also while the map pauses: for reading it back.
    bool drawForReading();

    // Window coordinates, clamped to the view by the platform.
    void touchBegan(MapViewUiEvent* event);
    void touchMoved(MapViewUiEvent* event);
    void touchEnded(MapViewUiEvent* event);

    void setCenter(const CoordPoint& point);
    void setCenterAndLevel(const CoordPoint& point, double level);
    // The map coordinate under the current touch position.
    CoordPoint touchPointOnMap() const;
    void refreshTiles();
    // The same command, keeping the tile client's queued requests (an animation or fling starts).
    void prepareRefreshTiles();
    // Only when the displayed viewpoint's visible tile range changed: the cached tiles of the new range.
    void refreshTilesIfRangeChanged();
    void rememberPreviousViewpoint(const MapViewpoint* viewpoint);
    // Scrolled into view once the camera rests (not retained).
    void setPendingEntry(MapViewEntry* entry) { _pendingEntry = entry; }
    void addFrameListener(MapViewManagerListener* listener);
    void removeFrameListener(MapViewManagerListener* listener);
    CoordBounds displayedViewBounds() const;
    CoordBounds targetViewBounds() const;

    bool isInitialized() const { return _initialized != 0; }
    const MapViewpoint* previousViewpoint() const { return _previousViewpoint; }
    const MapViewpoint* touchDownViewpoint() const { return _touchDownViewpoint; }
    TileRange lastTileRange() const { return _lastTileRange; }
    MapViewEntry* pendingEntry() const { return _pendingEntry; }

    // Back to the state before init, listeners removed (tests).
    void resetForTest();

private:
    MapViewManager();

    void doubleTap(MapViewUiEvent* event);
    void longPress();
    // A gesture whose end will not be seen (it arrives, or arrived, while busy) ends without effect, so
    // the draw loop's paused jobs resume.
    void abandonGesture();
    void applyViewSize(float width, float height);
    CoordBounds boundsOf(const MapViewpoint* viewpoint) const;
    template <class Fn> void forEachListener(Fn fn);

    MapViewRedrawFlags* _redrawFlags;
    ViewConfiguration* _viewConfiguration;
    MapViewUiModel* _uiModel;
    MapViewpoint* _displayed;
    MapViewpoint* _touchDownViewpoint = nullptr;
    MapCamera* _camera;
    MapViewEntryManager* _entryManager;
    std::vector<MapViewManagerListener*> _listeners;
    TileRange _lastTileRange;
    MapViewEntry* _pendingEntry = nullptr;
    MapViewpoint* _previousViewpoint = nullptr;
    uint8_t _initialized = 0;
};

// The command object through which the application and the services move the map and show or hide the
// info window.
class MapCommandFacade {
public:
    static MapCommandFacade* instance();
    virtual ~MapCommandFacade() = default;

    virtual void moveToAtLevel(const CoordPoint& point, double level);
    virtual void moveTo(const CoordPoint& point);
    // Zoomed-out views (fractional level 2 or more) come to level 2; closer views keep their level.
    virtual void focusOn(const CoordPoint& point);
    virtual void clearTiles();
    virtual void hideInfoWindows();
    virtual void hideAllInfo();
    // Always animated; the second argument callers pass is not used.
    virtual void showInfoWindowFor(BaseObject* source, bool animated = true);

private:
    MapCommandFacade() = default;
};

// Registers the map view manager, the redraw flags, the entry manager and the search overlay holder with
// the draw loop's and the start-up's seams. Called once before the engine starts.
void registerMapViewTargets();
