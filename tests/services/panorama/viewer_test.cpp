// The panorama viewer: the visible-tile table and its queues, the camera under pan and zoom, link and
// button hits, the image decoding and its refusals, stale and failed downloads, and the caption's date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GlTestSupport.h"
#include "map/image/Dither.h"
#include "map/image/PanoramaImageLoader.h"
#include "platform/gdi.h"
#include "platform/imaging.h"
#include "services/panorama/viewer/StrevioMain.h"

namespace {

std::vector<int> queuedOrder(PanoramaTileSlots& slots) {
    std::vector<int> order;
    for (int t = slots.nextRequest(); t >= 0; t = slots.nextRequest()) {
        order.push_back(t);
    }
    return order;
}

TEST(PanoramaTileSlots, VisibleTilesFollowTheView) {
    struct Case {
        float heading, pitch;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, 0, {8, 16, 9, 17, 15, 23}},
        // Looking up steeply: the whole bottom-index row, each column once.
        {0, -75, {0, 1, 7, 2, 6, 3, 5, 4}},
        {350, 0, {15, 23, 8, 16, 14, 22}},
        // Looking down: rows 2 and 3, five columns.
        {100, 60, {26, 18, 27, 19, 25, 17, 28, 20, 24, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.pitch);
        PanoramaTileSlots slots;
        EXPECT_EQ(slots.updateVisible(c.heading, c.pitch, true), static_cast<int>(c.order.size()));
        // A second pass with the same view queues nothing: nothing is asked twice.
        EXPECT_EQ(slots.updateVisible(c.heading, c.pitch, true), 0);
        EXPECT_EQ(queuedOrder(slots), c.order);
    }
}

TEST(PanoramaTileSlots, TexturedTilesCoverTheirThumbnailPatches) {
    PanoramaTileSlots slots;
    slots.updateVisible(0, 0, false);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(slots.coveredSlotAt(i), i); // before any texture: the whole thumbnail
    }
    EXPECT_EQ(slots.nextRequest(), -1); // without queue nothing was asked
    slots.queueRequest(9);
    slots.markDecoded(9);
    slots.markDecoded(10); // never queued: refused
    EXPECT_EQ(slots.nextDecoded(), 9);
    EXPECT_EQ(slots.nextDecoded(), -1);
    slots.setState(9, kTileStateTexture);
    slots.updateVisible(0, 0, false);
    EXPECT_EQ(slots.visibleCount(), 1);
    EXPECT_EQ(slots.visibleAt(0), 9);
    EXPECT_EQ(slots.visibleAt(1), -1);
    EXPECT_EQ(slots.coveredSlotAt(9), kTileCovered);
    EXPECT_EQ(slots.coveredSlotAt(8), 8);
}

TEST(PanoramaGeometry, MeshArrowAndFrustumFollowTheirFormulas) {
    static PanoramaSphereMesh mesh;
    static PanoramaTilePatch patches[32];
    mesh.build(patches);
    // The top pole, then the first lower vertex at 4.5 degrees.
    EXPECT_NEAR(mesh.sphere[1], 4096, 1e-3);
    EXPECT_NEAR(mesh.sphere[4], 4096 * std::cos(M_PI / 40), 1e-2);
    EXPECT_NEAR(mesh.sphere[(kSphereVertices - 1) * 3 + 1], -4096, 1e-2);
    // Tile 9 (column 1, row 1) starts at band 10, pair 5: colatitude 45, longitude 45 degrees.
    float expected[3];
    PanoramaSphereMesh::vertexAt(5 * M_PI / 20, 10 * M_PI / 40, expected);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(patches[9].vertices[i], expected[i], 1e-2);
    }
    EXPECT_FLOAT_EQ(mesh.tileCoordinates[(9 * 12 + 11) * 2], 1.0f);
    EXPECT_FLOAT_EQ(mesh.tileCoordinates[(9 * 12 + 11) * 2 + 1], 1.0f);
    EXPECT_FLOAT_EQ(mesh.thumbnailCoordinates[9][0], 1 - 0.125f);
    EXPECT_FLOAT_EQ(mesh.thumbnailCoordinates[9][1], 1 - 0.25f);
    EXPECT_FLOAT_EQ(mesh.thumbnailCoordinates[9][3], 1 - 0.25f - 0.025f);

    PanoramaArrowModel arrow;
    EXPECT_NEAR(arrow.arrow()[2], -0.5f * 4096 * 0.4f - 0.4f * 4096, 1e-2); // tip z
    arrow.setZoom(4);
    EXPECT_NEAR(arrow.arrow()[0 * 3 + 2], -0.5f * 4096 * 0.1f - 0.4f * 4096, 1e-2);
    EXPECT_NEAR(arrow.anchor()[3], -0.02f * 4096 / 4, 1e-3);
    arrow.liftAnchor(0, 0);
    EXPECT_NEAR(arrow.anchor()[1], -0.16f * 4096 + 4096 * 0.15f, 1e-2);
    arrow.layArrow();
    const float s = (arrow.anchor()[1] - arrow.anchor()[4]) / (arrow.anchor()[2] - arrow.anchor()[5]);
    EXPECT_NEAR(arrow.arrow()[1], arrow.arrow()[2] * s + arrow.anchor()[4], 1e-2);

    const PanoramaFrustum one = frustumForZoom(1), four = frustumForZoom(4);
    EXPECT_NEAR(std::atan(one.top / kNearDistance) * 180 / M_PI, 22.5, 1.5);
    EXPECT_FLOAT_EQ(one.right, 0.6f * one.top);
    EXPECT_NEAR(four.top, one.top / 4, 1e-4);
}

TEST(StrevioOverlays, DatesCaptionsAndBlankNames) {
    StrevioWidgetText caption;
    EXPECT_EQ(caption.address, L"Seoul, Korea");
    caption.address = L"세종대로";
    EXPECT_TRUE(caption.setDate(L"2009-03-17"));
    EXPECT_EQ(caption.year, L"2009");
    EXPECT_EQ(caption.month, L"3");
    EXPECT_EQ(caption.day, L"17");
    EXPECT_EQ(caption.captionText(), L"세종대로 (2009년 3월 촬영)");
    // Texts without the two separators, or with words in them, are shown as they came.
    for (const wchar_t* bad : {L"20090317", L"2009-03", L"-03-17", L"2009-x-17", L"2009-03-"}) {
        EXPECT_FALSE(caption.setDate(bad)) << bad;
        EXPECT_EQ(caption.captionText(), std::wstring(L"세종대로 (") + bad + L")");
    }
    EXPECT_FALSE(caption.setDate(L""));
    EXPECT_EQ(caption.captionText(), L"세종대로");
    EXPECT_EQ(trimBlanks(L"  종로 "), L"종로");
    EXPECT_EQ(trimBlanks(L"   "), L"");
}

TEST(StrevioOverlays, ButtonsClickWithinTheirMargin) {
    struct Case {
        int downX, downY, upX, upY, result;
    };
    // Button at (721, 76) of 64 x 64: the margin reaches 22 units past every side.
    const Case cases[] = {
        {750, 100, 750, 100, 5},           {750, 100, 721 + 64 + 22, 100, 5},
        {750, 100, 721 + 64 + 23, 100, 0}, {750, 100, 750, 76 - 22, 5},
        {750, 100, 750, 76 - 23, 0},       {600, 100, 750, 100, 0}, // never pressed
    };
    for (const Case& c : cases) {
        StrevioButton b;
        b.init(1, 721, 76, 64, 64);
        EXPECT_EQ(b.handleTouch({kStrevioTouchDown, c.downX, c.downY}), 0);
        EXPECT_EQ(b.handleTouch({kStrevioTouchUp, c.upX, c.upY}), c.result) << c.upX << "," << c.upY;
        EXPECT_FALSE(b.pressed);
    }
    StrevioButton hidden;
    hidden.init(0, 0, 0, 10, 10);
    hidden.visible = false;
    hidden.handleTouch({kStrevioTouchDown, 5, 5});
    EXPECT_EQ(hidden.handleTouch({kStrevioTouchUp, 5, 5}), 0);
}

TEST(PanoramaImages, DecodingChecksTheSizeBeforeWritingAPixel) {
    std::vector<uint8_t> bgra(256 * 256 * 4);
    for (size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = 0x30;     // blue
        bgra[i + 1] = 0x90; // green
        bgra[i + 2] = 0xF0; // red
        bgra[i + 3] = 255;
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::encodePng(bgra.data(), 256, 256, 256 * 4, png));
    std::vector<uint16_t> out(256 * 256, 0xABCD);
    platform::Image scratch;
    ASSERT_TRUE(decodeToRgb565(png.data(), png.size(), 256, 256, nullptr, out.data(), scratch));
    EXPECT_EQ(out[0], ((0xF0 & 0xF8) << 8) | ((0x90 >> 2) << 5) | (0x30 >> 3));
    EXPECT_EQ(out[256 * 256 - 1], out[0]);

    // A wrong size (a tile where the thumbnail belongs, or larger than the buffer) and a cut file are
    // refused with the buffer untouched.
    std::vector<uint16_t> guarded(512 * 256, 0x1234);
    EXPECT_FALSE(decodeToRgb565(png.data(), png.size(), 512, 256, nullptr, guarded.data(), scratch));
    std::vector<uint8_t> big(600 * 300 * 4, 200);
    std::vector<uint8_t> bigPng;
    ASSERT_TRUE(platform::encodePng(big.data(), 600, 300, 600 * 4, bigPng));
    EXPECT_FALSE(decodeToRgb565(bigPng.data(), bigPng.size(), 512, 256, nullptr, guarded.data(), scratch));
    EXPECT_FALSE(decodeToRgb565(png.data(), png.size() / 2, 512, 256, nullptr, guarded.data(), scratch));
    EXPECT_FALSE(decodeToRgb565(nullptr, 0, 256, 256, nullptr, guarded.data(), scratch));
    for (uint16_t p : guarded) {
        ASSERT_EQ(p, 0x1234);
    }
}

// A 256 x 256 grey PNG, a tile as far as the viewer can tell.
std::vector<uint8_t> greyTile() {
    std::vector<uint8_t> bgra(256 * 256 * 4, 0x80);
    std::vector<uint8_t> png;
    EXPECT_TRUE(platform::encodePng(bgra.data(), 256, 256, 256 * 4, png));
    return png;
}

TEST(PanoramaImages, OnA16BitDisplayTheColoursAreDitheredToIt) {
    const DisplayColourTables tables = displayTablesForBits(5, 6, 5);
    EXPECT_EQ(tables.channel[2][255], 255);
    EXPECT_EQ(tables.channel[2][7], 0);
    EXPECT_EQ(tables.channel[2][8], 8); // 1 of 31
    EXPECT_EQ(tables.channel[1][4], 4); // 1 of 63
    // A flat red between two levels of the display: undithered every pixel falls to the lower level; dithered
    // the levels mix so that the mean stays near the true value.
    std::vector<uint8_t> bgra(256 * 256 * 4);
    for (size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = 0, bgra[i + 1] = 0, bgra[i + 2] = 12, bgra[i + 3] = 255;
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::encodePng(bgra.data(), 256, 256, 256 * 4, png));
    std::vector<uint16_t> plain(256 * 256), dithered(256 * 256);
    platform::Image scratch;
    ASSERT_TRUE(decodeToRgb565(png.data(), png.size(), 256, 256, nullptr, plain.data(), scratch));
    ASSERT_TRUE(decodeToRgb565(png.data(), png.size(), 256, 256, &tables, dithered.data(), scratch));
    double plainRed = 0, ditheredRed = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        plainRed += (plain[i] >> 11) * 255.0 / 31;
        ditheredRed += (dithered[i] >> 11) * 255.0 / 31;
    }
    EXPECT_NEAR(plainRed / plain.size(), 8.2, 0.1);
    EXPECT_NEAR(ditheredRed / dithered.size(), 12, 1.0);
}

// The viewer itself needs a GL context for its drawer.
class ViewerTest : public gltest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        viewer = StrevioMain::instance();
        ASSERT_NE(viewer, nullptr);
    }
    void TearDown() override {
        viewer->destroyDrawer();
        StrevioMain::destroyInstance();
        GlTest::TearDown();
    }
    StrevioMain* viewer = nullptr;
};

TEST_F(ViewerTest, PanWrapsTheHeadingAndClampsThePitch) {
    viewer->heading = 359;
    viewer->pitch = 70;
    viewer->pan(2, 10, false);
    EXPECT_NEAR(viewer->heading, 1, 1e-4);
    EXPECT_FLOAT_EQ(viewer->pitch, 75);
    viewer->pan(-3, -200, false);
    EXPECT_NEAR(viewer->heading, 358, 1e-4);
    EXPECT_FLOAT_EQ(viewer->pitch, -75);
    // Zoomed in, the same stroke turns less.
    viewer->zoom = 2;
    viewer->pan(10, 0, false);
    EXPECT_NEAR(viewer->heading, 3, 1e-4);
    EXPECT_FLOAT_EQ(StrevioMain::normalizeAngle(-30), 330);
    EXPECT_FLOAT_EQ(StrevioMain::normalizeAngle(720), 0);
    EXPECT_EQ(StrevioMain::compassSector(350), 0);
    EXPECT_EQ(StrevioMain::compassSector(100), 2);
    EXPECT_NEAR(StrevioMain::bearing(0, 0, 0, 1), 90, 1e-4);
}

TEST_F(ViewerTest, ZoomEasesWithinItsRange) {
    viewer->loadState = kLoadStreaming;
    viewer->zoomBy(1);
    EXPECT_FLOAT_EQ(viewer->zoomVelocity, 0.425f);
    viewer->step();
    EXPECT_NEAR(viewer->zoom, 1 + 0.15 * 0.425, 1e-5);
    for (int i = 0; i < 80; ++i) {
        viewer->step();
    }
    EXPECT_NEAR(viewer->zoom, 1.425, 1e-3);
    EXPECT_NEAR(viewer->frustum.top, frustumForZoom(viewer->zoom).top, 1e-4);
    for (int i = 0; i < 6; ++i) {
        viewer->zoomBy(1);
        viewer->step();
    }
    for (int i = 0; i < 80; ++i) {
        viewer->step();
    }
    EXPECT_FLOAT_EQ(viewer->zoom, 4);
    viewer->zoomVelocity = -50;
    for (int i = 0; i < 80; ++i) {
        viewer->step();
    }
    EXPECT_FLOAT_EQ(viewer->zoom, 1);
}

TEST_F(ViewerTest, LinksAreFoundWithin31UnitsOfTheirIcon) {
    StrevioPhotoRecord visible, hidden;
    visible.iconX = 100;
    visible.iconY = 200;
    viewer->current.links = {hidden, visible};
    EXPECT_EQ(viewer->findLinkAt(100 + 30.9f, 200), 1);
    EXPECT_EQ(viewer->findLinkAt(100 + 31, 200), -1);
    EXPECT_EQ(viewer->findLinkAt(-10000, -10000), -1); // the hidden link's own point
}

TEST_F(ViewerTest, HitButtonAnswersTheClickedButtonsResult) {
    EXPECT_EQ(viewer->hitButton({kStrevioTouchUp, 750, 100}), 0); // no buttons
    viewer->addHostControls();
    EXPECT_EQ(viewer->closeButton, 0);
    const int points[3][2] = {{50, 30}, {750, 100}, {750, 190}};
    const int results[3] = {kHitClose, kHitZoomIn, kHitZoomOut};
    for (int i = 0; i < 3; ++i) {
        viewer->hitButton({kStrevioTouchDown, points[i][0], points[i][1]});
        EXPECT_EQ(viewer->hitButton({kStrevioTouchUp, points[i][0], points[i][1]}), results[i]);
    }
    // Between the zoom buttons both margins hit: the first one clicks, and neither stays pressed.
    viewer->hitButton({kStrevioTouchDown, 750, 150});
    EXPECT_TRUE(viewer->buttons[1].pressed && viewer->buttons[2].pressed);
    EXPECT_EQ(viewer->hitButton({kStrevioTouchUp, 750, 150}), kHitZoomIn);
    EXPECT_FALSE(viewer->buttons[1].pressed || viewer->buttons[2].pressed);
}

TEST_F(ViewerTest, OneTileInFlightAndFailuresDoNotStallStreaming) {
    viewer->setImageLoader(new PanoramaImageLoader());
    // No connection can be made here: every download fails at once, as a failing host would.
    viewer->loadState = kLoadStreaming;
    viewer->tileSlots.updateVisible(0, 0, true);
    viewer->requestNextTile();
    EXPECT_FALSE(viewer->tileSlots.requestInFlight()); // the failure freed the slot
    EXPECT_EQ(viewer->tileSlots.state(8), kTileStateNone);
    // The next step asks for the next tile rather than waiting on the failed one for ever.
    viewer->requestNextTile();
    EXPECT_EQ(viewer->tileSlots.state(16), kTileStateNone);
    // Re-queued when the view wants it again, but only a few times.
    for (int attempt = 1; attempt < StrevioMain::kTileAttempts; ++attempt) {
        viewer->pan(0, 0, true);
        for (int i = 0; i < 8; ++i) {
            viewer->requestNextTile();
        }
    }
    EXPECT_EQ(viewer->tileSlots.state(8), kTileStateQueued); // given up: the thumbnail stays there
    viewer->pan(0, 0, true);
    const std::vector<int> again = queuedOrder(viewer->tileSlots);
    EXPECT_EQ(std::count(again.begin(), again.end(), 8), 0);
    EXPECT_GT(again.size(), 0u); // the tiles that failed fewer times still are
}

TEST_F(ViewerTest, ADecodedTileWaitsForTheNextStepAndAStaleOneIsDropped) {
    const std::vector<uint8_t> png = greyTile();

    viewer->loadState = kLoadStreaming;
    viewer->tileSlots.queueRequest(9);
    viewer->tileSlots.setRequestInFlight(true);
    PanoramaImageDownload download(viewer, kPanoramaReceiverTile, 9);
    download.onData(png.data(), static_cast<int32_t>(png.size()));
    download.onComplete();
    EXPECT_EQ(viewer->tileSlots.state(9), kTileStateDecoded);
    EXPECT_TRUE(viewer->tileSlots.requestInFlight()); // freed by the upload, one a step
    EXPECT_TRUE(viewer->step());
    EXPECT_EQ(viewer->tileSlots.state(9), kTileStateTexture);
    EXPECT_TRUE(viewer->tilePatches[9].hasTexture);
    EXPECT_FALSE(viewer->tileSlots.requestInFlight());

    // A download of the previous photograph's set completes after the reset: it marks nothing.
    PanoramaImageDownload stale(viewer, kPanoramaReceiverTile, 9);
    viewer->resetTiles();
    viewer->tileSlots.queueRequest(9);
    stale.onData(png.data(), static_cast<int32_t>(png.size()));
    stale.onComplete();
    EXPECT_EQ(viewer->tileSlots.state(9), kTileStateQueued);
    EXPECT_EQ(viewer->tileSlots.nextDecoded(), -1);
}

TEST_F(ViewerTest, AnImagePastTheBufferFailsInsteadOfBeingSpliced) {
    const std::vector<uint8_t> png = greyTile();
    viewer->loadState = kLoadStreaming;
    viewer->tileSlots.queueRequest(3);
    viewer->tileSlots.setRequestInFlight(true);
    PanoramaImageDownload download(viewer, kPanoramaReceiverTile, 3);
    std::vector<uint8_t> filler(kPanoramaImageCapacity - 10, 0);
    download.onData(png.data(), static_cast<int32_t>(png.size()));
    download.onData(filler.data(), static_cast<int32_t>(filler.size())); // would reach the capacity
    download.onData(png.data(), 4);                                      // small enough, but after a gap
    EXPECT_TRUE(download.overflowed());
    EXPECT_EQ(download.received(), static_cast<int32_t>(png.size()));
    download.onComplete();
    EXPECT_NE(viewer->tileSlots.state(3), kTileStateDecoded);
    EXPECT_FALSE(viewer->tileSlots.requestInFlight());
}

TEST_F(ViewerTest, OverlayImagesKeyOutTheirBackgroundAndBlankNamesGetNoLabel) {
    // The close button: its corner lies outside the drawn panel (the key colour), its panel is drawn at
    // half strength.
    const std::vector<uint8_t> button = StrevioOverlayPainter::renderPng(kCloseButtonImage, 128, 64);
    ASSERT_EQ(button.size(), 128u * 64 * 4);
    EXPECT_EQ(button[0] + button[1] + button[2] + button[3], 0);
    const uint8_t* panel = &button[(30 * 128 + 120) * 4];
    EXPECT_EQ(panel[3], kImageAlpha);
    EXPECT_GT(panel[2], panel[0] + 40); // blue, in R G B order
    // Rendered larger than the image: the rest is transparent too.
    const std::vector<uint8_t> wide = StrevioOverlayPainter::renderPng(kCompassIconIds[0], 32, 32);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide[(31 * 32 + 31) * 4 + 3], 0);
    EXPECT_TRUE(StrevioOverlayPainter::renderPng(12345, 32, 32).empty());

    StrevioOverlayPainter painter;
    StrevioTextLabel blank(L"   "), named(L" 세종대로 ");
    painter.paintLabel(blank);
    painter.paintLabel(named);
    EXPECT_EQ(blank.texture, 0u);
    EXPECT_EQ(named.text, L"세종대로");
    EXPECT_NE(named.texture, 0u);
    // White text over the half-dark background, premultiplied.
    const std::vector<uint8_t> text = painter.renderText(L"가", 64, 16, 13, 0, 0, 64, 16, DT_CENTER);
    int brightest = 0;
    for (size_t i = 0; i < text.size(); i += 4) {
        EXPECT_GE(text[i + 3], 128);
        EXPECT_LE(text[i], text[i + 3]);
        brightest = std::max<int>(brightest, text[i]);
    }
    EXPECT_GT(brightest, 200);
}

} // namespace
