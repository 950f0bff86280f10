// The memory image cache: least-recently-used eviction, removal, and the texture upkeep.
#include "TileTestSupport.h"

using namespace tiletest;

class MemoryCacheTest : public TileTest {};

TEST_F(MemoryCacheTest, EvictsTheLeastRecentlyUsedRecord) {
    // Once from the start of the clock, once across the wrap of the 32-bit millisecond tick.
    for (uint64_t start : {uint64_t{1000}, (uint64_t{1} << 32) - 100}) {
        SCOPED_TRACE(start);
        platform::setVirtualClock(start);
        MemoryCache* cache = MemoryCache::instance();
        cache->clear();
        for (int i = 0; i < MemoryCache::kCapacity; ++i) {
            cacheTile(i, 0, 0);
            platform::advanceVirtualClock(1);
        }
        ASSERT_EQ(cache->count(), 256);
        // get refreshes the oldest record; contains does not refresh the second oldest.
        EXPECT_NE(cache->get(key(0, 0, 0)), nullptr);
        EXPECT_TRUE(cache->contains(key(1, 0, 0)));
        platform::advanceVirtualClock(1);
        cacheTile(1000, 0, 0);
        EXPECT_EQ(cache->count(), 256);
        EXPECT_TRUE(cache->contains(key(0, 0, 0)));
        EXPECT_FALSE(cache->contains(key(1, 0, 0)));
        EXPECT_TRUE(cache->contains(key(1000, 0, 0)));
    }
}

TEST_F(MemoryCacheTest, ReplacingACachedImageEvictsNothing) {
    MemoryCache* cache = MemoryCache::instance();
    for (int i = 0; i < MemoryCache::kCapacity; ++i) {
        cacheTile(i, 0, 0);
        platform::advanceVirtualClock(1);
    }
    TileImage* replaced = cacheTile(200, 0, 0);
    EXPECT_EQ(cache->count(), 256);
    EXPECT_EQ(cache->get(key(200, 0, 0)), replaced);
    for (int i = 0; i < MemoryCache::kCapacity; ++i) {
        EXPECT_TRUE(cache->contains(key(i, 0, 0))) << i;
    }
}

TEST_F(MemoryCacheTest, RemovalByNullImageAndByMapType) {
    MemoryCache* cache = MemoryCache::instance();
    cacheTile(1, 1, 0, kMapTypeBase);
    cacheTile(1, 1, 0, kMapTypeTraffic);
    cacheTile(2, 1, 0, kMapTypeTraffic);
    cacheTile(1, 1, 0, kMapTypePanorama);
    cache->removeMapType(kMapTypeTraffic);
    EXPECT_EQ(cache->count(), 2);
    EXPECT_TRUE(cache->contains(key(1, 1, 0, kMapTypePanorama)));
    cache->setImage(key(1, 1, 0), TileInfo::create({1, 1, 0}, 100, 1), nullptr);
    EXPECT_FALSE(cache->contains(key(1, 1, 0)));
    cache->setImage(L"", TileInfo::create({1, 1, 0}, 100, 1), TileImage::createWithStatus(kTileNotFound));
    EXPECT_EQ(cache->count(), 1);
}

TEST_F(MemoryCacheTest, UpkeepKeepsFallbackBaseTilesAndDropsOffscreenOnes) {
    // The view at level 1; tiles of level 1 are 320 units wide.
    MapViewpoint* v = view(0.5f);
    CoordPoint c = toTileSpace(v->getCenter());
    int32_t column = static_cast<int32_t>(std::floor(c.x / 320)),
            row = static_cast<int32_t>(std::floor(c.y / 320));
    TileImage* onScreen = cacheTile(column, row, 1);
    TileImage* farAway = cacheTile(column + 40, row, 1);
    // A base tile of the next level overlapping the view stays (it stands in for missing tiles) ...
    TileImage* fallback = cacheTile(column / 2, row / 2, 2);
    // ... a traffic tile of another level goes, even on screen.
    TileImage* traffic = cacheTile(column / 2, row / 2, 2, kMapTypeTraffic);
    TileImage* notGenerated = cacheTile(column + 41, row, 1);
    for (TileImage* i : {onScreen, farAway, fallback, traffic}) {
        ASSERT_EQ(i->generateNow(), 1);
    }
    MemoryCache::instance()->releaseOffscreenTextures(v, 480, 800);
    EXPECT_TRUE(onScreen->isGenerated());
    EXPECT_TRUE(fallback->isGenerated());
    EXPECT_FALSE(farAway->isGenerated());
    EXPECT_FALSE(traffic->isGenerated());
    EXPECT_EQ(notGenerated->generationStatus(), kTileNotGenerated);
    // The bytes stay: the tile can be generated again.
    EXPECT_TRUE(farAway->canGenerate());
    MemoryCache::instance()->releaseAllTextures();
    EXPECT_FALSE(onScreen->isGenerated());
    // Nothing happens without a view size.
    onScreen->generateNow();
    MemoryCache::instance()->releaseOffscreenTextures(view(0.5f, 1e6f), 0, 0);
    EXPECT_TRUE(onScreen->isGenerated());
}
