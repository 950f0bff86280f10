// What the engine's start-up calls in the map engine and the map services. Those subsystems register
// their objects here (process-lifetime singletons, so the holder does not retain them); while one is
// missing, the start-up step that would call it is skipped. The view factories and their products are
// counted objects and follow the usual ownership rules.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "platform/types.h"

class ServiceInterface;

namespace seam {

// A map view entry as the start-up handles it.
class MapViewEntry : public BaseObject {
public:
    // Without animation.
    virtual void setVisible(bool visible) = 0;
};

// The core view factory. Each product comes with one reference for the caller.
class MapCoreViewFactory : public BaseObject {
public:
    virtual MapViewEntry* createLocationMarker() = 0;
    virtual MapViewEntry* createInfoWindow() = 0;
    virtual MapViewEntry* createInfoPanelGroup() = 0;
    virtual MapViewEntry* createCopyrightControl() = 0;
    virtual MapViewEntry* createDebugLayerControl() = 0;
};

class MapSearchViewFactory : public BaseObject {
public:
    virtual MapViewEntry* createSearchOverlayGroup() = 0;
};

class MapRouteViewFactory : public BaseObject {
public:
    virtual MapViewEntry* createRouteOverlayGroup() = 0;
    virtual MapViewEntry* createStartMarker() = 0;
    virtual MapViewEntry* createEndMarker() = 0;
};

class StrevioViewFactory : public BaseObject {
public:
    virtual MapViewEntry* createWalkerOverlay() = 0;
    virtual MapViewEntry* createWalkerControl() = 0;
};

// Holders whose setters unregister the entry they replace and register the new one.
class MapCoreViewHolder {
public:
    virtual void setLocationMarker(MapViewEntry* view) = 0;
    virtual void setInfoWindow(MapViewEntry* view) = 0;
    virtual void setInfoPanelGroup(MapViewEntry* view) = 0;
    virtual void setCopyrightControl(MapViewEntry* view) = 0;
    virtual void setDebugLayerControl(MapViewEntry* view) = 0;
    virtual MapViewEntry* copyrightControl() = 0;
    virtual MapViewEntry* debugLayerControl() = 0;

protected:
    ~MapCoreViewHolder() = default;
};

class SearchOverlayHolder {
public:
    virtual void setGroup(MapViewEntry* group) = 0;

protected:
    ~SearchOverlayHolder() = default;
};

class RouteOverlayHolder {
public:
    virtual void setOverlayGroup(MapViewEntry* group) = 0;
    // Kind 1 the start marker, 2 the end marker.
    virtual void setPointMarker(int32_t kind, MapViewEntry* marker) = 0;

protected:
    ~RouteOverlayHolder() = default;
};

class StrevioPointOverlayHolder {
public:
    virtual void setWalker(MapViewEntry* walker) = 0;
    virtual void setWalkerControl(MapViewEntry* control) = 0;

protected:
    ~StrevioPointOverlayHolder() = default;
};

class MapViewEntryManager {
public:
    virtual void init() = 0;

protected:
    ~MapViewEntryManager() = default;
};

class LayerRegistry {
public:
    virtual void setDefault() = 0;

protected:
    ~LayerRegistry() = default;
};

// Fills the image registry with the program's image ids, resource names and anchors.
class ImageAnchorRegistry {
public:
    virtual void create() = 0;

protected:
    ~ImageAnchorRegistry() = default;
};

// The EGL display, surface and context of the map view window.
class EglContext : public BaseObject {
public:
    virtual bool init(HWND window, HDC deviceContext) = 0;
    virtual void makeCurrent(bool bind) = 0;
    virtual bool swapBuffers() = 0;
    virtual bool recreateSurface() = 0;
    virtual void destroyContext() = 0;
    virtual void terminate() = 0;
};

typedef EglContext* (*EglContextFactory)(); // a new context with one reference

// The window system's device-context calls, until the engine binds the platform's own.
struct DeviceContextFunctions {
    HDC (*getDC)(HWND window);
    HDC (*getWindowDC)(HWND window);
    int (*releaseDC)(HWND window, HDC deviceContext);
};

class EngineTargets {
public:
    static void setMapCoreViewHolder(MapCoreViewHolder* holder);
    static MapCoreViewHolder* mapCoreViewHolder();
    static void setSearchOverlayHolder(SearchOverlayHolder* holder);
    static SearchOverlayHolder* searchOverlayHolder();
    static void setRouteOverlayHolder(RouteOverlayHolder* holder);
    static RouteOverlayHolder* routeOverlayHolder();
    static void setStrevioPointOverlayHolder(StrevioPointOverlayHolder* holder);
    static StrevioPointOverlayHolder* strevioPointOverlayHolder();
    static void setMapViewEntryManager(MapViewEntryManager* manager);
    static MapViewEntryManager* mapViewEntryManager();
    static void setLayerRegistry(LayerRegistry* registry);
    static LayerRegistry* layerRegistry();
    static void setImageAnchorRegistry(ImageAnchorRegistry* registry);
    static ImageAnchorRegistry* imageAnchorRegistry();
    // The traffic refresh service's initialise and terminate interface.
    static void setTrafficRefreshService(ServiceInterface* service);
    static ServiceInterface* trafficRefreshService();
    static void setEglContextFactory(EglContextFactory factory);
    static EglContextFactory eglContextFactory();
    static void setDeviceContextFunctions(const DeviceContextFunctions& functions);
    static const DeviceContextFunctions& deviceContextFunctions();

    // Forgets every registration (tests).
    static void clear();
};

} // namespace seam
