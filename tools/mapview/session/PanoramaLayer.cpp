/*
 * Switches the panorama mode on, applies it, then has the map refresh its tiles.
 */
#include "PanoramaLayer.h"

#include "map/view/MapViewManager.h"
#include "services/panorama/map/StrevioLayer.h"

namespace mapview {

void showPanoramaLayer() {
    StrevioMode* layer = StrevioMode::instance();
    layer->setEnabled(true);
    layer->apply();
    MapViewManager::getInstance()->refreshTiles();
}

} // namespace mapview
