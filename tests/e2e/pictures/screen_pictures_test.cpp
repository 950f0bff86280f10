// Every screen of the map program as a user sees it: a few scripted runs of kivo-maps against a stand-in
// with map-like tiles reach each screen and window, and each shot is compared with its kept picture
// (reference/, reviewed by eye; scripts/refresh-screens writes them anew). A shot is taken once the program
// has settled ("idle"): no request in flight, every tile drawn, nothing moving.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/RegistryHelpers.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "scripted_program.h"
#include "updater/system/Versions.h"

namespace {

const std::string kDir = KIVO_PICTURES_DIR;

class ScreenPictures : public testsupport::ScriptedProgram {
protected:
    void SetUp() override {
        ScriptedProgram::SetUp();
        // No layer over the map until a script picks one; two mail accounts, so that sending a place by
        // e-mail asks which.
        ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"settings.layerSet", 0));
        const std::string mail = platform::nativePath(L"\\My Documents\\Mail");
        std::filesystem::create_directories(mail);
        std::ofstream(mail + "/accounts.txt")
            << "Kivo 사용자 <user@kivo.example>\n회사 메일 <work@kivo.example>\n";
    }
    std::vector<std::string> standinArguments() const override {
        // The CCTV streams play full-height colour bars: every frame the same (the usual bars end in a patch
        // of noise), so a shot does not depend on the moment.
        const std::string video = root + "/cctv.ogv";
        const bool made =
            std::system((std::string(KIVO_CCTV_VIDEO) + " '" + video + "' 20 smpte100").c_str()) == 0;
        EXPECT_TRUE(made);
        return {"--tiles", "map", "--cctv-video", video};
    }

    // Plays scripts/NAME.txt and checks every shot it takes. A run whose pictures differ is played once
    // more on a fresh handset before it counts, so that only a difference that comes back fails: on a
    // heavily loaded machine an answer can overtake the screen's own repaint (a box then dims the screen
    // as it was a moment earlier), and the video library now and then fails to read a stream's first
    // headers (the CCTV viewer then stays without a picture, as it should after a player error).
    void playAndCheck(const std::string& name) {
        const std::string script = readFile(kDir + "/scripts/" + name + ".txt");
        ASSERT_FALSE(script.empty()) << "no script " << name;
        ASSERT_EQ(play(script, 300), 0);
        std::vector<std::string> differences = differingPictures(script, kDir + "/reference");
        if (!differences.empty()) {
            std::cerr << "the pictures of " << name << " differ (" << differences.front()
                      << "); played again\n";
            TearDown();
            SetUp();
            ASSERT_EQ(play(script, 300), 0);
            differences = differingPictures(script, kDir + "/reference");
        }
        for (const std::string& message : differences) {
            ADD_FAILURE() << message;
        }
    }
};

// The comparison itself: what passes as the renderer's variation and what fails as a changed screen.
TEST(PictureComparison, SeamsAndStrayPatchesPassAChangedShapeFails) {
    const int w = 64, h = 48;
    const kivo::standin::Image kept{w, h, 3, std::vector<uint8_t>(size_t(w) * h * 3, 200)};
    struct Case {
        const char* name;
        int x, y, width, height, level; // a rectangle painted at that level into a copy
        bool matches;
    };
    const Case cases[] = {
        {"within the tolerance", 0, 0, w, h, 200 + testsupport::kPictureTolerance, true},
        {"a one-pixel seam the height of the screen", 10, 0, 1, h, 0, true},
        {"a few stray patches", 20, 20, 3, 3, 0, true},
        {"a shape the size of a small icon", 5, 5, 12, 12, 0, false},
        {"the whole screen a little off", 0, 0, w, h, 200 + testsupport::kPictureTolerance + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kivo::standin::Image shot = kept;
        for (int y = c.y; y < c.y + c.height; ++y) {
            for (int x = c.x; x < c.x + c.width; ++x) {
                uint8_t* p = &shot.pixels[(size_t(y) * w + x) * 3];
                p[0] = p[1] = p[2] = uint8_t(c.level);
            }
        }
        EXPECT_EQ(testsupport::comparePictures(shot, kept).matches(), c.matches);
    }
    const kivo::standin::Image smaller{w, h - 1, 3, std::vector<uint8_t>(size_t(w) * (h - 1) * 3, 200)};
    EXPECT_FALSE(testsupport::comparePictures(smaller, kept).matches());
}

// The intro, the map, its menus and the windows the menus open: map type, settings and about, save picture
// and its folders, the favourite's question and name, the e-mail account choice.
TEST_F(ScreenPictures, TheMapItsMenusAndItsWindows) {
    playAndCheck("map");
}

// The place search, its favourites and suggestions, results on the map and listed, a place's details, an
// empty result; bus stops, a stop and a bus line; subway stations, a station's pages and the next station.
TEST_F(ScreenPictures, SearchesAndWhatTheyFind) {
    playAndCheck("search");
}

// The route input, a car route on the map and its steps, a transit route, its routings and their details,
// and the input again with both points set.
TEST_F(ScreenPictures, RoutesByCarAndByPublicTransport) {
    playAndCheck("route");
}

// The CCTV warning, a stream and the regions, the stream full screen.
TEST_F(ScreenPictures, TheCctv) {
    playAndCheck("cctv");
}

// The panorama layer's walker and the viewer.
TEST_F(ScreenPictures, ThePanorama) {
    playAndCheck("panorama");
}

// The updater's windows: the network question, the offer of the new release, and the message when one of
// its files cannot be downloaded. The handset holds the current updater (no hand-over to a new copy) and
// the map program of the release before; the stand-in serves the release's files but the map program's.
class UpdaterPictures : public testsupport::ScriptedProgram {
protected:
    void SetUp() override {
        ScriptedProgram::SetUp();
        const auto updater = standin.get("/update/files/KivoMapsUpdater_1.0.6.0.exe", {},
                                         int(testsupport::scaled(std::chrono::seconds(30)).count()));
        ASSERT_EQ(updater.status, 200);
        install(kUpdater, updater.body, L"");
        install(L"\\Windows\\Kivo Maps.exe", readFile(KIVO_MAPS), L"1.0.5.0");
        install(L"\\Application Data\\Kivo\\Kivo Maps\\map\\data\\map_styles.dat", "map styles", L"1.0.5.0");
    }
    void TearDown() override {
        // The map program that the updater starts as it ends.
        const std::string map = platform::nativePath(L"\\Windows\\Kivo Maps.exe");
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path() / "exe", error).string() == map) {
                kill(std::stoi(entry.path().filename().string()), SIGKILL);
            }
        }
        ScriptedProgram::TearDown();
    }
    std::vector<std::string> standinArguments() const override {
        return {"--update-program", std::string("Kivo Maps.exe=") + KIVO_MAPS,
                "--update-program", std::string("Kivo Maps Updater.exe=") + KIVO_UPDATER,
                "--update-faults",  "missing-file:KivoMaps_1.0.6.0.exe"};
    }
    // It reads and digests both programs first.
    int standinStartSeconds() const override { return 60; }

    // A file at a handset path, executable, with a version record when a version is given.
    static void install(const std::wstring& path, const std::string& bytes, const wchar_t* version) {
        const std::string file = platform::nativePath(path);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary)
            << bytes << (*version ? updater::versionRecord(updater::parseVersion(version)) : std::string());
        std::filesystem::permissions(file, std::filesystem::perms(0755));
    }

    const std::wstring kUpdater = L"\\Windows\\Kivo Maps Updater.exe";

    void playAndCheck(const std::string& name) {
        const std::string script = readFile(kDir + "/scripts/" + name + ".txt");
        ASSERT_FALSE(script.empty()) << "no script " << name;
        ASSERT_EQ(play(script, 300, platform::nativePath(kUpdater)), 0);
        checkPictures(script, kDir + "/reference");
    }
};

TEST_F(UpdaterPictures, TheQuestionTheOfferAndAFailedDownload) {
    playAndCheck("updater");
}

// The progress bar as the first file's download begins: the server holds that answer back, so the bar
// stays where the download began.
TEST_F(UpdaterPictures, TheDownloadsProgress) {
    ASSERT_TRUE(standin.setFault("/update/files/*", "hang:20000"));
    playAndCheck("updater-progress");
}

} // namespace
