// The panorama viewer on the stand-in's photographs, drawn headless: the information of a photograph, its
// thumbnail and tiles streamed and drawn with arrows, labels, caption and buttons; walking along a link;
// and the failures of the information and of a mirror host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "GlTestSupport.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetConnectionWin.h"
#include "foundation/net/NetFactories.h"
#include "map/image/PanoramaImageLoader.h"
#include "platform/imaging.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "real_time.h"
#include "services/panorama/viewer/StrevioMain.h"
#include "services/request/ServiceHosts.h"
#include "standin/StandinProcess.h"

namespace {

kivo::standin::harness::StandinProcess* gStandin = nullptr;

class ViewerOnStandin : public gltest::GlTest {
protected:
    ViewerOnStandin() {
        _surfaceWidth = 480;
        _surfaceHeight = 800;
    }
    static void SetUpTestSuite() {
        static kivo::standin::harness::StandinProcess process;
        gStandin = &process;
        ASSERT_TRUE(gStandin->start());
    }
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(gStandin->reset());
        MapCorePlatformAbstractionWin::Factories factories;
        installNetConnectionFactories(factories);
        platformParts.core.set(factories);
        MapCorePlatformAbstraction* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        core->release();
        const std::wstring host = platform::fromUtf8(gStandin->host(""));
        setServiceHosts(host.c_str(), host.c_str());
        const std::wstring pano = L"http://" + host + L"/pano";
        setMapHosts(pano.c_str(), pano.c_str(), L"");
        viewer = StrevioMain::instance();
        viewer->setCaptionTexts(new StrevioWidgetText());
        viewer->setOverlayPainter(new StrevioOverlayPainter());
        viewer->setPhotoInfoLoader(new StrevioPhotoInfoLoader());
        viewer->setImageLoader(new PanoramaImageLoader());
        viewer->addHostControls();
    }
    void TearDown() override {
        viewer->destroyDrawer();
        StrevioMain::destroyInstance();
        MapCore::getInstance()->set(nullptr);
        platformParts.core.clear();
        setMapHosts(L"", L"", L"");
        GlTest::TearDown();
    }

    // One tick of the host's 45 ms timer (without drawing unless asked).
    bool tick() {
        // The test window system's clock may stand still: the pool's deliveries are run here directly.
        NetConnectionWin::deliverFinished();
        if (viewer->introStatus == 4) {
            viewer->restartImages();
            viewer->introStatus = 0;
        }
        const bool frame = viewer->step();
        if (frame) {
            viewer->drawFrame(false);
        }
        return frame;
    }
    // Ticks until done() holds (the photos and tiles come in real time); false when it did not within the
    // generous limit.
    bool tickUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil(done, [this] {
            tick();
            Sleep(10);
        });
    }
    void open(const wchar_t* id, float heading) {
        viewer->start(heading);
        viewer->launchHeadingPending = true;
        viewer->loadPhoto(id);
    }

    // The frame in the landscape space the user sees (X 0..800 left to right, Y 0..480 top to bottom).
    gltest::Rgba at(const std::vector<uint8_t>& frame, int X, int Y) {
        const int wx = 479 - Y, glY = 799 - X;
        const uint8_t* p = &frame[(static_cast<size_t>(glY) * 480 + wx) * 4];
        return gltest::Rgba{p[0], p[1], p[2], p[3]};
    }
    std::vector<uint8_t> grab() {
        std::vector<uint8_t> out(480 * 800 * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 480, 800, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    int countIn(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1,
                const std::function<bool(const gltest::Rgba&)>& test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += test(at(frame, x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    static bool yellow(const gltest::Rgba& p) { return p.r > 200 && p.g > 180 && p.b < 90; }
    static bool white(const gltest::Rgba& p) { return p.r > 210 && p.g > 210 && p.b > 210; }

    StrevioMain* viewer = nullptr;
};

TEST_F(ViewerOnStandin, APhotographLoadsStreamsAndDraws) {
    open(L"PN0002", 0);
    ASSERT_TRUE(tickUntil([&] { return viewer->loadState == kLoadStreaming; }));
    // The opening turn ends on the launch heading.
    ASSERT_TRUE(tickUntil([&] { return !viewer->renderer->hasMotion(); }));
    EXPECT_NEAR(viewer->heading, 0, 8);
    EXPECT_EQ(viewer->introStatus, 3);
    EXPECT_EQ(viewer->current.id, L"PN0002");
    EXPECT_EQ(viewer->current.date, L"2009-05-01");
    EXPECT_EQ(viewer->current.thumbnailUrl,
              L"http://" + platform::fromUtf8(gStandin->host("")) + L"/pano/p/0905/PN0002.jpg");
    EXPECT_EQ(viewer->current.tileName, L"/p/0905/PN0002/PN0002");
    ASSERT_EQ(viewer->current.links.size(), 3u);
    EXPECT_EQ(viewer->current.links[2].id, L"PN0005");
    EXPECT_FLOAT_EQ(viewer->current.links[2].pan, 90);
    EXPECT_EQ(viewer->current.links[2].streetName, L"무교로");
    EXPECT_EQ(viewer->captionTexts->month, L"5");
    EXPECT_NE(viewer->captionTexts->texture, 0u);
    ASSERT_EQ(viewer->linkIcons.size(), 3u);
    EXPECT_EQ(viewer->linkIcons[2].sector, 2); // east
    EXPECT_NE(viewer->linkIcons[2].texture, 0u);
    EXPECT_NE(viewer->renderer->thumbnailTexture(), 0u);

    // The thumbnail alone: no tile borders along the seam of tiles 15 and 8 straight ahead.
    viewer->heading = 0;
    viewer->resetTiles();
    viewer->drawFrame(false);
    const std::vector<uint8_t> thumbnailOnly = grab();
    EXPECT_EQ(countIn(thumbnailOnly, 390, 60, 410, 300, yellow), 0);

    // The tiles of the view arrive one at a time and replace the thumbnail there.
    ASSERT_TRUE(tickUntil([&] { return viewer->tileSlots.visibleCount() >= 6; }));
    viewer->drawFrame(false);
    const std::vector<uint8_t> frame = grab();
    if (const char* shot = std::getenv("KIVO_PANORAMA_SHOT")) {
        std::vector<uint8_t> bgra(frame.size());
        for (int y = 0; y < 800; ++y) { // bottom row first in GL
            for (int x = 0; x < 480 * 4; x += 4) {
                const uint8_t* p = &frame[static_cast<size_t>(799 - y) * 480 * 4 + x];
                uint8_t* q = &bgra[static_cast<size_t>(y) * 480 * 4 + x];
                q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 255;
            }
        }
        std::vector<uint8_t> png;
        if (platform::encodePng(bgra.data(), 480, 800, 480 * 4, png, true)) {
            std::FILE* f = std::fopen(shot, "wb");
            if (f) {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
        }
    }
    EXPECT_GT(countIn(frame, 390, 60, 410, 300, yellow), 100);
    // The sky above, the ground below.
    EXPECT_GT(at(frame, 300, 90).b, 180);
    EXPECT_LT(at(frame, 40, 430).b, 140);
    // The forward link's arrow lies on the road ahead, white; its label and icon were placed.
    const StrevioPhotoRecord& ahead = viewer->current.links[1];
    EXPECT_NE(ahead.labelX, -10000);
    EXPECT_NE(ahead.iconX, -10000);
    EXPECT_GT(countIn(frame, 370, 380, 430, 420, white), 50);
    // With the overlays hidden the caption's dark strip and the close button's panel go.
    viewer->drawFrame(true);
    const std::vector<uint8_t> hidden = grab();
    auto darker = [&](int X, int Y) { return at(hidden, X, Y).g - at(frame, X, Y).g; };
    EXPECT_GT(darker(450, 60), 40); // the caption strip over the sky
    EXPECT_GT(darker(700, 5), 40);
    EXPECT_LT(std::abs(darker(450, 70)), 3); // below it the same picture
    const gltest::Rgba panel = at(frame, 130, 60), sky = at(hidden, 130, 60);
    EXPECT_GT(panel.b, panel.r + 40);
    EXPECT_GT(std::abs(panel.r - sky.r) + std::abs(panel.g - sky.g), 60);
    EXPECT_GT(countIn(frame, 190, 10, 740, 55, white), 200); // the caption's text
    // Only one tile was ever asked at a time, and none twice.
    const auto log = gStandin->log();
    EXPECT_EQ(log.duplicates.size(), 0u);
}

TEST_F(ViewerOnStandin, WalkingAlongALinkKeepsTheWorldDirection) {
    open(L"PN0002", 0);
    ASSERT_TRUE(tickUntil(
        [&] { return viewer->renderer->thumbnailTexture() != 0 && !viewer->renderer->hasMotion(); }));
    viewer->heading = 30;
    viewer->selectLink(2); // PN0005, east; its own angle is 90
    EXPECT_FLOAT_EQ(viewer->turnAngle, 90 - 0 - 30);
    ASSERT_TRUE(tickUntil([&] { return viewer->busy; }));
    ASSERT_TRUE(
        tickUntil([&] { return viewer->current.id == L"PN0005" && viewer->loadState == kLoadStreaming; }));
    EXPECT_FALSE(viewer->busy);
    EXPECT_NEAR(StrevioMain::normalizeAngle(viewer->heading + viewer->current.angle), 30, 0.01);
    EXPECT_EQ(viewer->current.links.size(), 1u);
}

TEST_F(ViewerOnStandin, AFailedAnswerShowsTheNetworkMessage) {
    gStandin->setFault("/mm/*", "status:500", 1);
    open(L"PN0002", 0);
    ASSERT_TRUE(tickUntil([&] { return viewer->current.x == -1; }));
    EXPECT_FALSE(viewer->photoLoaded);
    EXPECT_NE(viewer->captionTexts->texture, 0u);
}

// An answer that names no photograph (the service's answer to an id it does not know) is still an answer:
// the viewer takes it as it comes, without the network message, and its position stays unknown.
TEST_F(ViewerOnStandin, AnAnswerWithoutAnIdIsTakenAsItComes) {
    open(L"PN9999", 0);
    ASSERT_TRUE(tickUntil([&] { return viewer->photoLoaded; }));
    EXPECT_TRUE(viewer->current.id.empty());
    EXPECT_TRUE(viewer->current.links.empty());
    EXPECT_EQ(viewer->current.x, 0); // not the failure's -1: no valid place either way
}

TEST_F(ViewerOnStandin, AFailingMirrorLeavesItsTilesToTheThumbnail) {
    gStandin->setFault("/pano1/*", "status:500", 0);
    gStandin->setFault("/pano2/*", "oversized:300", 0);
    open(L"PN0002", 0);
    ASSERT_TRUE(tickUntil(
        [&] { return viewer->renderer->thumbnailTexture() != 0 && !viewer->renderer->hasMotion(); }));
    viewer->heading = 0;
    viewer->pan(0, 0, true);
    // Straight ahead tiles 8, 16, 9, 17, 15, 23 are asked in that order; 9 and 17 come from mirror 1, which
    // fails, and the two after them still arrive.
    ASSERT_TRUE(tickUntil([&] {
        return viewer->tileSlots.state(15) == kTileStateTexture &&
               viewer->tileSlots.state(23) == kTileStateTexture;
    }));
    EXPECT_EQ(viewer->tileSlots.state(8), kTileStateTexture);
    EXPECT_NE(viewer->tileSlots.state(9), kTileStateTexture);
    EXPECT_NE(viewer->tileSlots.state(17), kTileStateTexture);
    // Turned left, tiles 14 and 22 come from mirror 2 in the wrong size: refused, the thumbnail stays.
    viewer->pan(-60, 0, true);
    ASSERT_TRUE(tickUntil([&] { return viewer->tileSlots.state(14) == kTileStateQueued; }));
    for (int i = 0; i < 60; ++i) {
        tick();
        Sleep(10);
    }
    EXPECT_NE(viewer->tileSlots.state(14), kTileStateTexture);
    EXPECT_NE(viewer->tileSlots.state(22), kTileStateTexture);
    EXPECT_EQ(viewer->tileSlots.coveredSlotAt(14), 14);
}

// Image paths that could name another host, and dates without their separators, come from the service:
// the photograph still opens with its caption and links, and no image is asked anywhere.
TEST_F(ViewerOnStandin, OddPathsAndDatesOfAnAnswerAreHandled) {
    gStandin->setFault("/mm/*", "xml-imgpath-noslash,xml-bad-date", 1);
    open(L"PN0002", 0);
    ASSERT_TRUE(tickUntil([&] { return viewer->photoLoaded; }));
    EXPECT_TRUE(viewer->current.thumbnailUrl.empty());
    EXPECT_FALSE(viewer->current.tileName.empty());
    EXPECT_TRUE(viewer->captionTexts->month.empty());
    EXPECT_EQ(viewer->captionTexts->year, viewer->current.date);
    EXPECT_NE(viewer->captionTexts->texture, 0u);
    EXPECT_EQ(viewer->current.links.size(), 3u);
    for (int i = 0; i < 30; ++i) {
        tick();
    }
    EXPECT_TRUE(viewer->needsRedraw); // the view still answers without its images
    for (const auto& r : gStandin->log().requests) {
        EXPECT_EQ(r.target.find("/pano"), std::string::npos) << r.target;
    }
}

} // namespace
