// Tile names, URLs and geometry, the value classes, and the visible range of a view.
#include "TileTestSupport.h"

using namespace tiletest;

namespace {

struct NameCase {
    TilePosition position;
    int32_t type, sub;
    const wchar_t* name;
    const wchar_t* path; // after the kind's host; null: no URL
    // Host plus the fixed prefix of the kind, without a scheme or a closing slash because path
    // starts with one. Null whenever path is null.
    const wchar_t* host;
};

} // namespace

class TileModelTest : public TileTest {};

// Both texts carry the level plus 2, so level 3 gives "0005" and "L5". The name puts the column
// before the row, the URL the row before the column: {1234, 5678, 3} ends in "001234_005678" but
// "/5678/1234".
TEST_F(TileModelTest, NamesAndUrlsOfEveryKind) {
    TileHosts::pointAtStandin(L"127.0.0.1:9");
    const NameCase cases[] = {
        {{1234, 5678, 3},
         100,
         1,
         L"01_mi_0128_0005_001234_005678.png",
         L"/L5/5678/1234.png",
         L"127.0.0.1:9/tiles/map"},
        {{0, 7, 0},
         100,
         2,
         L"01_ms_0128_0002_000000_000007.jpg",
         L"/L2/7/0.jpg",
         L"127.0.0.1:9/tiles/aerial"},
        // The hybrid tile is keyed ".png" but fetched as ".jpg".
        {{3, 4, 1},
         100,
         3,
         L"01_mh_0128_0003_000003_000004.png",
         L"/L3/4/3.jpg",
         L"127.0.0.1:9/tiles/hybrid"},
        {{3, 4, 1},
         200,
         1,
         L"01_lt_0128_0003_000003_000004.png",
         L"/map/mapdata/mobile/L3/4/3.png",
         L"127.0.0.1:9/tiles/traffic"},
        {{5, 6, 2},
         300,
         2,
         L"01_lv_0128_0004_000005_000006.png",
         L"/L4/6/5.png",
         L"127.0.0.1:9/tiles/coverage"},
        // West of the grid's origin columns are negative; the sign takes one of the six places.
        {{-1875, 12, 0},
         100,
         1,
         L"01_mi_0128_0002_-01875_000012.png",
         L"/L2/12/-1875.png",
         L"127.0.0.1:9/tiles/map"},
        {{-1, -2, 11},
         200,
         3,
         L"01_lt_0128_0013_-00001_-00002.png",
         L"/map/mapdata/mobile/L13/-2/-1.png",
         L"127.0.0.1:9/tiles/traffic"},
        // Unknown kinds: the name falls back to "m" / "i", and there is no URL.
        {{1, 1, 0}, 100, 7, L"01_mi_0128_0002_000001_000001.png", nullptr, nullptr},
        {{1, 1, 0}, 150, 1, L"01_lm_0128_0002_000001_000001.png", nullptr, nullptr},
    };
    for (const NameCase& c : cases) {
        TileInfo* info = TileInfo::create(c.position, c.type, c.sub);
        // All rows share the same checks, so a failure needs the kind and column to tell which row
        // it came from.
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.sub << " " << c.position.column);
        EXPECT_STREQ(info->fileName()->c_str(), c.name);
        BasicString* url = info->url();
        // Must come before the URL is put together: these rows have a null host too, and a wstring
        // can't be joined with a null pointer.
        if (!c.path) {
            EXPECT_EQ(url, nullptr);
            continue;
        }
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(std::wstring(url->c_str()), std::wstring(L"http://") + c.host + c.path);
    }
    // Without a host the kind's tiles have no address.
    TileHosts::setHost(100, 1, L"");
    // The same kind gave a URL in the table above, so the null here comes from the emptied host
    // alone.
    EXPECT_EQ(TileInfo::create(TilePosition{1, 2, 3}, 100, 1)->url(), nullptr);
}

TEST_F(TileModelTest, EqualityIgnoresTheSubTypeOfOverlaysOnly) {
    TilePosition p{9, 9, 0};
    EXPECT_TRUE(TileInfo::create(p, 200, 1)->equals(TileInfo::create(p, 200, 3)));
    EXPECT_FALSE(TileInfo::create(p, 100, 1)->equals(TileInfo::create(p, 100, 2)));
    EXPECT_FALSE(TileInfo::create(p, 100, 1)->equals(TileInfo::create(p, 200, 1)));
    EXPECT_FALSE(TileInfo::create(p, 100, 1)->equals(nullptr));
    // Level before column before row.
    EXPECT_EQ(TileInfo::comparePosition({9, 9, 0}, {0, 0, 1}), -1);
    // Levels are equal, so column 1 against 2 decides, although row 9 is greater than row 0.
    EXPECT_EQ(TileInfo::comparePosition({1, 9, 1}, {2, 0, 1}), -1);
    EXPECT_EQ(TileInfo::comparePosition({-1, 3, 1}, {-1, 2, 1}), 1);
    EXPECT_EQ(TileInfo::comparePosition({4, 4, 4}, {4, 4, 4}), 0);
}

// A tile is 160 units wide at level 0 and doubles per level, so 640 at level 2. The grid starts at
// (-75000, -150000). The far corner belongs to the next column and row: column -2 ends at -1 * 640
// - 75000 = -75640.
TEST_F(TileModelTest, GeometryOnTheShiftedGrid) {
    CoordPoint origin = tileCorner({0, 0, 0});
    EXPECT_FLOAT_EQ(origin.x, -75000);
    EXPECT_FLOAT_EQ(origin.y, -150000);
    CoordPoint far = tileFarCorner({-2, 3, 2});
    EXPECT_FLOAT_EQ(far.x, -1 * 640 - 75000);
    EXPECT_FLOAT_EQ(far.y, 4 * 640 - 150000);
    CoordPoint c = tileCentre({3601, 7947, 0});
    EXPECT_FLOAT_EQ(c.x, 3601.5f * 160 - 75000);
    CoordPoint gps(37.5, 127.0, kCoordSystemWgs84);
    EXPECT_TRUE(toTileSpace(gps).equals(gps));
    // Tile space undoes the grid's shift, so a Wcong y of 0 becomes 150000, while the WGS84 point
    // above passes unchanged.
    EXPECT_FLOAT_EQ(toTileSpace(CoordPoint(0, 0, kCoordSystemWcong)).y, 150000);
}

// The end column and row are exclusive: columns 3599 to 3603 and rows 7944 to 7950, that is two
// columns and three rows either side of the centre tile (3601, 7947).
TEST_F(TileModelTest, StartViewRangeAndCentreTile) {
    TileRange r = computeVisibleTileRange(MapCamera::instance()->displayed());
    EXPECT_EQ(r.firstColumn, 3599);
    EXPECT_EQ(r.firstRow, 7944);
    EXPECT_EQ(r.endColumn, 3604);
    EXPECT_EQ(r.endRow, 7951);
    // The tile under the centre.
    CoordPoint c = toTileSpace(MapCamera::instance()->displayed()->getCenter());
    // The cast cuts toward zero, which finds the right tile only for coordinates that aren't
    // negative, as here.
    TilePosition centre{static_cast<int32_t>(c.x / 160), static_cast<int32_t>(c.y / 160), 0};
    TileInfo* info = TileInfo::create(centre, 100, 1);
    EXPECT_STREQ(info->fileName()->c_str(), L"01_mi_0128_0002_003601_007947.png");
    EXPECT_STREQ(info->url()->c_str(), L"http://127.0.0.1:9/tiles/map/L2/7947/3601.png");
    // A viewpoint without a usable scale has no range.
    MapViewpoint unscaled;
    TileRange none = computeVisibleTileRange(&unscaled);
    EXPECT_EQ(none.endColumn - none.firstColumn, 0);
    EXPECT_EQ(computeVisibleTileRange(nullptr).endRow, 0);
}

// Eight bytes is the least that counts as loaded; 7 fail and leave no data. Zero bytes is a state
// of its own, empty but still valid, whereas null data is a failure.
TEST_F(TileModelTest, ImageLoadStatusFollowsTheBytes) {
    auto make = [](int n) { return TileImage::create(BasicData::create(new uint8_t[n > 0 ? n : 1](), n)); };
    EXPECT_EQ(make(7)->loadStatus(), kTileFailed);
    EXPECT_EQ(make(7)->data(), nullptr);
    EXPECT_EQ(make(8)->loadStatus(), kTileLoaded);
    EXPECT_NE(make(8)->data(), nullptr);
    EXPECT_EQ(make(0)->loadStatus(), kTileEmpty);
    EXPECT_TRUE(make(0)->isValid());
    EXPECT_EQ(TileImage::create(nullptr)->loadStatus(), kTileFailed);
    EXPECT_FALSE(TileImage::createWithStatus(kTileNotFound)->isValid());
}

TEST_F(TileModelTest, GenerationStates) {
    TileImage* image = TileImage::create(BasicData::create(new uint8_t[16](), 16));
    // The fake builder reports to its listener inside buildAsync, so the image is already
    // generated when this returns.
    EXPECT_EQ(image->generateAsync(), 1);
    EXPECT_TRUE(image->isGenerated());
    // Already generated: nothing to do.
    EXPECT_EQ(image->generateAsync(), 0);
    image->resetGeneration();
    EXPECT_EQ(image->generationStatus(), kTileNotGenerated);
    EXPECT_EQ(image->drawable(), nullptr);
    // Applies to one build only: the fake clears the flag when it builds. SetUp doesn't reset it,
    // so a build has to follow or the flag carries over into a later test.
    FakeBuilder::failNext() = true;
    EXPECT_EQ(image->generateNow(), -1);
    EXPECT_EQ(image->generationStatus(), kTileGenerationFailed);
    // A failed build also takes back the load status, although the 16 bytes had loaded.
    EXPECT_EQ(image->loadStatus(), kTileFailed);
    // Images without bytes never generate.
    EXPECT_EQ(TileImage::createWithStatus(kTileNotFound)->generateNow(), 0);
}

TEST_F(TileModelTest, AddUniqueGoesToTheFrontOnce) {
    TileData* data = TileData::create();
    auto entry = [](int column) {
        TileEntry* e = TileEntry::create();
        e->setInfo(TileInfo::create({column, 0, 0}, 100, 1));
        return e;
    };
    data->add(entry(1));
    data->addUnique(entry(2));
    data->addUnique(entry(2));
    data->addUnique(entry(1));
    // The set goes from [1] to [2, 1]; the second 2 and the second 1 are refused. They are new
    // entry objects, so the match is made on the tile and not on the pointer.
    ASSERT_EQ(data->count(), 2);
    EXPECT_EQ(data->entryAt(0)->info()->column(), 2);
    EXPECT_FALSE(data->replacesAll());
    data->setComplete(true);
    EXPECT_TRUE(data->replacesAll());
    data->setMapType(200);
    // Being complete isn't enough: the same complete set stops replacing everything once its map
    // type is 200.
    EXPECT_FALSE(data->replacesAll());
}
