/*
 * Checks image decoding and encoding on pictures built in memory, so no sample files are needed.
 * Most PNG input comes from a small description that libpng turns into a file, and the grey and
 * CMYK JPEGs are written by libjpeg directly, which keeps those fixtures independent of the
 * encoders under test. The remaining pictures are raw blue-green-red-alpha pixels that pass
 * through the platform encoders first. PNG results are compared exactly, JPEG results within a
 * tolerance because the format is lossy. The failure tests cut, alter or oversize a file and
 * expect decoding to refuse it.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/imaging.h"

using platform::decodeImage;
using platform::Image;
using platform::ImageFit;

namespace {

// ---- fixtures written with libpng ---------------------------------------------------------------------
struct PngSpec {
    // The defaults describe a single 8-bit RGB pixel, so a test sets just the fields in which its
    // picture differs.
    int width = 1, height = 1;
    int colour = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette
    bool keyed = false;                 // tRNS colour of a grey or RGB image
    png_color_16 key{};
    // Raw sample bytes of row y, packed as the PNG stores them (big-endian 16-bit samples).
    std::function<std::vector<png_byte>(int y)> row;
    // When set, writing stops before the image data and row is not called, so enormous dimensions
    // cost no memory.
    bool headerOnly = false;
};

// Write callback for libpng. The io pointer is the vector handed to png_set_write_fn, so the file
// grows there piece by piece.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Turns a description into the bytes of a PNG file. On a libpng error it records a test failure
// and returns an empty vector.
std::vector<uint8_t> writePng(const PngSpec& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so it has to be set before the calls
    // that may fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "fixture could not be written";
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colour,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) {
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    }
    if (!s.paletteAlpha.empty()) {
        png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
    }
    if (s.keyed) {
        png_set_tRNS(png, info, nullptr, 0, &s.key);
    }
    // This writes the chunks that precede the image data, so palette and transparency must have
    // been set by now.
    png_write_info(png, info);
    if (!s.headerOnly) {
        // png_write_image wants pointers to all rows at once, because interlacing goes over the
        // picture in several passes. The vectors in rows own those bytes until writing is done.
        std::vector<std::vector<png_byte>> rows;
        std::vector<png_bytep> pointers;
        for (int y = 0; y < s.height; ++y) {
            rows.push_back(s.row(y));
        }
        for (auto& r : rows) {
            pointers.push_back(r.data());
        }
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Packs the channels in the form image.pixel returns: argb(128, 0, 255, 128) is 0x8000FF80. Each
// value must lie in 0 to 255, or it would spill into its neighbours.
uint32_t argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Splits 16-bit samples into bytes, high byte first as PNG requires: 0x1234 becomes 0x12, 0x34.
std::vector<png_byte> be16(std::initializer_list<int> samples) {
    std::vector<png_byte> out;
    for (int v : samples) {
        out.push_back(png_byte(v >> 8));
        out.push_back(png_byte(v & 0xFF));
    }
    return out;
}

struct ColourCase {
    const char* name;
    PngSpec png;
    // Expected from the decoded image and from readImageHeader alike. Transparency given by a tRNS
    // chunk counts too, not just a real alpha channel.
    bool hasAlpha;
    std::vector<uint32_t> expected; // row by row, 0xAARRGGBB
};

std::vector<ColourCase> colourCases() {
    std::vector<ColourCase> cases;
    {
        PngSpec s;
        s.width = 8;
        s.colour = PNG_COLOR_TYPE_GRAY;
        s.depth = 1;
        // The highest bit is the leftmost pixel, so 1011 0000 reads white, black, white, white and
        // then four black. A set bit has to be stretched to 255, not left at 1.
        s.row = [](int) { return std::vector<png_byte>{0b10110000}; };
        cases.push_back({"grey 1-bit",
                         s,
                         false,
                         {argb(255, 255, 255, 255), argb(255, 0, 0, 0), argb(255, 255, 255, 255),
                          argb(255, 255, 255, 255), argb(255, 0, 0, 0), argb(255, 0, 0, 0),
                          argb(255, 0, 0, 0), argb(255, 0, 0, 0)}});
    }
    {
        PngSpec s;
        s.width = 3;
        s.colour = PNG_COLOR_TYPE_GRAY;
        s.row = [](int) { return std::vector<png_byte>{0, 50, 200}; };
        cases.push_back(
            {"grey 8-bit", s, false, {argb(255, 0, 0, 0), argb(255, 50, 50, 50), argb(255, 200, 200, 200)}});
        // The case above holds its own copy of s, so the description can be altered and reused
        // without changing it. The keyed grey 50 must lose its opacity but keep its colour.
        s.keyed = true;
        s.key.gray = 50;
        cases.push_back({"grey 8-bit with a transparent grey",
                         s,
                         true,
                         {argb(255, 0, 0, 0), argb(0, 50, 50, 50), argb(255, 200, 200, 200)}});
    }
    {
        PngSpec s;
        s.width = 3;
        s.colour = PNG_COLOR_TYPE_GRAY;
        s.depth = 16;
        // 0x8080 is 128 * 257, exactly 128 on the 8-bit scale. Dropping the low byte and rounding
        // give the same answer, so the test does not depend on which the decoder does.
        s.row = [](int) { return be16({0x0000, 0x8080, 0xFFFF}); };
        cases.push_back({"grey 16-bit",
                         s,
                         false,
                         {argb(255, 0, 0, 0), argb(255, 128, 128, 128), argb(255, 255, 255, 255)}});
    }
    {
        PngSpec s;
        s.width = 2;
        s.colour = PNG_COLOR_TYPE_GRAY_ALPHA;
        // Samples come in pairs of grey and alpha. The second pixel must stay at 20 with alpha
        // 128: colours are not multiplied by alpha.
        s.row = [](int) { return std::vector<png_byte>{10, 255, 20, 128}; };
        cases.push_back({"grey and alpha", s, true, {argb(255, 10, 10, 10), argb(128, 20, 20, 20)}});
    }
    {
        PngSpec s;
        s.width = 2;
        s.height = 2;
        s.row = [](int y) {
            return y == 0 ? std::vector<png_byte>{255, 0, 0, 0, 255, 0}
                          : std::vector<png_byte>{0, 0, 255, 1, 2, 3};
        };
        cases.push_back(
            {"RGB 8-bit",
             s,
             false,
             {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 0, 0, 255), argb(255, 1, 2, 3)}});
        s.keyed = true;
        // All three channels have to match for a pixel to become transparent, which here is true
        // of the last one alone.
        s.key.red = 1;
        s.key.green = 2;
        s.key.blue = 3;
        cases.push_back(
            {"RGB with a transparent colour",
             s,
             true,
             {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 0, 0, 255), argb(0, 1, 2, 3)}});
    }
    {
        PngSpec s;
        s.width = 1;
        s.depth = 16;
        s.row = [](int) { return be16({0xFFFF, 0x8080, 0x0000}); };
        cases.push_back({"RGB 16-bit", s, false, {argb(255, 255, 128, 0)}});
        // The depth of 16 carries over from the case above; the row function has to be replaced as
        // well, since a pixel now takes four samples.
        s.colour = PNG_COLOR_TYPE_RGB_ALPHA;
        s.row = [](int) { return be16({0x0000, 0xFFFF, 0x8080, 0x8080}); };
        cases.push_back({"RGBA 16-bit", s, true, {argb(128, 0, 255, 128)}});
    }
    {
        PngSpec s;
        s.width = 2;
        s.colour = PNG_COLOR_TYPE_RGB_ALPHA;
        // The first pixel is fully transparent, yet its colour 10, 20, 30 must survive decoding.
        s.row = [](int) { return std::vector<png_byte>{10, 20, 30, 0, 40, 50, 60, 200}; };
        cases.push_back({"RGBA 8-bit", s, true, {argb(0, 10, 20, 30), argb(200, 40, 50, 60)}});
    }
    {
        PngSpec s;
        s.width = 4;
        s.colour = PNG_COLOR_TYPE_PALETTE;
        s.depth = 2;
        s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
        s.row = [](int) { return std::vector<png_byte>{0b00011011}; }; // indices 0 1 2 3
        cases.push_back(
            {"palette 2-bit",
             s,
             false,
             {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 0, 0, 255), argb(255, 9, 9, 9)}});
        s.paletteAlpha = {0, 128}; // entries beyond the list stay opaque
        cases.push_back(
            {"palette with transparency",
             s,
             true,
             {argb(0, 255, 0, 0), argb(128, 0, 255, 0), argb(255, 0, 0, 255), argb(255, 9, 9, 9)}});
    }
    {
        // Adam7 spreads a 9 x 9 picture over all seven passes.
        PngSpec s;
        s.width = 9;
        s.height = 9;
        s.colour = PNG_COLOR_TYPE_RGB_ALPHA;
        s.interlaced = true;
        s.row = [](int y) {
            std::vector<png_byte> r;
            for (int x = 0; x < 9; ++x) {
                // The largest values are 160 for the first two channels and 16 for the third, so
                // nothing is lost in the casts. Every pixel differs from the others, so one put in
                // the wrong place by an interlace pass is noticed.
                r.insert(r.end(), {png_byte(x * 20), png_byte(y * 20), png_byte(x + y), png_byte(255 - x)});
            }
            return r;
        };
        std::vector<uint32_t> expected;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                expected.push_back(argb(255 - x, x * 20, y * 20, x + y));
            }
        }
        cases.push_back({"interlaced RGBA", s, true, expected});
    }
    return cases;
}

TEST(ImagingPng, EveryColourTypeDecodesToExactPixels) {
    for (const ColourCase& c : colourCases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = writePng(c.png);
        Image image;
        std::string error;
        // Limits of 0 set no bound of the caller's own, so each of these small pictures must
        // decode at its original size.
        ASSERT_TRUE(decodeImage(file.data(), file.size(), 0, 0, image, ImageFit::Refuse, &error)) << error;
        ASSERT_EQ(image.width, c.png.width);
        ASSERT_EQ(image.height, c.png.height);
        EXPECT_EQ(image.hasAlpha, c.hasAlpha);
        // Four bytes per pixel whatever the source format, and no padding between rows.
        ASSERT_EQ(image.pixels.size(), size_t(image.width * image.height * 4));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                EXPECT_EQ(image.pixel(x, y), c.expected[size_t(y * image.width + x)]) << x << "," << y;
            }
        }
        // The header is read without decoding, and its answers must agree with what the full
        // decode produced.
        platform::ImageHeader header;
        ASSERT_TRUE(platform::readImageHeader(file.data(), file.size(), header));
        EXPECT_EQ(header.format, platform::ImageFormat::Png);
        EXPECT_EQ(header.width, c.png.width);
        EXPECT_EQ(header.height, c.png.height);
        EXPECT_EQ(header.hasAlpha, c.hasAlpha);
    }
}

TEST(ImagingPng, PixelsAreBlueGreenRedAlphaInMemory) {
    PngSpec s;
    s.colour = PNG_COLOR_TYPE_RGB_ALPHA;
    s.row = [](int) { return std::vector<png_byte>{1, 2, 3, 4}; };
    std::vector<uint8_t> file = writePng(s);
    Image image;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), 0, 0, image));
    // The file holds red 1, green 2, blue 3, alpha 4. With blue first in memory, a little-endian
    // 32-bit read gives 0x04010203, the same 0xAARRGGBB layout that argb builds.
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{3, 2, 1, 4}));
}

PngSpec opaqueGrey(int w, int h) {
    PngSpec s;
    s.width = w;
    s.height = h;
    s.colour = PNG_COLOR_TYPE_GRAY;
    // The width is captured by value because the function object is called after opaqueGrey has
    // returned.
    s.row = [w](int) {
        std::vector<png_byte> r(size_t(w), 0);
        std::fill(r.begin() + w / 2, r.end(), 255); // left half black, right half white
        return r;
    };
    return s;
}

TEST(ImagingPng, CorruptAndTruncatedDataFailCleanly) {
    std::vector<uint8_t> good = writePng(opaqueGrey(64, 64));
    Image image;
    ASSERT_TRUE(decodeImage(good.data(), good.size(), 0, 0, image));

    std::vector<std::vector<uint8_t>> bad;
    // Eight bytes are just the signature, and 30 end inside the checksum of the header chunk,
    // which runs to byte 33. The closing chunk takes 12 bytes, so removing 13 also damages the
    // checksum of the image data before it.
    for (size_t cut : {size_t(8), size_t(30), good.size() / 2, good.size() - 13}) {
        bad.emplace_back(good.begin(), good.begin() + long(cut));
    }
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0x5A; // inside the image data: its checksum no longer holds
    bad.push_back(flipped);
    // The genuine signature is kept so that the data still looks like a PNG and the failure has to
    // come from the chunks behind it.
    std::vector<uint8_t> garbage(good.begin(), good.begin() + 8);
    garbage.resize(200, 0xAB);
    bad.push_back(garbage);
    bad.push_back({});

    for (size_t i = 0; i < bad.size(); ++i) {
        std::string error;
        // A value that no failed decode should leave behind: the check for 0 below proves that the
        // call resets the image. On the first round the image also still holds the pixels of the
        // good decode.
        image.width = 7;
        EXPECT_FALSE(decodeImage(bad[i].data(), bad[i].size(), 0, 0, image, ImageFit::Refuse, &error)) << i;
        EXPECT_FALSE(error.empty()) << i;
        EXPECT_EQ(image.width, 0) << i;
        EXPECT_TRUE(image.pixels.empty()) << i;
    }
    EXPECT_FALSE(decodeImage(nullptr, 100, 0, 0, image));
}

TEST(ImagingPng, LargeImagesAreRefusedOrScaledAsAsked) {
    std::vector<uint8_t> file = writePng(opaqueGrey(4096, 4096));
    Image image;
    std::string error;
    EXPECT_FALSE(decodeImage(file.data(), file.size(), 1024, 1024, image, ImageFit::Refuse, &error));
    EXPECT_TRUE(image.pixels.empty());

    ASSERT_TRUE(decodeImage(file.data(), file.size(), 1000, 500, image, ImageFit::ScaleDown, &error))
        << error;
    // The shape is kept and the tighter limit decides: 4096 x 4096 within 1000 x 500 becomes 500 x
    // 500.
    EXPECT_EQ(image.width, 500);
    EXPECT_EQ(image.height, 500);
    EXPECT_EQ(image.pixel(0, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(image.pixel(499, 499), argb(255, 255, 255, 255));
    // The black half ends at source column 2048, which scales to exactly 250. The edge falls
    // between two result columns, so neither may show a blend.
    EXPECT_EQ(image.pixel(249, 10), argb(255, 0, 0, 0));
    EXPECT_EQ(image.pixel(250, 10), argb(255, 255, 255, 255));

    // Within the limit: decoded as it is.
    ASSERT_TRUE(decodeImage(file.data(), file.size(), 4096, 4096, image, ImageFit::Refuse, &error)) << error;
    // A size equal to the limit is still accepted; the limits are inclusive.
    EXPECT_EQ(image.width, 4096);
}

TEST(ImagingPng, HugeHeadersAreRefusedBeforeAnyPixelMemory) {
    // A header promising far more than is there: refused outright, or (scaled) failing at the data.
    struct Case {
        int w, h, maxW, maxH;
        ImageFit fit;
    } cases[] = {
        {100000, 100000, 0, 0, ImageFit::ScaleDown}, // beyond any source the layer streams
        {60000, 60000, 0, 0, ImageFit::Refuse},      // beyond the layer's own caps
        {60000, 60000, 100, 100, ImageFit::ScaleDown},
        {30000, 30000, 0, 0, ImageFit::ScaleDown},
    };
    for (const Case& c : cases) {
        PngSpec s = opaqueGrey(c.w, c.h);
        s.headerOnly = true;
        std::vector<uint8_t> file = writePng(s);
        platform::ImageHeader header;
        // Reading the header must succeed even for sizes that decoding refuses, so a caller can
        // learn the dimensions first.
        ASSERT_TRUE(platform::readImageHeader(file.data(), file.size(), header));
        EXPECT_EQ(header.width, c.w);
        Image image;
        EXPECT_FALSE(decodeImage(file.data(), file.size(), c.maxW, c.maxH, image, c.fit)) << c.w;
        EXPECT_TRUE(image.pixels.empty());
    }
}

// ---- JPEG ---------------------------------------------------------------------------------------------
std::vector<uint8_t> gradient(int w, int h) {
    // The factors are widened before multiplying, so that the byte count of a large picture does
    // not overflow int.
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The last column reaches exactly 255: with w = 48, x = 47 gives 47 * 255 / 47. The
            // lower bound of 1 avoids a division by zero for a picture one pixel wide.
            q[0] = uint8_t(x * 255 / std::max(1, w - 1)); // blue grows to the right
            q[1] = 128;
            q[2] = uint8_t(y * 255 / std::max(1, h - 1)); // red grows downwards
            q[3] = 255;
        }
    }
    return p;
}

TEST(ImagingJpeg, EncodeDecodeRoundTripKeepsColoursAndOrientation) {
    const int w = 48, h = 32;
    std::vector<uint8_t> pixels = gradient(w, h);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::encodeJpeg(pixels.data(), w, h, w * 4, 90, jpeg));
    EXPECT_EQ(platform::sniffImageFormat(jpeg.data(), jpeg.size()), platform::ImageFormat::Jpeg);
    Image image;
    std::string error;
    ASSERT_TRUE(decodeImage(jpeg.data(), jpeg.size(), 0, 0, image, ImageFit::Refuse, &error)) << error;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    EXPECT_FALSE(image.hasAlpha);
    // The largest error over all bytes, alpha included. Blue and red grow along different axes, so
    // a mirrored picture or swapped channels would be off by far more than the 12 allowed for JPEG
    // loss.
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int(pixels[i]) - int(image.pixels[i])));
    }
    EXPECT_LE(worst, 12);

    // Lower quality: smaller, still the same picture.
    std::vector<uint8_t> rough;
    ASSERT_TRUE(platform::encodeJpeg(pixels.data(), w, h, w * 4, 10, rough));
    EXPECT_LT(rough.size(), jpeg.size());

    // A stride wider than the row is honoured; a zero-sized picture is not written.
    std::vector<uint8_t> padded(size_t(w + 3) * 4 * h, 0);
    for (int y = 0; y < h; ++y) {
        std::copy_n(&pixels[size_t(y) * w * 4], w * 4, &padded[size_t(y) * (w + 3) * 4]);
    }
    std::vector<uint8_t> fromPadded;
    ASSERT_TRUE(platform::encodeJpeg(padded.data(), w, h, (w + 3) * 4, 90, fromPadded));
    EXPECT_EQ(fromPadded, jpeg);
    EXPECT_FALSE(platform::encodeJpeg(pixels.data(), 0, 0, 0, 90, rough));
}

struct JpegWriter {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Writes w x h pixels of one colour with the given colour space (1 or 4 components).
std::vector<uint8_t> plainJpeg(J_COLOR_SPACE space, int components, std::vector<uint8_t> colour, int w,
                               int h) {
    JpegWriter j;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    j.cinfo.err = jpeg_std_error(&j.err);
    jpeg_create_compress(&j.cinfo);
    jpeg_mem_dest(&j.cinfo, &j.buffer, &j.size);
    j.cinfo.image_width = w;
    j.cinfo.image_height = h;
    j.cinfo.input_components = components;
    j.cinfo.in_color_space = space;
    // The defaults are derived from the input colour space, so that must be set first; the quality
    // comes afterwards because the defaults would overwrite it.
    jpeg_set_defaults(&j.cinfo);
    jpeg_set_quality(&j.cinfo, 95, TRUE);
    jpeg_start_compress(&j.cinfo, TRUE);
    std::vector<uint8_t> row;
    // One row is built and written again for every line. The colour must supply as many bytes as
    // there are components, or libjpeg would read past the end of the row.
    for (int x = 0; x < w; ++x) {
        row.insert(row.end(), colour.begin(), colour.end());
    }
    while (j.cinfo.next_scanline < j.cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&j.cinfo, &r, 1);
    }
    jpeg_finish_compress(&j.cinfo);
    jpeg_destroy_compress(&j.cinfo);
    // The buffer and its size are final only after jpeg_finish_compress. libjpeg allocated the
    // buffer and leaves it to the caller, so it is copied and then freed here.
    std::vector<uint8_t> out(j.buffer, j.buffer + j.size);
    std::free(j.buffer);
    return out;
}

TEST(ImagingJpeg, GreyAndCmykDecodeToOpaqueColour) {
    struct Case {
        const char* name;
        J_COLOR_SPACE space;
        int components;
        std::vector<uint8_t> colour;
        // For inverted CMYK each channel is ink times black over 255. Full cyan gives red 0 * 255
        // / 255 = 0 and leaves green and blue at 255, while a black value of 0 turns all three to
        // 0.
        int red, green, blue;
    } cases[] = {
        {"grey", JCS_GRAYSCALE, 1, {90}, 90, 90, 90},
        // CMYK as Adobe writes it, inverted: 255 is no ink.
        {"CMYK without ink", JCS_CMYK, 4, {255, 255, 255, 255}, 255, 255, 255},
        {"CMYK full black", JCS_CMYK, 4, {255, 255, 255, 0}, 0, 0, 0},
        {"CMYK full cyan", JCS_CMYK, 4, {0, 255, 255, 255}, 0, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = plainJpeg(c.space, c.components, c.colour, 16, 16);
        Image image;
        std::string error;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), 0, 0, image, ImageFit::Refuse, &error)) << error;
        uint32_t p = image.pixel(8, 8);
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_NEAR(int((p >> 16) & 0xFF), c.red, 3);
        EXPECT_NEAR(int((p >> 8) & 0xFF), c.green, 3);
        EXPECT_NEAR(int(p & 0xFF), c.blue, 3);
    }
}

TEST(ImagingJpeg, TruncatedAndCorruptDataFailCleanly) {
    const int w = 64, h = 64;
    std::vector<uint8_t> pixels = gradient(w, h);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::encodeJpeg(pixels.data(), w, h, w * 4, 80, jpeg));
    // The last cut removes just the two-byte end marker. libjpeg on its own merely warns about
    // that and carries on, so the decoder has to treat the warning as a failure.
    for (size_t cut : {size_t(3), size_t(20), jpeg.size() / 3, jpeg.size() / 2, jpeg.size() - 2}) {
        Image image;
        std::string error;
        EXPECT_FALSE(decodeImage(jpeg.data(), cut, 0, 0, image, ImageFit::Refuse, &error)) << cut;
        EXPECT_TRUE(image.pixels.empty()) << cut;
        EXPECT_FALSE(error.empty());
    }
    // The opening bytes of a JPEG, so the data is taken for one and must fail while being parsed.
    std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF};
    garbage.resize(500, 0x37);
    Image image;
    EXPECT_FALSE(decodeImage(garbage.data(), garbage.size(), 0, 0, image));
}

TEST(ImagingJpeg, LargeImagesAreRefusedOrScaledAsAsked) {
    const int w = 4096, h = 2048;
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            uint8_t* q = &pixels[(size_t(y) * w + x) * 4];
            // Alpha stays at the 255 from the initial fill; just the three colour bytes change.
            q[0] = q[1] = q[2] = 0; // left half black
        }
    }
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::encodeJpeg(pixels.data(), w, h, w * 4, 85, jpeg));
    platform::ImageHeader header;
    ASSERT_TRUE(platform::readImageHeader(jpeg.data(), jpeg.size(), header));
    EXPECT_EQ(header.width, w);
    EXPECT_EQ(header.height, h);

    Image image;
    EXPECT_FALSE(decodeImage(jpeg.data(), jpeg.size(), 1024, 1024, image, ImageFit::Refuse));
    EXPECT_TRUE(image.pixels.empty());
    // 512 is an eighth of the width, a ratio libjpeg can deliver while decoding. 1000 is not a
    // whole number of eighths, so exact limits there need a further scaling step.
    for (int limit : {512, 1000}) {
        SCOPED_TRACE(limit);
        std::string error;
        ASSERT_TRUE(decodeImage(jpeg.data(), jpeg.size(), limit, limit, image, ImageFit::ScaleDown, &error))
            << error;
        EXPECT_EQ(image.width, limit);
        EXPECT_EQ(image.height, limit / 2);
        // The picture is grey, so the blue byte speaks for all channels. The samples sit a little
        // inside the edges and may be off by 8, which leaves room for JPEG loss.
        EXPECT_LE(image.pixel(2, 2) & 0xFF, 8u);
        EXPECT_GE(image.pixel(limit - 3, 2) & 0xFF, 247u);
    }
}

TEST(ImagingPng, EncodedPngDecodesToTheSamePixels) {
    std::vector<uint8_t> pixels = gradient(5, 4);
    // Low alpha exposes any premultiplying: green 128 would shrink to about 3 at alpha 7 and could
    // not be restored exactly.
    pixels[3] = 7; // one pixel nearly transparent
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::encodePng(pixels.data(), 5, 4, 20, png));
    Image image;
    ASSERT_TRUE(decodeImage(png.data(), png.size(), 0, 0, image));
    EXPECT_EQ(image.pixels, pixels);
}

TEST(ImagingPng, OpaquePngIgnoresTheFourthByte) {
    std::vector<uint8_t> pixels = gradient(5, 4);
    for (size_t i = 3; i < pixels.size(); i += 4) {
        // The fourth bytes become 3, 7, 11 and so on up to 79, none of them 255, so any that
        // reached the file would show in the comparison.
        pixels[i] = uint8_t(i); // screen pixels carry anything there, mostly 0
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::encodePng(pixels.data(), 5, 4, 20, png, true));
    platform::ImageHeader header;
    ASSERT_TRUE(platform::readImageHeader(png.data(), png.size(), header));
    EXPECT_FALSE(header.hasAlpha);
    Image image;
    ASSERT_TRUE(decodeImage(png.data(), png.size(), 0, 0, image));
    // The decoder fills in full opacity where the file has no alpha channel, so the expected
    // pixels are adjusted to that before comparing.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 0xFF;
    }
    EXPECT_EQ(image.pixels, pixels);
}

} // namespace
