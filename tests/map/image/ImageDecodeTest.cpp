// Decoding PNG and JPEG bytes and "res:<id>" resources into drawable sources, the image registries and
// the shipped images.
#include <GLES2/gl2.h>

#include <cstring>

#include "ImageFixtures.h"
#include "ImageTestSupport.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/drawable/DrawableSource.h"
#include "map/drawable/Drawables.h"
#include "map/image/GdiTextRasterizer.h"
#include "map/image/ImageRegistry.h"
#include "map/image/WinDrawableBuilder.h"
#include "platform/resources.h"

using gltest::captureConsole;
using gltest::rgbNear;

namespace {

// A source decoded from bytes (null on failure), kept by the test's pool.
DrawableSource* decoded(const std::vector<uint8_t>& bytes) {
    DrawableSource* source = DrawableSource::create();
    return WinDrawableBuilder::decodeBytes(source, bytes.data(), bytes.size()) ? source : nullptr;
}

std::vector<uint8_t> rgbOf(int pixels) {
    std::vector<uint8_t> out(static_cast<size_t>(pixels) * 3);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<uint8_t>(i * 7);
    }
    return out;
}

const uint8_t* texel(DrawableSource* source, int x, int y) {
    int bpp = bytesPerPixel(source->pixelFormat());
    int width = static_cast<int>(source->textureSize().first);
    return source->pixels()->bytes() + (static_cast<size_t>(y) * width + x) * bpp;
}

class ImageTest : public PlatformImageTest {};

TEST(ResIdTest, ParsesOnlyResNumbers) {
    EXPECT_EQ(WinDrawableBuilder::parseResId(L"res:21000"), 21000u);
    EXPECT_EQ(WinDrawableBuilder::parseResId(L"res:7x"), 7u);
    for (const wchar_t* bad : {L"res:", L"img:1", L"/etc/passwd", L"resx:1", L""}) {
        std::string out = captureConsole([&] { EXPECT_EQ(WinDrawableBuilder::parseResId(bad), 0u); });
        EXPECT_NE(out.find("ERROR:not resId format: '"), std::string::npos) << out;
    }
}

TEST(ImageInfoRegistryTest, TheProgramsImageTable) {
    AutoreleasePoolScope pool;
    ImageInfoRegistry::clear();
    ImageAnchorRegistry::instance()->create();
    EXPECT_EQ(ImageInfoRegistry::count(), 23u);
    ASSERT_NE(ImageInfoRegistry::imageName(1102), nullptr);
    EXPECT_STREQ(ImageInfoRegistry::imageName(1102)->c_str(), L"res:21110");
    EXPECT_STREQ(ImageInfoRegistry::imageName(1405)->c_str(), L"res:21405");
    EXPECT_EQ(ImageInfoRegistry::imageName(9999), nullptr);
    EXPECT_EQ(ImageInfoRegistry::anchor(9999).x, -1e8f);
    EXPECT_EQ(ImageInfoRegistry::anchor(1020).y, -1e8f);
    EXPECT_EQ(ImageInfoRegistry::anchor(1000).x, 24);
    EXPECT_EQ(ImageInfoRegistry::anchor(1404).x, 77);
    EXPECT_EQ(ImageInfoRegistry::anchor(1404).y, 17);
    // No name, no entry.
    ImageInfoRegistry::registerImage(5, nullptr, Coordinate::zero());
    EXPECT_EQ(ImageInfoRegistry::imageName(5), nullptr);
    ImageInfoRegistry::clear();
}

TEST_F(ImageTest, RgbaPngLaysOutAtThePowerOfTwoSize) {
    std::vector<uint8_t> raw(100 * 50 * 4);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &raw[(y * 100 + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = static_cast<uint8_t>(100 + x);
        }
    }
    DrawableSource* source = decoded(fixtures::png(100, 50, 6, 8, raw));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->pixelFormat(), RGBA8888);
    EXPECT_EQ(source->textureSize().first, 128);
    EXPECT_EQ(source->textureSize().second, 64);
    EXPECT_EQ(source->contentSize().first, 100);
    EXPECT_EQ(source->contentSize().second, 50);
    EXPECT_EQ(source->pixels()->length(), 128 * 64 * 4);
    const uint8_t* first = texel(source, 3, 0);
    EXPECT_EQ(first[0], 3);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(first[2], 200);
    EXPECT_EQ(first[3], 103);
    EXPECT_EQ(texel(source, 99, 49)[0], 99);
    EXPECT_EQ(texel(source, 99, 49)[1], 49);
    EXPECT_EQ(texel(source, 100, 0)[3], 0) << "padding stays transparent";
    EXPECT_EQ(texel(source, 0, 50)[3], 0);
}

TEST_F(ImageTest, ColourTypesAndDepthsDecodeWithTheirAlpha) {
    // Palette with a transparent entry: keeps its alpha (overlay tiles are such PNGs).
    const std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    DrawableSource* withAlpha = decoded(fixtures::png(2, 1, 3, 8, {0, 1}, palette, {0, 128}));
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(withAlpha->pixelFormat(), RGBA8888);
    EXPECT_EQ(texel(withAlpha, 0, 0)[3], 0);
    EXPECT_EQ(texel(withAlpha, 1, 0)[1], 255);
    EXPECT_EQ(texel(withAlpha, 1, 0)[3], 128);

    DrawableSource* opaque = decoded(fixtures::png(2, 1, 3, 8, {2, 0}, palette));
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->pixelFormat(), RGB888);
    EXPECT_EQ(texel(opaque, 0, 0)[2], 255);
    EXPECT_EQ(texel(opaque, 1, 0)[0], 255);

    // 16-bit channels: the high bytes.
    DrawableSource* deep = decoded(fixtures::png(1, 1, 2, 16, {0xAB, 0xCD, 0x12, 0x34, 0xFF, 0x00}));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->pixelFormat(), RGB888);
    EXPECT_NEAR(texel(deep, 0, 0)[0], 0xAB, 1);
    EXPECT_NEAR(texel(deep, 0, 0)[1], 0x12, 1);
    EXPECT_NEAR(texel(deep, 0, 0)[2], 0xFF, 1);

    DrawableSource* grey = decoded(fixtures::png(2, 1, 0, 8, {30, 220}));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->pixelFormat(), RGB888);
    EXPECT_EQ(texel(grey, 1, 0)[0], 220);
    EXPECT_EQ(texel(grey, 1, 0)[2], 220);

    // JPEGs: RGB order, and grey as three equal channels.
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 230;
        rgb[i + 1] = 120;
        rgb[i + 2] = 10;
    }
    DrawableSource* photo = decoded(fixtures::jpeg(16, 16, 3, rgb));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->pixelFormat(), RGB888);
    EXPECT_NEAR(texel(photo, 5, 5)[0], 230, 4);
    EXPECT_NEAR(texel(photo, 5, 5)[1], 120, 4);
    EXPECT_NEAR(texel(photo, 5, 5)[2], 10, 4);
    DrawableSource* greyPhoto = decoded(fixtures::jpeg(16, 16, 1, std::vector<uint8_t>(256, 90)));
    ASSERT_NE(greyPhoto, nullptr);
    EXPECT_NEAR(texel(greyPhoto, 7, 7)[0], 90, 2);
    EXPECT_NEAR(texel(greyPhoto, 7, 7)[1], 90, 2);
}

// Images beyond the texture limit are decoded into the halved size: the buffer is the texture's and
// nothing is written past it.
TEST_F(ImageTest, OversizedImagesAreScaledIntoTheTexture) {
    std::vector<uint8_t> raw(2048 * 100 * 3, 0);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 2048; ++x) {
            raw[(y * 2048 + x) * 3] = x < 1024 ? 255 : 0;
            raw[(y * 2048 + x) * 3 + 2] = x < 1024 ? 0 : 255;
        }
    }
    DrawableSource* source = decoded(fixtures::png(2048, 100, 2, 8, raw));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->textureSize().first, 1024);
    EXPECT_EQ(source->textureSize().second, 64);
    EXPECT_EQ(source->contentSize().first, 1024);
    EXPECT_EQ(source->contentSize().second, 50);
    EXPECT_EQ(source->pixels()->length(), 1024 * 64 * 3);
    EXPECT_GT(texel(source, 100, 10)[0], 200);
    EXPECT_GT(texel(source, 900, 10)[2], 200);

    // A header claiming a huge image with no pixel data behind it fails without taking the memory.
    std::vector<uint8_t> liar = fixtures::png(1, 1, 2, 8, {1, 2, 3});
    liar[16] = 0x00;
    liar[17] = 0x01; // width 65537
    std::string out = captureConsole([&] { EXPECT_EQ(decoded(liar), nullptr); });
    EXPECT_NE(out.find("ERROR:"), std::string::npos);
    // Corrupt bytes fail cleanly.
    std::vector<uint8_t> garbage(300, 0x5A);
    captureConsole([&] { EXPECT_EQ(decoded(garbage), nullptr); });
    std::vector<uint8_t> truncated = fixtures::jpeg(16, 16, 3, rgbOf(16 * 16));
    truncated.resize(truncated.size() / 3);
    captureConsole([&] { EXPECT_EQ(decoded(truncated), nullptr); });
}

TEST_F(ImageTest, ShippedImagesDecodeAtTheirSizes) {
    struct Expected {
        uint32_t id;
        int width, height;
    };
    const Expected images[] = {
        {21000, 52, 58},   {21020, 256, 62},  {21021, 36, 36},   {21100, 74, 88},   {21101, 72, 72},
        {21102, 128, 128}, {21110, 49, 21},   {21150, 133, 14},  {21200, 46, 66},   {21201, 46, 66},
        {21202, 46, 66},   {21300, 56, 66},   {21301, 72, 86},   {21302, 56, 66},   {21303, 72, 86},
        {21400, 120, 120}, {21401, 120, 120}, {21402, 120, 120}, {21403, 120, 120}, {21404, 120, 120},
        {21405, 120, 120}, {21410, 66, 57},   {21420, 52, 55},   {21421, 52, 55},
    };
    for (const Expected& e : images) {
        SCOPED_TRACE(e.id);
        DrawableSource* source = DrawableSource::create();
        ASSERT_TRUE(WinDrawableBuilder::loadPngResource(source, e.id));
        EXPECT_EQ(source->contentSize().first, e.width);
        EXPECT_EQ(source->contentSize().second, e.height);
        EXPECT_EQ(source->pixelFormat(), RGBA8888);
    }
}

TEST_F(ImageTest, NamedDrawablesAreSharedAndFailuresRemembered) {
    BaseDrawable* pin = ImageResourceRegistry::instance()->drawableFor(L"res:21000", true);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(ImageResourceRegistry::instance()->drawableFor(L"res:21000", true), pin);
    EXPECT_EQ(pin->contentSize().first, 52);

    std::string out = captureConsole(
        [&] { EXPECT_EQ(ImageResourceRegistry::instance()->drawableFor(L"res:29999", false), nullptr); });
    EXPECT_NE(out.find("ERROR:failed ::FindResource"), std::string::npos) << out;
    out = captureConsole(
        [&] { EXPECT_EQ(ImageResourceRegistry::instance()->drawableFor(L"res:29999", false), nullptr); });
    EXPECT_EQ(out, "") << "a failed build is tried again";

    // Names are resource ids only: a path is not opened.
    out = captureConsole(
        [&] { EXPECT_EQ(ImageResourceRegistry::instance()->drawableFor(L"/etc/hostname", false), nullptr); });
    EXPECT_NE(out.find("not resId format: '/etc/hostname'"), std::string::npos) << out;

    BaseDrawable* placeholder = ImageResourceRegistry::instance()->placeholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(ImageResourceRegistry::instance()->placeholder(), placeholder);
    EXPECT_EQ(placeholder->contentSize().first, 128);
}

TEST_F(ImageTest, DecodedImagesDrawWithTheirColoursAndAlpha) {
    // A 2 x 1 RGBA PNG: opaque red, then half-transparent blue; and a palette PNG with a hole.
    DrawableSource* rgba = decoded(fixtures::png(2, 1, 6, 8, {255, 0, 0, 255, 0, 0, 255, 128}));
    const std::vector<uint8_t> palette = {0, 200, 0, 9, 9, 9};
    DrawableSource* holed = decoded(fixtures::png(2, 1, 3, 8, {0, 1}, palette, {255, 0}));
    ASSERT_NE(rgba, nullptr);
    ASSERT_NE(holed, nullptr);
    TextureImageDrawable* first = TextureImageDrawable::create();
    TextureImageDrawable* second = TextureImageDrawable::create();
    ASSERT_TRUE(first->build(rgba->pixels()->bytes(), rgba->pixelFormat(), rgba->textureSize(),
                             rgba->contentSize(), LINEAR));
    ASSERT_TRUE(second->build(holed->pixels()->bytes(), holed->pixelFormat(), holed->textureSize(),
                              holed->contentSize(), LINEAR));
    clearTo(255, 255, 255);
    first->drawWhole(_graphics, Rect(0, 0, 40, 20));
    second->drawWhole(_graphics, Rect(0, 40, 40, 20));
    EXPECT_TRUE(rgbNear(pixel(3, 10), 255, 0, 0, 2));
    EXPECT_TRUE(rgbNear(pixel(37, 10), 127, 127, 255, 2));
    EXPECT_TRUE(rgbNear(pixel(3, 50), 0, 200, 0, 2));
    EXPECT_TRUE(rgbNear(pixel(37, 50), 255, 255, 255, 2)) << "the transparent entry shows the background";
}

} // namespace
