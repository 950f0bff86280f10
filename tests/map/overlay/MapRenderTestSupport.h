// Shared fixture of the overlay, control and box tests: the GL window of the image tests with the engine's
// image table, the entry manager, the map's animation renderer and a camera on a view of the window's size.
#pragma once

#include <GLES2/gl2.h>

#include "ImageTestSupport.h"
#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/NotificationCenter.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/image/ImageRegistry.h"
#include "map/layer/MapAnimationRenderer.h"
#include "map/overlay/MapCoreViewHolder.h"

class MapRenderTest : public PlatformImageTest {
protected:
    void SetUp() override {
        PlatformImageTest::SetUp();
        ImageAnchorRegistry::instance()->create();
        ViewConfiguration::instance()->setSize(kWidth, kHeight);
        MapCamera::instance()->resetToDefaults();
        MapViewEntryManager* manager = MapViewEntryManager::instance();
        if (!manager->isInitialized()) {
            manager->init();
        }
        AnimationRenderer* renderer = new MapAnimationRenderer();
        setAnimationRenderer(renderer);
        renderer->release();
    }
    void TearDown() override {
        InfoPanelMessage::clearShownForTest();
        MapViewEntryManager::instance()->_removeAllViews();
        MapCoreViewHolder::instance()->forgetAll();
        setAnimationRenderer(nullptr);
        MapCamera::instance()->resetToDefaults();
        ViewConfiguration::instance()->setSize(kDefaultScreenWidth, kDefaultScreenHeight);
        PlatformImageTest::TearDown();
    }

    // Draws every registered entry over a cleared frame, as the map drawer does after the tiles.
    void drawEntries(int r = 255, int g = 255, int b = 255) {
        clearTo(r, g, b);
        MapViewEntryManager::instance()->step();
        MapViewEntryManager::instance()->draw(_graphics);
    }

    // The view point of a map point.
    Coordinate screenOf(const CoordPoint& point) {
        return mapToScreen(point, MapCamera::instance()->displayed());
    }
    CoordPoint centre() { return MapCamera::instance()->displayed()->getCenter(); }
    // The map point dx, dy view pixels from the view's centre.
    CoordPoint nearCentre(double dx, double dy) {
        double unitsPerPixel = 1.25 / MapCamera::instance()->displayed()->getScale();
        CoordPoint c = centre();
        return CoordPoint(c.x + dx * unitsPerPixel, c.y + dy * unitsPerPixel, kCoordSystemWcong);
    }
};
