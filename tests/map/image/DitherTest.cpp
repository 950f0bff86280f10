// Dithering to the display's colours: error diffusion keeps the mean of a flat area and uses only colours
// the display shows; a display of 8 bits a channel leaves the picture as it is.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "map/image/Dither.h"

TEST(DitherTest, FlatGreySpreadsOverTheTwoNearestShownValues) {
    DisplayColourTables fiveBits{};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            fiveBits.channel[c][v] = static_cast<uint8_t>(v & 0xF8);
        }
    }
    const int w = 16, h = 16, stride = 48; // 24-bit rows, already a multiple of 4
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * h, 100);
    ditherPixels(bits.data(), w, h, 3, stride, fiveBits);
    std::set<int> values(bits.begin(), bits.end());
    EXPECT_EQ(values, (std::set<int>{96, 104}));
    double sum = 0;
    for (uint8_t b : bits) {
        sum += b;
    }
    EXPECT_NEAR(sum / bits.size(), 100.0, 1.0);
}

TEST(DitherTest, ShownColoursAreLeftAsTheyAre) {
    DisplayColourTables identity{};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            identity.channel[c][v] = static_cast<uint8_t>(v);
        }
    }
    std::vector<uint8_t> bits(4 * 5 * 3);
    for (size_t i = 0; i < bits.size(); ++i) {
        bits[i] = static_cast<uint8_t>(i * 37);
    }
    std::vector<uint8_t> before = bits;
    ditherPixels(bits.data(), 4, 5, 3, 12, identity);
    EXPECT_EQ(bits, before);
    // Bad geometry is refused rather than read past.
    ditherPixels(bits.data(), 4, 5, 3, 8, identity);
    ditherPixels(nullptr, 4, 5, 3, 12, identity);
    EXPECT_EQ(bits, before);
}
