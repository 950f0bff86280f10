// kivo-maps as a user meets it, against a stand-in on a port the stand-in picked: every search, route,
// address and panorama request reaches it; the panorama layer shows the walker, its button and the camera
// icons; the long-press menu's "스트레비오 보기" shows a photograph with its exit button, and the map is
// drawn again after it; a long press with the walker shown moves the walker; the address of a route point is
// asked in the service's coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RegistryHelpers.h"
#include "platform/registry.h"
#include "scripted_program.h"
#include "standin/TileColor.h"

using kivo::standin::Image;
using kivo::standin::TileKind;

namespace {

// The long-press menu at the map's centre, and its rows.
const std::string kLongPress = "drag 240 330 240 330 2500\nwait 1000\n";
const std::string kMenuStart = "tap 240 167\n";
const std::string kMenuEnd = "tap 240 237\n";
const std::string kMenuPanorama = "tap 240 377\n";
// The viewer's exit button (its landscape rectangle 16, 7, 128 x 64 on the portrait screen).
const std::string kViewerExit = "tap 441 80\n";
// The panorama layer switched on in the map-type window, as the user does.
const std::string kPanoramaLayerOn = "command 32816\nwait 1500\ntap 240 562\nwait 300\nkey F2\nwait 3000\n";

constexpr uint32_t kWalkerOrange = 0xF58C1E;
constexpr uint32_t kCameraIconBody = 0x46465A;

class TheProgram : public testsupport::ScriptedProgram {
protected:
    void SetUp() override {
        ScriptedProgram::SetUp();
        // No layer at the start: the map's own tiles only, until the user picks one.
        ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"settings.layerSet", 0));
    }
    // The share of probes of the map's area that show the stand-in's map tiles.
    static double mapShown(const Image& image) {
        int probes = 0, map = 0;
        for (int y = 110; y < 600; y += 40) {
            for (int x = 20; x < 470; x += 40) {
                const uint32_t p = pixel(image, x, y);
                ++probes;
                map +=
                    kivo::standin::decodeTileColor(p >> 16, (p >> 8) & 0xFF, p & 0xFF).kind == TileKind::Map;
            }
        }
        return double(map) / probes;
    }
    static int orange(const Image& image, int x0 = 0, int y0 = 56, int x1 = 480, int y1 = 620) {
        return countNear(image, kWalkerOrange, 12, x0, y0, x1, y1);
    }
};

TEST_F(TheProgram, SendsEverySearchRouteAddressAndPanoramaRequestToTheStandinOnItsOwnPort) {
    ASSERT_NE(standin.port(), 8631);
    const std::string script =
        "wait 3000\n" + kLongPress + kMenuPanorama + "wait 5000\n" + kViewerExit +
        "wait 2000\ntap 240 655\nwait 1500\ntype 서울시청\nwait 500\ntap 436 127\n"
        "wait 3000\ntap 200 188\nwait 500\ntype 명동성당\nwait 500\nkey F2\nwait 4000\n"
        "quit\n";
    ASSERT_EQ(play(script), 0);
    for (const char* path : {"/tiles/map/", "/mm/search/getAddress.xml", "/mm/streetView/info.xml", "/pano/",
                             "/mm/search/poi.xml", "/mm/route/car.xml"}) {
        EXPECT_FALSE(requests(path).empty()) << path;
    }
}

TEST_F(TheProgram, ThePanoramaLayerShowsTheWalkerAndItsButtonAndZoomedOutTheCameraIcons) {
    std::string script = "wait 3000\nshot none.png\n" + kPanoramaLayerOn + "shot walker.png\n";
    for (int i = 0; i < 8; ++i) {
        script += "tap 438 230\nwait 1200\n"; // the zoom control's minus
    }
    ASSERT_EQ(play(script + "wait 2000\nshot icons.png\nquit\n"), 0);
    const Image none = image("none.png"), walker = image("walker.png"), icons = image("icons.png");
    ASSERT_FALSE(icons.pixels.empty());
    EXPECT_LT(orange(none), 20);
    EXPECT_GT(orange(walker, 180, 180, 300, 300), 400) << "no walker at the photograph by the centre";
    EXPECT_GT(orange(walker, 413, 295, 463, 347), 100) << "no walker button";
    EXPECT_LT(orange(icons), 20) << "the walker stays zoomed out";
    EXPECT_GT(countNear(icons, kCameraIconBody, 8, 0, 56, 480, 620), 300) << "no camera icons";
    EXPECT_FALSE(requests("/mm/streetView/streets.xml").empty());
}

TEST_F(TheProgram, ThePanoramaFromTheMenuShowsAPhotographWithItsExitButtonAndTheMapAfterIt) {
    // A tap in the sky brings the viewer's buttons and caption back for the shot.
    // The map's shots once the program has settled (its tiles drawn), the tap once the photograph is shown;
    // the buttons the tap brings back hide again some frames later, so the viewer is shot every 150 ms
    // after the tap: however slow a loaded machine draws, one of those shows them.
    constexpr int kViewerShots = 8;
    std::string viewerShots;
    for (int i = 0; i < kViewerShots; ++i) {
        viewerShots += "wait 150\nshot viewer-" + std::to_string(i) + ".png\n";
    }
    const std::string script = "wait 3000\nidle\nshot map.png\n" + kLongPress + kMenuPanorama +
                               "idle\ntap 300 400\n" + viewerShots + kViewerExit + "idle\nshot after.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    const Image map = image("map.png"), after = image("after.png");
    ASSERT_FALSE(after.pixels.empty());
    // The exit button's dark blue over the top right corner, in the shot that shows the most of it.
    Image viewer;
    int exitButton = -1;
    for (int i = 0; i < kViewerShots; ++i) {
        Image shot = image("viewer-" + std::to_string(i) + ".png");
        const int blue = shot.pixels.empty() ? -1 : countNear(shot, 0x3C4488, 30, 412, 20, 470, 140);
        if (blue > exitButton) {
            exitButton = blue;
            viewer = shot;
        }
    }
    ASSERT_FALSE(viewer.pixels.empty());
    EXPECT_GT(exitButton, 1500) << "no exit button";
    EXPECT_GT(mapShown(map), 0.7);
    EXPECT_FALSE(requests("/pano/").empty()) << "no photograph asked for";
    // The photograph: a drawn scene of many colours, no map tile and no black screen.
    std::vector<uint32_t> colours;
    int dark = 0, probes = 0;
    for (int y = 160; y < 600; y += 20) {
        for (int x = 20; x < 400; x += 20) {
            const uint32_t p = pixel(viewer, x, y) & 0xF0F0F0;
            ++probes;
            dark += p == 0;
            if (std::find(colours.begin(), colours.end(), p) == colours.end()) {
                colours.push_back(p);
            }
        }
    }
    EXPECT_GE(colours.size(), 10u);
    EXPECT_LT(dark, probes / 10);
    EXPECT_LT(mapShown(viewer), 0.1);
    // Back on the map, drawn again.
    EXPECT_GT(mapShown(after), 0.7);
}

TEST_F(TheProgram, ALongPressWithTheWalkerShownMovesTheWalkerInsteadOfOpeningTheMenu) {
    // The walker stands by the centre; the map is moved on along the road and pressed long away from the
    // walker and its window.
    // The long press waits until the moved view's coverage has arrived (idle): pressed earlier, on a loaded
    // machine, the view is not yet known to have photographs and the press rightly says so. A tap where the
    // pan ends stops any fling the pan leaves (a loaded machine bunches its last moves into one).
    const std::string script = "wait 3000\n" + kPanoramaLayerOn + "drag 100 300 100 450 800\ntap 100 450\nidle\n" +
                               "drag 100 200 100 200 2500\nwait 2000\nshot pressed.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    Image pressed = image("pressed.png");
    if (orange(pressed) <= 400) {
        // On a heavily loaded machine the pan's late moves can bunch into a fling that carries the centre
        // off the covered road ("not in the area", rightly): a second play on a fresh handset tells that
        // from a walker that does not move.
        std::cerr << "the walker is not on the map after the long press; played again\n";
        TearDown();
        SetUp();
        ASSERT_EQ(play(script), 0);
        pressed = image("pressed.png");
    }
    ASSERT_FALSE(pressed.pixels.empty());
    // No menu over the map (its white panel), and the walker still on it.
    EXPECT_LT(countNear(pressed, 0xFFFFFF, 4, 102, 340, 378, 560), 500) << "the menu opened";
    EXPECT_GT(orange(pressed), 400);
    // The photograph nearest the centre was asked for when the layer came on, and again at the moved
    // centre for the long press.
    const std::vector<std::string> asked = requests("searchType=2");
    ASSERT_GE(asked.size(), 2u);
    auto y = [](const std::string& target) {
        const size_t at = target.find("&y=");
        return at == std::string::npos ? 0.0 : std::stod(target.substr(at + 3));
    };
    EXPECT_GT(y(asked.back()), y(asked.front()) + 50) << asked.back();
}

TEST_F(TheProgram, TheAddressOfARoutePointIsAskedInTheServicesCoordinates) {
    // Start and end from the menu (the route is searched and drawn); the steps' start row brings the start's
    // marker to the centre, where a long press clears its title; then the route input, which asks the
    // start's address again.
    const std::string script =
        "wait 3000\n" + kLongPress + kMenuStart + "wait 2500\nkey F1\nwait 1500\n" +
        "drag 100 450 100 550 800\nwait 1500\ndrag 100 300 100 300 2500\nwait 800\n" + kMenuEnd +
        "wait 4000\nkey F1\nwait 2000\ntap 240 408\nwait 2500\n" +
        "drag 240 325 240 325 2500\nwait 1500\ntap 240 655\nwait 3000\nshot input.png\n" + "quit\n";
    ASSERT_EQ(play(script), 0);
    const std::vector<std::string> asked = requests("/mm/search/getAddress.xml");
    // The first view's, the start's, the end's, and the route input's for the start.
    ASSERT_GE(asked.size(), 4u);
    auto point = [](const std::string& target) {
        const size_t x = target.find("pointX="), y = target.find("pointY=");
        EXPECT_NE(target.find("ct=cong"), std::string::npos) << target;
        return x == std::string::npos || y == std::string::npos
                   ? std::pair<double, double>{0, 0}
                   : std::pair<double, double>{std::stod(target.substr(x + 7)),
                                               std::stod(target.substr(y + 7))};
    };
    for (const std::string& target : asked) {
        point(target);
    }
    // The start was asked for at the same place both times (its point in the route model is wcong).
    const auto start = point(asked[1]), again = point(asked.back());
    EXPECT_NEAR(again.first, start.first, 1.0) << asked.back();
    EXPECT_NEAR(again.second, start.second, 1.0) << asked.back();
}

} // namespace
