// Reviewed pictures of whole screens, kept in the tree, and the comparison of a screenshot with one. A
// picture is kept at 16 levels a channel (0, 17, ..., 255) so that the tree holds few bytes; a screenshot
// matches when every pixel lies within the tolerance of its kept picture in every channel (the kept
// levels' rounding, and what the software renderer may vary), leaving out one-pixel seams and a few
// stray patches.
// With KIVO_REFRESH_PICTURES set, the tests write the pictures instead of comparing them. Header only;
// link PNG::PNG.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Images.h"

namespace testsupport {

// The kept picture's rounding (half a level, 8) and the renderer's own variation.
constexpr int kPictureTolerance = 12;
// Blocks of two by two pixels beyond the tolerance that a picture still matches with: a stray patch of
// antialiasing, far fewer than the smallest icon or one letter.
constexpr int kPictureStrayPixels = 24;

inline bool refreshingPictures() {
    const char* value = std::getenv("KIVO_REFRESH_PICTURES");
    return value && *value && std::string(value) != "0";
}

// RGB at 16 levels a channel.
inline kivo::standin::Image keptForm(const kivo::standin::Image& image) {
    kivo::standin::Image out{image.width, image.height, 3, {}};
    out.pixels.reserve(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            for (int c = 0; c < 3; ++c) {
                out.pixels.push_back(static_cast<uint8_t>((p[c] + 8) / 17 * 17));
            }
        }
    }
    return out;
}

// An RGB picture as a PNG of the smallest size libpng makes; empty on failure.
inline std::string encodeKeptPng(const kivo::standin::Image& rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::string out;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, rgb.width, rgb.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < rgb.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rgb.at(0, y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct PictureDifference {
    bool sameSize = false;
    int over = 0;  // two-by-two blocks beyond the tolerance
    int worst = 0; // the largest channel difference
    // The screenshot greyed and faded, with every pixel beyond the tolerance in red.
    kivo::standin::Image picture;
    bool matches() const { return sameSize && over <= kPictureStrayPixels; }
};

inline PictureDifference comparePictures(const kivo::standin::Image& shot, const kivo::standin::Image& kept) {
    PictureDifference d;
    d.sameSize = shot.width == kept.width && shot.height == kept.height && !shot.pixels.empty();
    if (!d.sameSize) {
        return d;
    }
    const int w = shot.width, h = shot.height;
    std::vector<uint8_t> beyond(static_cast<size_t>(w) * h, 0);
    d.picture = {w, h, 3, {}};
    d.picture.pixels.reserve(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* a = shot.at(x, y);
            const uint8_t* b = kept.at(x, y);
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            }
            d.worst = std::max(d.worst, worst);
            if (worst > kPictureTolerance) {
                beyond[static_cast<size_t>(y) * w + x] = 1;
                d.picture.pixels.insert(d.picture.pixels.end(), {255, 0, 0});
            } else {
                const uint8_t grey = static_cast<uint8_t>(160 + (a[0] + a[1] + a[2]) / 3 * 95 / 255);
                d.picture.pixels.insert(d.picture.pixels.end(), {grey, grey, grey});
            }
        }
    }
    // Only differences at least two pixels wide and high count: a one-pixel seam (an edge or a tile
    // border that the renderer placed a pixel over) is not what a look check is for; a missing letter,
    // icon or band is.
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (beyond[i] && beyond[i + 1] && beyond[i + w] && beyond[i + w + 1]) {
                ++d.over;
            }
        }
    }
    return d;
}

} // namespace testsupport
