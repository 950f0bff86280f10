// Whether the tiles drawn opaque hide the whole view, so that the background grid drawn before them
// could not show.
#include <algorithm>
#include <vector>

#include "GlTestSupport.h"
#include "foundation/core/BasicData.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "generated_images.h"
#include "host/EngineHost.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/layer/TileLayer.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"

namespace {

// Fills a tile layer with generated one-colour tiles for the view the camera displays, then asks
// the layer whether they hide that view, or draws it and reads pixels back. The fixture adds the
// engine core, the view size and the camera to the GL fixture, and fill() puts tiles into the
// shared layer that the tests query. The layer has to be emptied before the GL context goes away,
// and between cases that must not see each other's tiles.
class TileCoverTest : public gltest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        enginehost::plugEngineParts();
        MapCorePlatformAbstraction* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        // Drops the reference held here since the new; from then on the core is reached through
        // MapCore, until TearDown sets it to null.
        core->release();
        // The view configuration and the camera are process-wide instances, so values set earlier
        // would carry over into this test if they were not set again.
        ViewConfiguration::instance()->setSize(kWidth, kHeight);
        ViewConfiguration::instance()->setScale(1.0f);
        MapCamera::instance()->resetToDefaults();
    }
    void TearDown() override {
        // The layer is a member and would otherwise keep its tiles until the fixture is destroyed,
        // which is after the base TearDown has ended the renderer and the EGL context.
        _layer.clear();
        MapCore::getInstance()->set(nullptr);
        GlTest::TearDown();
    }

    // A generated 128 x 128 tile of one colour (0xAARRGGBB).
    TileEntry* tile(int column, int row, int level, int type, uint32_t colour) {
        std::vector<uint8_t> png = testsupport::pngFile(128, 128, [colour](int, int) { return colour; });
        // The vector ends with this function, so the PNG bytes are copied to a heap array that is
        // handed to BasicData.
        uint8_t* bytes = new uint8_t[png.size()];
        std::copy(png.begin(), png.end(), bytes);
        TileEntry* e = TileEntry::create();
        e->setInfo(TileInfo::create({column, row, level}, type, 1));
        e->setImage(TileImage::create(BasicData::create(bytes, static_cast<int32_t>(png.size()))));
        e->image()->generateNow();
        return e;
    }

    // Every visible tile of the displayed view, but the skipped one, with base tiles of this colour.
    void fill(uint32_t baseColour, int skipColumn = -1, int skipRow = -1, bool traffic = false) {
        const MapViewpoint* v = MapCamera::instance()->displayed();
        TileRange r = computeVisibleTileRange(v);
        // The range is half-open: endRow and endColumn are one past the last visible tile.
        for (int32_t row = r.firstRow; row < r.endRow; ++row) {
            for (int32_t column = r.firstColumn; column < r.endColumn; ++column) {
                if (column == skipColumn && row == skipRow) {
                    continue;
                }
                _layer.insertSorted(tile(column, row, v->getLevel(), kMapTypeBase, baseColour));
                // The overlay has alpha 0x80, so it could not hide the grid by itself; only the
                // base tile below it can.
                if (traffic) {
                    _layer.insertSorted(tile(column, row, v->getLevel(), kMapTypeTraffic, 0x80FF0000));
                }
            }
        }
    }

    bool covers() { return _layer.coversView(kWidth, kHeight); }

    TileLayer _layer;
};

TEST_F(TileCoverTest, OpaqueTilesOverTheWholeViewCoverIt) {
    fill(0xFF336699, -1, -1, true);
    // fill() inserts just the tiles visible at 256 x 256, so a 2048 x 2048 view reaches past them.
    // An empty view counts as not covered.
    EXPECT_TRUE(covers()) << "translucent overlays above opaque base tiles change nothing";
    // A view larger than the tiles reach is not covered.
    EXPECT_FALSE(_layer.coversView(kWidth * 8, kHeight * 8));
    EXPECT_FALSE(_layer.coversView(0, 0));
}

TEST_F(TileCoverTest, AMissingOrTranslucentBaseTileLeavesTheGridToShow) {
    struct Case {
        const char* name;
        uint32_t colour;
        bool skipOne;
    } cases[] = {
        {"one visible tile missing", 0xFF336699, true},
        {"base tiles with alpha", 0xC0336699, false},
    };
    for (const Case& c : cases) {
        // Tiles left from the first case are opaque and would still lie under the translucent ones
        // of the second.
        _layer.clear();
        const MapViewpoint* v = MapCamera::instance()->displayed();
        TileRange r = computeVisibleTileRange(v);
        // Takes the hole from the middle of the range, not from its rim: columns 2 to 5 have the
        // end 6 and give (2 + 6) / 2 = 4.
        fill(c.colour, c.skipOne ? (r.firstColumn + r.endColumn) / 2 : -1,
             c.skipOne ? (r.firstRow + r.endRow) / 2 : -1);
        EXPECT_FALSE(covers()) << c.name;
    }
    _layer.clear();
    EXPECT_FALSE(covers()) << "no tiles";
}

TEST_F(TileCoverTest, TilesWhollyOutsideTheShownAreaAreLeftOutAndTheRestDrawnWhole) {
    fill(0xFF336699);
    const MapViewpoint* v = MapCamera::instance()->displayed();
    constexpr float kCoveredBelow = 128; // view rows from the bottom under another window
    // A tile wholly under the cover and one crossing its edge, each by a pixel of its own below the edge.
    int hiddenY = -1, crossingY = -1, hiddenX = 0, crossingX = 0;
    for (int i = 0; i < _layer.count(); ++i) {
        const Rect r = _layer.entryAt(i)->screenRect(v);
        // The tile's centre column, clamped to 1..254 because a tile at the rim may have its
        // centre outside the surface, where no pixel can be read.
        const int x = static_cast<int>(std::clamp(r.x() + r.width() / 2, 1.0f, kWidth - 2.0f));
        const int top = static_cast<int>(r.y() + r.height());
        // Rows count from the bottom, so a tile is wholly under the cover when its top is at 128
        // or lower. One spanning 0 to 128 gives hiddenY = 127.
        if (top <= kCoveredBelow && top > 1) {
            hiddenX = x;
            hiddenY = top - 1;
        } else if (r.y() < kCoveredBelow - 1 && top > kCoveredBelow) {
            crossingX = x;
            // The lowest row of the tile that is on the surface. It lies under the cover, so
            // finding colour there shows that the tile was not cut at the edge: one spanning 64 to
            // 192 is read at row 64.
            crossingY = static_cast<int>(std::max(r.y(), 0.0f));
        }
    }
    // -1 means that no such tile was found; the test stops here instead of reading a pixel outside
    // the surface.
    ASSERT_GE(hiddenY, 0);
    ASSERT_GE(crossingY, 0);
    auto drawWith = [&](bool narrowed) {
        // The probe writes the upper 128 rows into area in both runs, and only its return value
        // differs. The last check therefore also shows that the area is ignored when the probe
        // answers false.
        ViewConfiguration::instance()->setShownAreaProbe([narrowed](Rect& area) {
            area = Rect(0, kCoveredBelow, kWidth, kHeight - kCoveredBelow);
            return narrowed;
        });
        // Black again before each draw, so a coloured pixel can only come from this run.
        clearTo(0, 0, 0);
        _layer.draw(_graphics);
        // The probe is held by the process-wide configuration and would otherwise stay in force
        // for later draws.
        ViewConfiguration::instance()->setShownAreaProbe(nullptr);
    };
    drawWith(true);
    EXPECT_TRUE(gltest::rgbNear(pixel(hiddenX, hiddenY), 0, 0, 0, 2)) << "left out";
    EXPECT_TRUE(gltest::rgbNear(pixel(crossingX, crossingY), 0x33, 0x66, 0x99, 2)) << "drawn whole";
    drawWith(false);
    EXPECT_TRUE(gltest::rgbNear(pixel(hiddenX, hiddenY), 0x33, 0x66, 0x99, 2)) << "all shown";
}

} // namespace
