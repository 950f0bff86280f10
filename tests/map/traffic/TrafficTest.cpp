// The traffic layer: on, off and on again refreshes on its own 300 s interval (virtual clock) with one legend
// message, and a refresh asks for every traffic tile of the view instead of handing cached ones back.
#include "TileTestSupport.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/core/Timer.h"
#include "map/box/TextBox.h"
#include "map/control/InfoPanelMessage.h"
#include "map/layer/LayerRegistry.h"
#include "map/traffic/TrafficLegend.h"
#include "map/traffic/TrafficRefreshService.h"
#include "platform/console.h"

using namespace tiletest;

class TrafficTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        host.layers = {kMapTypeBase, kMapTypeTraffic};
        LayerRegistry::instance()->resetForTest();
        LayerRegistry::instance()->setDefault();
        TrafficRefreshService::instance()->initialize();
        pointCamera(view());
        platform::beginConsoleCapture(); // no info panels here: their absence is logged
    }
    void TearDown() override {
        TrafficRefreshService::instance()->setEnabled(false);
        tickTimers();
        platform::endConsoleCapture();
        InfoPanelMessage::clearShownForTest();
        LayerRegistry::instance()->resetForTest();
        TileTest::TearDown();
    }
    // Seconds on the virtual clock, with the draw loop's timer pass every second.
    void advance(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            platform::advanceVirtualClock(1000);
            tickTimers();
        }
    }
    int trafficDeliveries() const {
        int n = 0;
        for (TileData* d : host.deliveries) {
            n += d->mapType() == kMapTypeTraffic;
        }
        return n;
    }
    TrafficRefreshService* traffic() { return TrafficRefreshService::instance(); }
};

TEST_F(TrafficTest, OnOffAndOnAgainRefreshesOnItsOwnInterval) {
    traffic()->setEnabled(true);
    traffic()->setEnabled(true); // twice: one legend message
    EXPECT_TRUE(LayerRegistry::instance()->contains(kMapTypeTraffic));
    EXPECT_EQ(NotificationCenter::getInstance()->listenerCount(kNotificationTrafficOff), 1);
    InfoPanelMessage* legend = InfoPanelMessage::shownMessage(kInfoPanelBottom);
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->content(), traffic()->legend());

    advance(299);
    EXPECT_EQ(trafficDeliveries(), 0);
    advance(2);
    EXPECT_EQ(trafficDeliveries(), 1);

    advance(50);
    traffic()->setEnabled(false);
    EXPECT_FALSE(LayerRegistry::instance()->contains(kMapTypeTraffic));
    EXPECT_EQ(InfoPanelMessage::shownMessage(kInfoPanelBottom), nullptr); // notification 60 closed it
    advance(600);
    EXPECT_EQ(trafficDeliveries(), 1);

    // On again: the interval counts from now, not from the first timer.
    traffic()->setEnabled(true);
    EXPECT_EQ(NotificationCenter::getInstance()->listenerCount(kNotificationTrafficOff), 1);
    advance(299);
    EXPECT_EQ(trafficDeliveries(), 1);
    advance(2);
    EXPECT_EQ(trafficDeliveries(), 2);
    advance(300);
    EXPECT_EQ(trafficDeliveries(), 3);
}

TEST_F(TrafficTest, OffATimerCallChangesNothing) {
    traffic()->onTimer(nullptr);
    traffic()->refresh();
    EXPECT_EQ(trafficDeliveries(), 0);
    EXPECT_EQ(LayerRegistry::instance()->tileClient()->requestCount(), 0);
}

TEST_F(TrafficTest, ARefreshFetchesFreshTilesInsteadOfTheCachedOnes) {
    traffic()->setEnabled(true);
    MapViewpoint* target = MapCamera::instance()->target();
    TileRange range = computeVisibleTileRange(target);
    int level = target->getLevel();
    // Every traffic tile of the view is cached, and one base tile.
    int cachedTraffic = 0;
    for (int c = range.firstColumn; c < range.endColumn; ++c) {
        for (int r = range.firstRow; r < range.endRow; ++r) {
            cacheTile(c, r, level, kMapTypeTraffic, 0);
            ++cachedTraffic;
        }
    }
    ASSERT_GT(cachedTraffic, 0);
    cacheTile(range.firstColumn, range.firstRow, level);
    std::wstring trafficKey = key(range.firstColumn, range.firstRow, level, kMapTypeTraffic, 0);
    std::wstring baseKey = key(range.firstColumn, range.firstRow, level);

    traffic()->refresh();
    EXPECT_FALSE(MemoryCache::instance()->contains(trafficKey));
    EXPECT_TRUE(MemoryCache::instance()->contains(baseKey));
    // No stale traffic tile is handed over, and each one of the view is asked for anew.
    ASSERT_EQ(trafficDeliveries(), 1);
    for (TileData* d : host.deliveries) {
        if (d->mapType() == kMapTypeTraffic) {
            EXPECT_EQ(d->count(), 0);
        }
    }
    int trafficRequests = 0;
    TileClient* client = LayerRegistry::instance()->tileClient();
    for (int32_t i = 0; i < client->requestCount(); ++i) {
        trafficRequests += client->requestAt(i) && client->requestAt(i)->tile()->mapType() == kMapTypeTraffic;
    }
    EXPECT_EQ(trafficRequests, cachedTraffic);
}

TEST_F(TrafficTest, LegendLabelsSpanTheViewWhenThePanelHasNoWidth) {
    LocalizedTextTable::instance()->initialize();
    TrafficLegend* legend = traffic()->legend();
    InfoPanel* panel = InfoPanel::create(); // margin (unset, 48)
    legend->layout(panel);
    for (TextBox* label : {legend->fastLabel(), legend->slowLabel()}) {
        EXPECT_EQ(label->size().first, ViewConfiguration::instance()->width());
        EXPECT_EQ(label->size().second, 48);
        EXPECT_EQ(label->alignment(), kTextAlignCenter);
    }
    ASSERT_NE(legend->fastLabel()->text(), nullptr);
    EXPECT_TRUE(legend->fastLabel()->text()->equalsChars(L"원활"));
    EXPECT_TRUE(legend->slowLabel()->text()->equalsChars(L"정체"));
}
