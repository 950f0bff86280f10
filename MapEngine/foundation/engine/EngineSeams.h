// What the engine's start-up calls in the map engine and the map services, named by the role each part
// plays for the start-up. Those subsystems fill the slots of seam::engineParts (process-lifetime parts, so
// the slots do not retain them); while one is empty, the start-up step that would call it is skipped. The
// view factories and their products are counted objects and follow the usual ownership rules.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/core/SeamSlot.h"
#include "platform/types.h"

class ServiceInterface;

namespace seam {

// A view the start-up makes and places (a marker, an overlay group, a control).
class PlacedView : public BaseObject {
public:
    // Without animation.
    virtual void setVisible(bool visible) = 0;
};

// The core view factory. Each product comes with one reference for the caller.
class MapCoreViewFactory : public BaseObject {
public:
    virtual PlacedView* createLocationMarker() = 0;
    virtual PlacedView* createInfoWindow() = 0;
    virtual PlacedView* createInfoPanelGroup() = 0;
    virtual PlacedView* createCopyrightControl() = 0;
    virtual PlacedView* createDebugLayerControl() = 0;
};

class MapSearchViewFactory : public BaseObject {
public:
    virtual PlacedView* createSearchOverlayGroup() = 0;
    // The pin of one result item (one reference for the caller); null for an object that is none.
    virtual PlacedView* createSearchResultMarker(BaseObject* item) = 0;
};

class MapRouteViewFactory : public BaseObject {
public:
    virtual PlacedView* createRouteOverlayGroup() = 0;
    virtual PlacedView* createStartMarker() = 0;
    virtual PlacedView* createEndMarker() = 0;
    // A step marker for a route answer's step item.
    virtual PlacedView* createRouteResultMarker(BaseObject* item) = 0;
};

class StrevioViewFactory : public BaseObject {
public:
    virtual PlacedView* createWalkerOverlay() = 0;
    virtual PlacedView* createWalkerControl() = 0;
};

// Where the start-up places the views it made. Each setter unregisters the view it replaces and registers
// the new one.
class CoreViewTarget {
public:
    virtual void setLocationMarker(PlacedView* view) = 0;
    virtual void setInfoWindow(PlacedView* view) = 0;
    virtual void setInfoPanelGroup(PlacedView* view) = 0;
    virtual void setCopyrightControl(PlacedView* view) = 0;
    virtual void setDebugLayerControl(PlacedView* view) = 0;
    virtual PlacedView* copyrightControl() = 0;
    virtual PlacedView* debugLayerControl() = 0;

protected:
    ~CoreViewTarget() = default;
};

class SearchOverlayTarget {
public:
    virtual void setGroup(PlacedView* group) = 0;

protected:
    ~SearchOverlayTarget() = default;
};

class RouteOverlayTarget {
public:
    virtual void setOverlayGroup(PlacedView* group) = 0;
    // Kind 1 the start marker, 2 the end marker.
    virtual void setPointMarker(int32_t kind, PlacedView* marker) = 0;

protected:
    ~RouteOverlayTarget() = default;
};

class StrevioOverlayTarget {
public:
    virtual void setWalker(PlacedView* walker) = 0;
    virtual void setWalkerControl(PlacedView* control) = 0;

protected:
    ~StrevioOverlayTarget() = default;
};

// Readies the entry list before the views are placed.
class EntrySetup {
public:
    virtual void init() = 0;

protected:
    ~EntrySetup() = default;
};

// Puts the default layers in place.
class LayerSetup {
public:
    virtual void setDefault() = 0;

protected:
    ~LayerSetup() = default;
};

// Fills the image registry with the program's image ids, resource names and anchors.
class ImageSetup {
public:
    virtual void create() = 0;

protected:
    ~ImageSetup() = default;
};

// The rendering context of the map view window (its EGL display, surface and context).
class ViewRenderContext : public BaseObject {
public:
    virtual bool init(HWND window, HDC deviceContext) = 0;
    virtual void makeCurrent(bool bind) = 0;
    virtual bool swapBuffers() = 0;
    virtual bool recreateSurface() = 0;
    virtual void destroyContext() = 0;
    virtual void terminate() = 0;
};

typedef ViewRenderContext* (*ViewRenderContextFactory)(); // a new context with one reference

// The window system's device-context calls, until the engine binds the platform's own.
struct DeviceContextFunctions {
    HDC (*getDC)(HWND window);
    HDC (*getWindowDC)(HWND window);
    int (*releaseDC)(HWND window, HDC deviceContext);
};

struct EngineParts {
    SeamSlot<CoreViewTarget*> coreViews;
    SeamSlot<SearchOverlayTarget*> searchOverlays;
    SeamSlot<RouteOverlayTarget*> routeOverlays;
    SeamSlot<StrevioOverlayTarget*> strevioOverlays;
    SeamSlot<EntrySetup*> entrySetup;
    SeamSlot<LayerSetup*> layerSetup;
    SeamSlot<ImageSetup*> imageSetup;
    // The traffic refresh service's initialise and terminate interface.
    SeamSlot<ServiceInterface*> trafficRefresh;
    SeamSlot<ViewRenderContextFactory> renderContextFactory;
    SeamSlot<DeviceContextFunctions> deviceContexts;

    // Empties every slot (tests).
    void clear() {
        coreViews.clear();
        searchOverlays.clear();
        routeOverlays.clear();
        strevioOverlays.clear();
        entrySetup.clear();
        layerSetup.clear();
        imageSetup.clear();
        trafficRefresh.clear();
        renderContextFactory.clear();
        deviceContexts.clear();
    }
};

inline EngineParts engineParts;

} // namespace seam
