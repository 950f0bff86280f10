// Image resources made from a painter, for tests that install pictures of known colours.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi.h"
#include "platform/imaging.h"

namespace testsupport {

// A picture: pixel (x, y) -> 0xAARRGGBB.
using Painter = std::function<uint32_t(int x, int y)>;

// A 32-bit BI_RGB packed DIB, bottom-up as bitmap files are; the alpha bytes stay 0.
inline std::vector<uint8_t> packedDib(int w, int h, const Painter& paint) {
    std::vector<uint8_t> data(sizeof(BITMAPINFOHEADER) + (size_t)w * h * 4);
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = 32;
    std::memcpy(data.data(), &hdr, sizeof hdr);
    uint8_t* px = data.data() + sizeof hdr;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = paint(x, y);
            uint8_t* p = px + ((size_t)(h - 1 - y) * w + x) * 4;
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = 0;
        }
    }
    return data;
}

// The bytes of a PNG file of the picture, alpha included.
inline std::vector<uint8_t> pngFile(int w, int h, const Painter& paint) {
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = paint(x, y);
            uint8_t* p = pixels.data() + ((size_t)y * w + x) * 4;
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = (c >> 24) & 0xFF;
        }
    }
    std::vector<uint8_t> out;
    EXPECT_TRUE(platform::encodePng(pixels.data(), w, h, w * 4, out));
    return out;
}

} // namespace testsupport
