// What the map view manager and the command facade call in the drawing, tile and info-window code. Those
// parts fill the slots of mapViewParts at start-up (process-lifetime objects, not retained); until one is
// filled, the call that would reach it does nothing.
#pragma once

#include <cstdint>

#include "foundation/core/SeamSlot.h"
#include "foundation/geo/Geometry.h"
#include "map/tile/TileRange.h"

class AnimationRenderer;
class BaseObject;
class MapViewpoint;

// The frame drawer: GL state, clearing, one frame, and the map's animation renderer.
class MapFrameDrawer {
public:
    // Resizes the renderer, lays the entries out for the size and constrains the camera target.
    virtual void onViewSizeChanged(float width, float height) = 0;
    virtual void initGlState() = 0;
    virtual void clearScreen() = 0;
    // Clear, grid, tiles, entries.
    virtual void drawFrame() = 0;
    // A new renderer with one reference for the caller.
    virtual AnimationRenderer* createAnimationRenderer() = 0;

protected:
    ~MapFrameDrawer() = default;
};

// The tile side of the layer registry.
class MapTileRefresher {
public:
    // A tile command of the viewpoint with its reference viewpoint (may be null); keepRequests keeps the
    // queued requests while an animation or a fling passes through.
    virtual void updateTiles(const MapViewpoint* viewpoint, const MapViewpoint* reference,
                             bool keepRequests) = 0;
    // Hands the memory-cached tiles of the viewpoint's range to the tile layer at once.
    virtual void refreshWithCommand(const MapViewpoint* viewpoint, const MapViewpoint* reference) = 0;
    virtual TileRange computeVisibleTileRange(const MapViewpoint* viewpoint) = 0;
    // The tile layer's before-draw step (texture uploads within the frame budget).
    virtual void tileLayerBeforeDraw() = 0;
    // Releases every tile of the tile layer's list.
    virtual void clearTiles() = 0;

protected:
    ~MapTileRefresher() = default;
};

// Scrolls a frame (view coordinates) into view: moves the camera target, animated, and asks for a redraw.
class MapEntryScroller {
public:
    virtual void scrollRectIntoView(const Rect& frame) = 0;

protected:
    ~MapEntryScroller() = default;
};

// The info windows and the location marker the command facade shows and hides.
class MapInfoWindowControl {
public:
    // The core holder's info window, without animation.
    virtual void hideInfoWindow() = 0;
    // The info window of the panorama point overlay, when it has one.
    virtual void hidePanoramaInfoWindow() = 0;
    virtual void hideLocationMarker() = 0;
    // The core info window takes the source, is marked for layout and shown with animation.
    virtual void showInfoWindowFor(BaseObject* source) = 0;

protected:
    ~MapInfoWindowControl() = default;
};

struct MapViewParts {
    SeamSlot<MapFrameDrawer*> frameDrawer;
    SeamSlot<MapTileRefresher*> tileRefresher;
    SeamSlot<MapEntryScroller*> entryScroller;
    SeamSlot<MapInfoWindowControl*> infoWindowControl;

    // Empties every slot (tests).
    void clear() {
        frameDrawer.clear();
        tileRefresher.clear();
        entryScroller.clear();
        infoWindowControl.clear();
    }
};

inline MapViewParts mapViewParts;
