// The map program as a user meets it, for end-to-end tests: kivo-maps started on a handset root of the
// test's own, every host pointed at the test's stand-in by the host rule ($KIVO_STANDIN, a port the stand-in
// picked, never the run scripts' default), played by a script of taps, drags, keys and shots; then what the
// screenshots show and what reached the stand-in. Header only; link kivo_standin_testing and
// kivo_standin_lib, and define KIVO_MAPS as the program's path.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Images.h"
#include "handset_fixture.h"
#include "program_process.h"
#include "standin/StandinProcess.h"

namespace testsupport {

class ScriptedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin.start(standinArguments()));
        standin.useForAllHosts();
    }
    void TearDown() override {
        EXPECT_EQ(standin.stop(), 0);
        if (HasFailure()) {
            handset.keep();
            std::cerr << "screenshots kept in " << root << "\n";
        }
    }
    // The stand-in's arguments after "--port 0".
    virtual std::vector<std::string> standinArguments() const { return {}; }

    // Runs the program on the script; its exit code, or -1000 when it did not end within the time (scaled,
    // real_time.h). Shots named in the script land in the handset root.
    int play(const std::string& text, int seconds = 180) {
        const std::string path = root + "/script.txt";
        std::string placed;
        for (size_t at = 0, next; at < text.size(); at = next + 1) {
            next = text.find('\n', at);
            next = next == std::string::npos ? text.size() : next;
            const std::string line = text.substr(at, next - at);
            placed += (line.rfind("shot ", 0) == 0 ? "shot " + root + "/" + line.substr(5) : line) + "\n";
        }
        std::ofstream(path) << placed;
        return waitForExit(spawnOnHandset({KIVO_MAPS, "--headless", "--script", path}, root), seconds);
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

    TempHandset handset{RealClock{}}; // the program keeps real time
    const std::string root = handset.root();
    kivo::standin::harness::StandinProcess standin;
};

} // namespace testsupport
