// The stand-in's map-like tiles (--tiles map): every kind draws from the fixture, tiles meet without seams,
// overlays are transparent where they show nothing, and the same request gives the same bytes.
#include <gtest/gtest.h>

#include <set>

#include "Images.h"
#include "MapFixture.h"
#include "MapTiles.h"
#include "standin/StandinProcess.h"

using namespace kivo::standin;

namespace {

// The start view's centre tile at engine level 0 (server level 2), and its level-5 ancestor.
constexpr int kColumn = 3601, kRow = 7947;

MapTiles& tiles() {
    static MapTiles* t = [] {
        MapFixture fixture;
        std::string error;
        EXPECT_TRUE(fixture.load(defaultDataFolder(), error)) << error;
        return new MapTiles(std::move(fixture));
    }();
    return *t;
}

int distinctColours(const Image& image) {
    std::set<uint32_t> colours;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    }
    return static_cast<int>(colours.size());
}

} // namespace

TEST(MapTiles, FixtureLoadsAndRefusesBrokenFiles) {
    MapFixture fixture;
    std::string error;
    ASSERT_TRUE(fixture.load(defaultDataFolder(), error)) << error;
    EXPECT_GT(fixture.roads.size(), 10u);
    EXPECT_GT(fixture.labels.size(), 10u);
    EXPECT_FALSE(fixture.load("/nonexistent", error));
    EXPECT_NE(error.find("map_areas.tsv"), std::string::npos);
}

TEST(MapTiles, EveryKindLooksLikeAMap) {
    MapTiles& t = tiles();
    // Around the start view: roads and labels on land, many colours (antialiased edges, text).
    Image map = t.render(TileKind::Map, 7, kColumn >> 5, kRow >> 5);
    EXPECT_EQ(map.channels, 3);
    EXPECT_GT(distinctColours(map), 20);
    Image aerial = t.render(TileKind::Aerial, 7, kColumn >> 5, kRow >> 5);
    EXPECT_GT(distinctColours(aerial), 200); // a photographic texture
    // Far from the fixture: plain land.
    EXPECT_EQ(distinctColours(t.render(TileKind::Map, 2, 10, 10)), 1);
    // Overlays: transparent where there is no road, coloured on the roads.
    Image traffic = t.render(TileKind::Traffic, 7, kColumn >> 5, kRow >> 5);
    ASSERT_EQ(traffic.channels, 4);
    int transparent = 0, opaque = 0;
    for (int i = 0; i < 128 * 128; ++i) {
        uint8_t a = traffic.pixels[i * 4 + 3];
        transparent += a == 0;
        opaque += a > 200;
    }
    EXPECT_GT(transparent, 128 * 128 / 2);
    EXPECT_GT(opaque, 50);
    EXPECT_EQ(t.render(TileKind::Coverage, 2, 10, 10).channels, 4);
    if (t.hasLabels()) {
        // The label of the start view's landmark shows in the hybrid kind as white text.
        EXPECT_GT(distinctColours(t.render(TileKind::Hybrid, 2, kColumn, kRow + 1)), 50);
    }
}

TEST(MapTiles, NeighboursMeetWithoutSeams) {
    MapTiles& t = tiles();
    // A road crossing a tile edge continues on the next tile: the edge columns match closely.
    Image left = t.render(TileKind::Map, 5, (kColumn >> 3) - 1, kRow >> 3);
    Image right = t.render(TileKind::Map, 5, kColumn >> 3, kRow >> 3);
    int differing = 0;
    for (int y = 0; y < 128; ++y) {
        for (int c = 0; c < 3; ++c) {
            differing += std::abs(left.at(127, y)[c] - right.at(0, y)[c]) > 60;
        }
    }
    EXPECT_LT(differing, 12);
}

TEST(MapTiles, ServedOnRequestAndStable) {
    harness::StandinProcess standin;
    ASSERT_TRUE(standin.start({"--tiles", "map"}));
    auto a = standin.get("/tiles/map/L2/7947/3601.png");
    auto b = standin.get("/tiles/map/L2/7947/3601.png");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(decodePng(a.body).width, 128);
    auto jpeg = standin.get("/tiles/aerial/L4/1986/900.jpg");
    EXPECT_EQ(jpeg.status, 200);
    EXPECT_EQ(decodeJpeg(jpeg.body).width, 128);
    // Faults still apply on top of the drawn tiles.
    EXPECT_EQ(standin.get("/tiles/map/L2/7947/3601.png?fault=status:500").status, 500);
    EXPECT_EQ(standin.get("/tiles/map/L99/1/1.png").status, 404);
    EXPECT_EQ(standin.stop(), 0);
}
