// The first map on screen: cold start, pans, a level change and faulty tiles, with the engine attached to
// a window of the layer as the application attaches it, and every tile fetched from the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/MapViewHost.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetConnectionWin.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/camera/ViewConversions.h"
#include "map/gl/EglContext.h"
#include "map/image/ImageRegistry.h"
#include "map/image/WinDrawableBuilder.h"
#include "map/layer/LayerRegistry.h"
#include "map/layer/MapDrawer.h"
#include "map/layer/TileLayer.h"
#include "map/tile/MemoryCache.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "standin/StandinProcess.h"
#include "standin/TileColor.h"

#include "MapViewSession.h"
#include "engine_on_standin.h"
#include "ui_harness.h"

using kivo::standin::TileKind;
using kivo::standin::harness::StandinProcess;

namespace {

constexpr int kWidth = 480, kHeight = 800;

} // namespace

class MapViewE2eTest : public testengine::EngineOnStandin {
protected:
    // Ticks until the client has nothing left to do and the layer's tiles are textured (or the generous
    // limit of real time passes, real_time.h).
    static bool settle() {
        // A few frames first: a gesture's refresh comes with the next before-draw step.
        tick(10);
        const bool settled = testengine::tickUntil(host, [] {
            TileClient* client = LayerRegistry::instance()->tileClient();
            return client->requestCount() == 0 && !client->isActive() && allGenerated();
        });
        // The draw job runs at 1.3 times the tick period: every other tick at a steady rate.
        tick(3);
        return settled;
    }

    static bool allGenerated() {
        TileLayer* layer = MapDrawer::instance()->tileLayer();
        for (int i = 0; i < layer->count(); ++i) {
            if (layer->entryAt(i)->image()->canGenerate()) {
                return false;
            }
        }
        return layer->count() > 0;
    }

    // The map tile under a window pixel, from its colour; kind 0 when the pixel is no map tile.
    static kivo::standin::TileCode codeAt(const platform::ScreenImage& s, int x, int y) {
        uint32_t p = s.at(x, y);
        return kivo::standin::decodeTileColor((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // The tile that should show at a window pixel for the displayed viewpoint.
    static TilePosition expectedTile(int x, int y, int level) {
        CoordPoint m = toTileSpace(screenToMap(Coordinate(x + 0.5f, y + 0.5f, kCoordSystemCong),
                                               MapCamera::instance()->displayed()));
        double span = 160.0 * (1 << level);
        return TilePosition{static_cast<int32_t>(std::floor(m.x / span)),
                            static_cast<int32_t>(std::floor(m.y / span)), level};
    }

    // Every sampled pixel shows the map tile that lies there (away from tile edges).
    // The attribution image (49 x 21) stands 6 pixels from the right and 4 above the bottom, over the tiles.
    static bool underAttribution(int x, int y) {
        return x >= kWidth - 6 - 49 - 2 && y >= kHeight - 4 - 21 - 2;
    }

    static ::testing::AssertionResult showsExactTiles(const platform::ScreenImage& s, int level) {
        for (int y = 5; y < kHeight; y += 37) {
            for (int x = 5; x < kWidth; x += 31) {
                if (underAttribution(x, y)) {
                    continue;
                }
                TilePosition t = expectedTile(x, y, level);
                kivo::standin::TileCode want =
                    kivo::standin::tileCode(TileKind::Map, level + 2, t.column, t.row);
                kivo::standin::TileCode got = codeAt(s, x, y);
                if (!(got == want)) {
                    // Pixels right on a tile edge may blend two tiles.
                    TilePosition n = expectedTile(x + 2, y + 2, level), m = expectedTile(x - 2, y - 2, level);
                    if (n.column != m.column || n.row != m.row) {
                        continue;
                    }
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " shows kind " << static_cast<int>(got.kind)
                           << " level " << got.level << " tile " << got.column << "," << got.row
                           << ", expected tile " << (t.column & 15) << "," << (t.row & 15) << " of level "
                           << want.level;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    static int tileRequests(const std::string& prefix) {
        int n = 0;
        for (const auto& r : standin->log().requests) {
            n += r.target.rfind(prefix, 0) == 0;
        }
        return n;
    }
};

TEST_F(MapViewE2eTest, ColdStartThenPansAndALevelChange) {
    // Cold start: each of the 35 visible tiles once, the centre tile first, never more than four at once.
    ASSERT_TRUE(settle());
    auto log = standin->log();
    ASSERT_EQ(log.requests.size(), 35u);
    // The first four start together; the centre tile is among them.
    std::set<std::string> firstFour;
    for (size_t i = 0; i < 4; ++i) {
        firstFour.insert(log.requests[i].target);
    }
    EXPECT_EQ(firstFour.count("/tiles/map/L2/7947/3601.png"), 1u);
    EXPECT_LE(log.peak, 4);
    EXPECT_TRUE(log.duplicates.empty());
    platform::ScreenImage start = testui::screen();
    testui::saveScreen("cold-start");
    EXPECT_TRUE(showsExactTiles(start, 0));

    // A pan moves the picture by whole pixels, as far as the map moved (the drag and its fling).
    CoordPoint centreBefore = MapCamera::instance()->displayed()->getCenter();
    testui::drag(300, 400, 236, 400, 200, 4);
    tick(60);
    CoordPoint after = MapCamera::instance()->displayed()->getCenter();
    int shift = static_cast<int>(std::lround((after.x - centreBefore.x) / 1.25));
    EXPECT_GE(shift, 64);
    EXPECT_EQ(std::lround((after.y - centreBefore.y) / 1.25), 0);
    platform::ScreenImage panned = testui::screen();
    for (int y = 10; y < kHeight; y += 50) {
        for (int x = shift + 6; x < kWidth; x += 40) {
            EXPECT_EQ(panned.at(x - shift, y), start.at(x, y)) << x << "," << y;
        }
    }
    // Back over cached ground: complete at once, without a request.
    ASSERT_TRUE(settle());
    size_t before = standin->log().requests.size();
    testui::drag(236, 400, 300, 400, 200, 4);
    tick(60);
    EXPECT_TRUE(showsExactTiles(testui::screen(), 0));
    EXPECT_EQ(standin->log().requests.size(), before);

    // One level out while the level-1 tiles are held back: the level-0 tiles stand in at the centre.
    standin->setFault("/tiles/map/L3/*", "latency:120000", 0);
    CoordPoint centre = MapCamera::instance()->target()->getCenter();
    MapCommandFacade::instance()->moveToAtLevel(centre, 1);
    testengine::tickUntil(host, [] { return MapCamera::instance()->displayed()->getLevel() == 1; });
    tick(40); // the camera comes to rest
    ASSERT_EQ(MapCamera::instance()->displayed()->getLevel(), 1);
    platform::ScreenImage early = testui::screen();
    kivo::standin::TileCode c = codeAt(early, kWidth / 2 + 3, kHeight / 2 + 3);
    EXPECT_EQ(c.kind, TileKind::Map);
    EXPECT_EQ(c.level, 2) << "the fallback tiles of level 0 show until level 1 arrives";
    standin->reset();
    standin->release();
    // Real time for the answers let go, virtual time for the loop.
    testengine::tickUntil(
        host, [] { return codeAt(testui::screen(), kWidth / 2 + 3, kHeight / 2 + 3).level == 3; });
    ASSERT_TRUE(settle());
    EXPECT_TRUE(showsExactTiles(testui::screen(), 1));

    // Far away, the textures of the old ground are released by the cache upkeep (once a second).
    // Keys, not counted objects: the global pool is drained every second while the loop runs.
    std::wstring old = TileInfo::create({3601, 7947, 0}, kMapTypeBase, kSubTypeMap)->fileNameText();
    ASSERT_NE(MemoryCache::instance()->get(old), nullptr);
    EXPECT_TRUE(MemoryCache::instance()->get(old)->isGenerated());
    MapCommandFacade::instance()->moveTo(CoordPoint(centre.x + 20000, centre.y, kCoordSystemWcong));
    ASSERT_TRUE(settle());
    tick(60);
    EXPECT_FALSE(MemoryCache::instance()->get(old)->isGenerated());
}

TEST_F(MapViewE2eTest, FaultyTilesNeverStopTheMap) {
    standin->reset();
    // New ground, one fault per tile near the centre.
    CoordPoint centre = MapCamera::instance()->target()->getCenter();
    CoordPoint there(centre.x, centre.y + 30000, kCoordSystemWcong);
    MapViewpoint probe(there, MapCamera::instance()->target()->getScale());
    TileRange r = computeVisibleTileRange(&probe);
    int level = probe.getLevel();
    const char* faults[] = {"hang",    "status-empty:404", "status:500", "short:5", "no-content-type",
                            "corrupt", "oversized",        "empty"};
    std::vector<TilePosition> faulty;
    int k = 0;
    for (int32_t row = r.firstRow + 1; row < r.endRow - 1 && k < 8; ++row) {
        for (int32_t column = r.firstColumn + 1; column < r.endColumn - 1 && k < 8; ++column, ++k) {
            char path[128];
            std::snprintf(path, sizeof path, "/tiles/map/L%d/%d/%d.png", level + 2, row, column);
            standin->setFault(path, faults[k], 1);
            faulty.push_back({column, row, level});
        }
    }
    ASSERT_EQ(faulty.size(), 8u);
    MapCommandFacade::instance()->moveTo(there);
    // Loading goes on past the hung tile: after 10 s it is cancelled and everything else has come.
    TileClient* client = LayerRegistry::instance()->tileClient();
    tick(10); // the move's requests go out
    EXPECT_TRUE(testengine::tickUntil(host, [client] {
        return client->runningCount() == 0 && client->requestCount() == 0 && !client->isActive();
    }));
    EXPECT_EQ(client->runningCount(), 0);
    TileImage* absentImage =
        MemoryCache::instance()->get(TileInfo::create(faulty[1], kMapTypeBase, kSubTypeMap)->fileNameText());
    ASSERT_NE(absentImage, nullptr) << "a 404 with an empty body is remembered";
    EXPECT_EQ(absentImage->loadStatus(), kTileNotFound);
    // The no-Content-Type answer's bytes were a good tile.
    TileImage* untyped = MemoryCache::instance()->get(TileInfo::create(faulty[4], 100, 1)->fileNameText());
    ASSERT_NE(untyped, nullptr);
    EXPECT_TRUE(untyped->isGenerated());
    // Transient failures are not cached: a pan brings them back, now answered well.
    for (int i : {0, 2, 3, 7}) {
        EXPECT_FALSE(MemoryCache::instance()->contains(TileInfo::create(faulty[i], 100, 1)->fileNameText()))
            << i;
    }
    testui::drag(240, 400, 250, 400, 100, 2);
    ASSERT_TRUE(settle());
    for (int i : {0, 2, 3, 7}) {
        char path[128];
        std::snprintf(path, sizeof path, "/tiles/map/L%d/%d/%d.png", level + 2, faulty[i].row,
                      faulty[i].column);
        EXPECT_EQ(tileRequests(path), 2) << path;
    }
    for (int i : {0, 2, 3, 7}) {
        TileImage* image = MemoryCache::instance()->get(TileInfo::create(faulty[i], 100, 1)->fileNameText());
        ASSERT_NE(image, nullptr) << i << " "
                                  << platform::toUtf8(TileInfo::create(faulty[i], 100, 1)->fileNameText());
        EXPECT_TRUE(image->isGenerated()) << i;
    }
    // The placeholder shows where the tile does not exist (and where it could not be decoded).
    ASSERT_NE(ImageResourceRegistry::instance()->placeholder(), nullptr);
    platform::ScreenImage s = testui::screen();
    Rect rect = [&] {
        TileEntry* e = TileEntry::create();
        e->setInfo(TileInfo::create(faulty[1], kMapTypeBase, kSubTypeMap));
        return e->screenRect(MapCamera::instance()->displayed());
    }();
    int x = static_cast<int>(rect.centerX()), y = kHeight - static_cast<int>(rect.centerY());
    EXPECT_NE(codeAt(s, x, y).kind, TileKind::Map) << "the missing tile shows the placeholder";
}
