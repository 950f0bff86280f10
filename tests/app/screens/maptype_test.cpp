// The map-type window: marks from the settings, one mark per group, and what "완료" applies.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "map/layer/LayerRegistry.h"
#include "map/traffic/TrafficRefreshService.h"
#include "screen_support.h"
#include "screens/maptype/MapTypeSelector.h"
#include "services/panorama/map/StrevioLayer.h"

namespace {

using screentest::ScreenTest;

// Drives a real map-type window by taps on its rows and compares its marks with the settings
// singleton. open() builds the window from the current settings, so a test sets them first;
// tapRow() then changes only the window's marks. close() ends it with a command: 40003 drops the
// choice, 40004 applies it to the layer registry, the traffic service and the settings.
class MapType : public ScreenTest {
protected:
    MapTypeSelector* open() {
        auto* window = new MapTypeSelector();
        // With self-deletion off the object outlives its window, so close() can still read m_hWnd
        // and delete it exactly once.
        window->m_autoDelete = 0;
        EXPECT_NE(window->create(_frame, 0), nullptr);
        ShowWindow(window->m_hWnd, SW_SHOW);
        testui::pump();
        return window;
    }
    static void close(MapTypeSelector* window, UINT command) {
        PostMessageW(window->m_hWnd, WM_COMMAND, command, 0);
        testui::pump();
        EXPECT_FALSE(IsWindow(window->m_hWnd));
        delete window;
    }
    // Client coordinates of a row's middle, on the screen.
    static void tapRow(MapTypeSelector* window, int top) {
        // Thirty pixels below the row's top: the row at 268 is tapped at y = 298.
        POINT p{200, top + 30};
        ClientToScreen(window->m_hWnd, &p);
        testui::tap(p.x, p.y);
    }
    static std::vector<UINT> checked(MapTypeSelector* window) {
        std::vector<UINT> out;
        // The command ids run without gaps from the first map type to the last overlay, so results
        // come in ascending order and expected lists must name the map type first.
        for (UINT c = kMapTypeNormal; c <= kOverlayTraffic; ++c) {
            if (window->isChecked(c)) {
                out.push_back(c);
            }
        }
        return out;
    }
};

TEST_F(MapType, MarksFollowTheSettingsAndMoveWithinTheirGroupOnly) {
    Settings* s = Settings::instance();
    s->setNormalMap(0);
    s->setAerialMap(1);
    s->setLayerNone(0);
    s->setPanoramaLayer(1);
    MapTypeSelector* window = open();
    EXPECT_EQ(checked(window), (std::vector<UINT>{kMapTypeAerial, kOverlayPanorama}));
    tapRow(window, 268); // "지도+셀레스토"
    EXPECT_EQ(checked(window), (std::vector<UINT>{kMapTypeHybrid, kOverlayPanorama}));
    tapRow(window, 544); // "실시간 교통"
    EXPECT_EQ(checked(window), (std::vector<UINT>{kMapTypeHybrid, kOverlayTraffic}));
    for (int top : {0, 61, 337, 640}) { // the title, both headers, the warning
        tapRow(window, top);
    }
    EXPECT_EQ(checked(window), (std::vector<UINT>{kMapTypeHybrid, kOverlayTraffic}));
    testui::saveScreen("maptype_window.png");
    // Cancelling leaves the settings as they were.
    close(window, 40003);
    EXPECT_TRUE(s->isAerialMap());
    EXPECT_FALSE(s->isHybridMap());
    EXPECT_TRUE(s->isPanoramaLayer());
    EXPECT_FALSE(s->isTrafficLayer());
}

TEST_F(MapType, DoneAppliesTheChoiceToTheLayersAndTheSettingsStoreKeepsIt) {
    Settings* s = Settings::instance();
    s->setNormalMap(1);
    s->setLayerNone(1);
    MapTypeSelector* window = open();
    tapRow(window, 268);
    tapRow(window, 544);
    close(window, 40004);
    EXPECT_EQ(LayerRegistry::instance()->baseSubType(), 3);
    EXPECT_TRUE(LayerRegistry::instance()->contains(100));
    EXPECT_TRUE(TrafficRefreshService::instance()->isEnabled());
    EXPECT_FALSE(StrevioMode::instance()->isWanted());
    ASSERT_TRUE(s->save());
    // The old pointer dies with the instance; fetching and loading a new one proves that the
    // values come from the store, not from memory.
    Settings::destroyInstance();
    s = Settings::instance();
    ASSERT_TRUE(s->load());
    EXPECT_EQ(std::vector<bool>({s->isNormalMap(), s->isAerialMap(), s->isHybridMap(), s->isLayerNone(),
                                 s->isPanoramaLayer(), s->isTrafficLayer()}),
              std::vector<bool>({false, false, true, false, false, true}));

    // A group without any mark is left cleared and the layers are not touched for it.
    s->setNormalMap(0);
    s->setHybridMap(0);
    // 2 differs from the 3 applied above, so a base layer touched by the second "완료" would show.
    LayerRegistry::instance()->setBaseSubType(2);
    window = open();
    close(window, 40004);
    EXPECT_FALSE(s->isNormalMap() || s->isAerialMap() || s->isHybridMap());
    EXPECT_EQ(LayerRegistry::instance()->baseSubType(), 2);
    EXPECT_TRUE(s->isTrafficLayer());
    // The service is a singleton and would stay enabled for later tests.
    TrafficRefreshService::instance()->setEnabled(false);
}

} // namespace
