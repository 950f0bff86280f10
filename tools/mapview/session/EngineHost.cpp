/*
 * Passes a host's factories to the core platform abstraction and its device-context calls to their
 * seam slot, then runs the engine's own registrations for EGL contexts, views, layers, overlays,
 * image anchors and services.
 */
#include "EngineHost.h"

#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/gl/EglContext.h"
#include "map/image/ImageRegistry.h"
#include "map/layer/LayerRegistry.h"
#include "map/view/MapViewManager.h"
#include "services/route/RouteManager.h"

namespace enginehost {

void plugEngineParts(const HostParts& parts) {
    MapCorePlatformAbstractionWin::Factories factories;
    // The pointers are passed on as they are, null ones included; no factory is called in this
    // function.
    factories.viewFactory = parts.coreViews;
    factories.netConnection = parts.netConnection;
    factories.drawableBuilder = parts.drawableBuilder;
    factories.textRasterizer = parts.textRasterizer;
    factories.syncNetConnection = parts.syncNetConnection;
    MapCorePlatformAbstractionWin::setFactories(factories);
    seam::engineParts.deviceContexts.set(parts.deviceContexts);

    EglContext::registerFactory();
    registerMapViewTargets();
    registerMapLayerTargets();
    registerMapOverlayTargets();
    ImageAnchorRegistry::install();
    registerMapServiceTargets();
}

} // namespace enginehost
