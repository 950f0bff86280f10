// The map program as a user meets it, for end-to-end tests: kivo-maps started on a handset root of the
// test's own, every host pointed at the test's stand-in by the host rule ($KIVO_STANDIN, a port the stand-in
// picked, never the run scripts' default), played by a script of taps, drags, keys and shots; then what the
// screenshots show and what reached the stand-in, or how they compare with the screens' kept pictures
// (reference_pictures.h). Header only; link kivo_standin_testing and kivo_standin_lib, and define KIVO_MAPS
// as the program's path.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Images.h"
#include "handset_fixture.h"
#include "program_process.h"
#include "real_time.h"
#include "reference_pictures.h"
#include "standin/StandinProcess.h"

namespace testsupport {

class ScriptedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        handset = std::make_unique<TempHandset>(RealClock{}); // the program keeps real time
        root = handset->root();
        const auto startLimit = scaled(std::chrono::seconds(standinStartSeconds()));
        ASSERT_TRUE(standin.start(standinArguments(), int(startLimit.count())));
        standin.useForAllHosts();
    }
    void TearDown() override {
        EXPECT_EQ(standin.stop(), 0);
        if (HasFailure()) {
            handset->keep();
            std::cerr << "screenshots kept in " << root << "\n";
        }
        handset.reset(); // a SetUp after it plays on a fresh handset
    }
    // The stand-in's arguments after "--port 0", and how long it may take to start (before scaling).
    virtual std::vector<std::string> standinArguments() const { return {}; }
    virtual int standinStartSeconds() const { return 10; }

    // Runs the program on the script; its exit code, or -1000 when it did not end within the time (scaled).
    // Shots named in the script land in the handset root; a wait until the program settles ("idle",
    // "still") without a cap of its own gets the generous one, scaled.
    int play(const std::string& text, int seconds = 180, const std::string& program = KIVO_MAPS) {
        const std::string path = root + "/script.txt";
        std::string placed;
        for (const std::string& line : linesOf(text)) {
            if (line.rfind("shot ", 0) == 0) {
                placed += "shot " + root + "/" + line.substr(5) + "\n";
            } else if (line == "idle" || line == "still") {
                placed += line + " " +
                          std::to_string(scaled(std::chrono::seconds(kSettleCapSeconds)).count()) + "\n";
            } else {
                placed += line + "\n";
            }
        }
        std::ofstream(path) << placed;
        const std::string run = program == KIVO_MAPS ? installedMapProgram() : program;
        return waitForExit(spawnOnHandset({run, "--headless", "--script", path}, root), seconds);
    }

    // The map program where the handset keeps it, as the run scripts install it: what it reads of itself
    // (its file version on the about window) is found only there.
    std::string installedMapProgram() const {
        namespace fs = std::filesystem;
        const fs::path target = fs::path(root) / "Program Files" / "Kivo Maps" / "Kivo Maps.exe";
        std::error_code error;
        if (!fs::exists(target, error)) {
            fs::create_directories(target.parent_path(), error);
            fs::create_hard_link(KIVO_MAPS, target, error);
            if (error) {
                fs::copy_file(KIVO_MAPS, target, error);
            }
        }
        return target.string();
    }

    static std::vector<std::string> linesOf(const std::string& text) {
        std::vector<std::string> lines;
        for (size_t at = 0, next; at < text.size(); at = next + 1) {
            next = text.find('\n', at);
            next = next == std::string::npos ? text.size() : next;
            lines.push_back(text.substr(at, next - at));
        }
        return lines;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Every shot of the script against its kept picture in `dir` (the shot's name), or, while refreshing
    // (KIVO_REFRESH_PICTURES), the shot written there as its new kept picture. A shot that does not match
    // fails with its difference picture written beside it (NAME.diff.png in the kept handset root).
    void checkPictures(const std::string& script, const std::string& dir) {
        for (const std::string& message : differingPictures(script, dir)) {
            ADD_FAILURE() << message;
        }
    }
    // What checkPictures reports, one message a shot that does not match (or is missing).
    std::vector<std::string> differingPictures(const std::string& script, const std::string& dir) {
        std::vector<std::string> messages;
        for (const std::string& line : linesOf(script)) {
            if (line.rfind("shot ", 0) != 0) {
                continue;
            }
            const std::string name = line.substr(5);
            const kivo::standin::Image shot = image(name);
            if (shot.pixels.empty()) {
                messages.push_back("no shot " + name);
                continue;
            }
            const std::string keptPath = dir + "/" + name;
            if (refreshingPictures()) {
                std::ofstream(keptPath, std::ios::binary) << encodeKeptPng(keptForm(shot));
                continue;
            }
            const kivo::standin::Image kept = kivo::standin::decodePng(readFile(keptPath));
            const PictureDifference difference = comparePictures(shot, kept);
            if (difference.matches()) {
                continue;
            }
            const std::string diffPath = root + "/" + name.substr(0, name.size() - 4) + ".diff.png";
            if (difference.sameSize) {
                std::ofstream(diffPath, std::ios::binary) << kivo::standin::encodePng(difference.picture);
            }
            messages.push_back(name + " differs from " + keptPath + ": " + std::to_string(difference.over) +
                               " patches of 2 x 2 pixels beyond the tolerance (largest difference " +
                               std::to_string(difference.worst) + "); the screen is " + root + "/" + name +
                               ", the difference " + diffPath +
                               (kept.pixels.empty() ? " (no kept picture)" : ""));
        }
        return messages;
    }

    kivo::standin::Image image(const std::string& name) const {
        std::ifstream in(root + "/" + name, std::ios::binary);
        return kivo::standin::decodePng(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // 0xRRGGBB; 0xFFFFFFFF outside the picture.
    static uint32_t pixel(const kivo::standin::Image& image, int x, int y) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height || image.pixels.empty()) {
            return 0xFFFFFFFF;
        }
        const uint8_t* p = image.at(x, y);
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
    // The pixels of the rectangle [x0, x1) x [y0, y1) within `tolerance` of `rgb` in every channel.
    static int countNear(const kivo::standin::Image& image, uint32_t rgb, int tolerance, int x0, int y0,
                         int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = pixel(image, x, y);
                bool near = p != 0xFFFFFFFF;
                for (int shift : {16, 8, 0}) {
                    const int d = int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF);
                    near = near && d <= tolerance && d >= -tolerance;
                }
                n += near ? 1 : 0;
            }
        }
        return n;
    }

    // The stand-in's request targets that hold `piece`, in arrival order.
    std::vector<std::string> requests(const std::string& piece) const {
        std::vector<std::string> found;
        for (const std::string& target : standin.log().targets()) {
            if (target.find(piece) != std::string::npos) {
                found.push_back(target);
            }
        }
        return found;
    }
    bool requested(const std::string& piece) const { return !requests(piece).empty(); }

    // The cap of one wait until the program settles, before scaling.
    static constexpr int kSettleCapSeconds = 60;

    std::unique_ptr<TempHandset> handset;
    std::string root;
    kivo::standin::harness::StandinProcess standin;
};

} // namespace testsupport
