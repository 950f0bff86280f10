#include "PanoramaLayer.h"

#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/view/MapViewManager.h"
#include "services/panorama/map/StrevioLayer.h"

namespace mapview {

void installPanorama() {
    StrevioPlatformAbstractionWin::setViewFactory(&StrevioViewFactoryWin::make);
    StrevioMode::instance()->plugIn();
}

void showPanoramaLayer() {
    StrevioMode* layer = StrevioMode::instance();
    layer->setEnabled(true);
    layer->apply();
    MapViewManager::getInstance()->refreshTiles();
}

} // namespace mapview
