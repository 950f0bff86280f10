#include "foundation/engine/EngineSeams.h"

namespace seam {

namespace {
MapCoreViewHolder* gMapCoreViewHolder = nullptr;
SearchOverlayHolder* gSearchOverlayHolder = nullptr;
RouteOverlayHolder* gRouteOverlayHolder = nullptr;
StrevioPointOverlayHolder* gStrevioPointOverlayHolder = nullptr;
MapViewEntryManager* gMapViewEntryManager = nullptr;
LayerRegistry* gLayerRegistry = nullptr;
ImageAnchorRegistry* gImageAnchorRegistry = nullptr;
ServiceInterface* gTrafficRefreshService = nullptr;
EglContextFactory gEglContextFactory = nullptr;
DeviceContextFunctions gDeviceContextFunctions = {nullptr, nullptr, nullptr};
} // namespace

void EngineTargets::setMapCoreViewHolder(MapCoreViewHolder* holder) {
    gMapCoreViewHolder = holder;
}
MapCoreViewHolder* EngineTargets::mapCoreViewHolder() {
    return gMapCoreViewHolder;
}
void EngineTargets::setSearchOverlayHolder(SearchOverlayHolder* holder) {
    gSearchOverlayHolder = holder;
}
SearchOverlayHolder* EngineTargets::searchOverlayHolder() {
    return gSearchOverlayHolder;
}
void EngineTargets::setRouteOverlayHolder(RouteOverlayHolder* holder) {
    gRouteOverlayHolder = holder;
}
RouteOverlayHolder* EngineTargets::routeOverlayHolder() {
    return gRouteOverlayHolder;
}
void EngineTargets::setStrevioPointOverlayHolder(StrevioPointOverlayHolder* holder) {
    gStrevioPointOverlayHolder = holder;
}
StrevioPointOverlayHolder* EngineTargets::strevioPointOverlayHolder() {
    return gStrevioPointOverlayHolder;
}
void EngineTargets::setMapViewEntryManager(MapViewEntryManager* manager) {
    gMapViewEntryManager = manager;
}
MapViewEntryManager* EngineTargets::mapViewEntryManager() {
    return gMapViewEntryManager;
}
void EngineTargets::setLayerRegistry(LayerRegistry* registry) {
    gLayerRegistry = registry;
}
LayerRegistry* EngineTargets::layerRegistry() {
    return gLayerRegistry;
}
void EngineTargets::setImageAnchorRegistry(ImageAnchorRegistry* registry) {
    gImageAnchorRegistry = registry;
}
ImageAnchorRegistry* EngineTargets::imageAnchorRegistry() {
    return gImageAnchorRegistry;
}
void EngineTargets::setTrafficRefreshService(ServiceInterface* service) {
    gTrafficRefreshService = service;
}
ServiceInterface* EngineTargets::trafficRefreshService() {
    return gTrafficRefreshService;
}
void EngineTargets::setEglContextFactory(EglContextFactory factory) {
    gEglContextFactory = factory;
}
EglContextFactory EngineTargets::eglContextFactory() {
    return gEglContextFactory;
}
void EngineTargets::setDeviceContextFunctions(const DeviceContextFunctions& functions) {
    gDeviceContextFunctions = functions;
}
const DeviceContextFunctions& EngineTargets::deviceContextFunctions() {
    return gDeviceContextFunctions;
}

void EngineTargets::clear() {
    gMapCoreViewHolder = nullptr;
    gSearchOverlayHolder = nullptr;
    gRouteOverlayHolder = nullptr;
    gStrevioPointOverlayHolder = nullptr;
    gMapViewEntryManager = nullptr;
    gLayerRegistry = nullptr;
    gImageAnchorRegistry = nullptr;
    gTrafficRefreshService = nullptr;
    gEglContextFactory = nullptr;
    gDeviceContextFunctions = {nullptr, nullptr, nullptr};
}

} // namespace seam
