/*
 * Builds the walker with its images and window, and the walker control, for placing on the map.
 */
#include "services/panorama/map/StrevioViewFactoryWin.h"

#include "map/box/ImageBox.h"
#include "map/control/EngineControls.h"
#include "map/factory/PanoramaViews.h"
#include "map/factory/ViewHelpers.h"
#include "map/infowindow/InfoWindow.h"
#include "services/panorama/map/StrevioMapHelpers.h"
#include "services/panorama/map/WalkerOverlay.h"

using namespace strevio;

seam::StrevioViewFactory* StrevioViewFactoryWin::make() {
    return new StrevioViewFactoryWin();
}

seam::PlacedView* StrevioViewFactoryWin::createWalkerOverlay() {
    struct Image {
        int32_t entry, id;
    };
    // Pairs each image set entry with its image id; for example, 1401 goes to kWalkerSelectedLeft,
    // entry 5.
    const Image images[] = {{kEntryImageNormal, 1400},    {kWalkerSelectedLeft, 1401},
                            {kWalkerSelectedRight, 1402}, {kEntryImageShadow, 1403},
                            {kWalkerShadowLeft, 1404},    {kWalkerShadowRight, 1405}};
    WalkerOverlay* walker = WalkerOverlay::create();
    // Not released again here, so the caller receives this reference with the walker.
    walker->retain();
    for (const Image& image : images) {
        walker->images().set(ImageBox::createForImageId(image.id), image.entry);
    }
    walker->setZOrder(3.0f);
    WalkerInfoWindow* window = WalkerInfoWindow::create();
    dressInfoWindow(window, window);
    // Walker and window are linked both ways: the window knows its parent, and the walker gives
    // out its window, which updateHints includes in its on-screen test.
    window->setParent(walker);
    walker->setInfoWindow(window);
    return walker;
}

seam::PlacedView* StrevioViewFactoryWin::createWalkerControl() {
    return createWalkerControlView();
}
