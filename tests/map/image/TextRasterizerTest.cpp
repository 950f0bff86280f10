// The text rasterizer: transparent background, the named colour with coverage as alpha, the measured
// extent, the alignments, Korean text, and a window showing textured quads, an image and text.
#include <GLES2/gl2.h>

#include "ImageTestSupport.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/drawable/Drawables.h"
#include "map/gl/TextureOpenGles2.h"
#include "map/image/GdiTextRasterizer.h"
#include "map/image/ImageRegistry.h"
#include "map/image/WinDrawableBuilder.h"
#include "platform/gdi.h"

using gltest::captureConsole;
using gltest::rgbNear;

namespace {

struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int opaque = 0, partial = 0, wrongColour = 0, dirtyClear = 0;
};

// Scans an RGBA texture of width x height for ink of colour (r, g, b).
Ink scan(const uint8_t* pixels, int width, int height, int r, int g, int b) {
    Ink ink;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            if (p[3] == 0) {
                ink.dirtyClear += (p[0] | p[1] | p[2]) != 0;
                continue;
            }
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.opaque += p[3] == 255;
            ink.partial += p[3] < 255;
            ink.wrongColour += p[0] != r || p[1] != g || p[2] != b;
        }
    }
    return ink;
}

class TextTest : public PlatformImageTest {
protected:
    void SetUp() override {
        PlatformImageTest::SetUp();
        _rasterizer = GdiTextRasterizer::create();
    }
    TextureTextDrawable* render(const wchar_t* text, TextAlignment alignment, FloatPair* extent = nullptr) {
        TextureTextDrawable* target = TextureTextDrawable::create();
        _rasterizer->setText(BasicString::create(text));
        _rasterizer->setSize(FloatPair(200, 40));
        _rasterizer->setFontSize(24);
        _rasterizer->setAlignment(alignment);
        Color accent;
        accent.set(0.8f, 0.2f, 0.2f, 1.0f);
        _rasterizer->setColor(accent);
        FloatPair measured = _rasterizer->render(target);
        if (extent) {
            *extent = measured;
        }
        return target;
    }

    GdiTextRasterizer* _rasterizer = nullptr;
};

TEST_F(TextTest, NamedColourOnATransparentBackgroundWithSmoothEdges) {
    FloatPair extent;
    TextureTextDrawable* target = render(L"abc", kTextAlignLeft, &extent);
    ASSERT_NE(target->textureId(), 0u);
    EXPECT_EQ(target->textureSize().first, 256);
    EXPECT_EQ(target->textureSize().second, 64);
    EXPECT_EQ(target->contentSize().first, 200);
    EXPECT_EQ(target->alignment(), kTextAlignLeft);
    EXPECT_GT(extent.first, 10);
    EXPECT_GT(extent.second, 10);
    EXPECT_EQ(target->textExtent().first, extent.first);
    EXPECT_STREQ(_rasterizer->fontName()->c_str(), L"Arial");

    Ink ink = scan(_rasterizer->pixels(), 256, 64, 204, 51, 51);
    EXPECT_GT(ink.opaque, 20);
    EXPECT_GT(ink.partial, 10) << "glyph edges should fade out";
    EXPECT_EQ(ink.wrongColour, 0) << "every inked pixel has the named colour";
    EXPECT_EQ(ink.dirtyClear, 0) << "untouched pixels are fully transparent";
    EXPECT_LE(ink.right, static_cast<int>(extent.first));
    EXPECT_LE(ink.bottom, static_cast<int>(extent.second));

    // The settings' alpha scales the coverage.
    _rasterizer->setAlpha(0.5f);
    render(L"abc", kTextAlignLeft);
    int maxAlpha = 0;
    for (size_t i = 3; i < 256 * 64 * 4; i += 4) {
        maxAlpha = std::max<int>(maxAlpha, _rasterizer->pixels()[i]);
    }
    EXPECT_NEAR(maxAlpha, 127, 1);
}

TEST_F(TextTest, AlignmentsMoveTheTextAndKoreanRenders) {
    int left[3];
    const TextAlignment alignments[3] = {kTextAlignLeftTop, kTextAlignCenterTop, kTextAlignRightTop};
    FloatPair extent;
    for (int i = 0; i < 3; ++i) {
        render(L"서울특별시", alignments[i], &extent);
        Ink ink = scan(_rasterizer->pixels(), 256, 64, 204, 51, 51);
        ASSERT_GT(ink.opaque, 30) << "Korean glyphs have ink";
        left[i] = ink.left;
    }
    int free = 200 - static_cast<int>(extent.first);
    ASSERT_GT(free, 20);
    EXPECT_LT(left[0], 4);
    EXPECT_NEAR(left[1] - left[0], free / 2, 2);
    EXPECT_NEAR(left[2] - left[0], free, 2);
}

// The texture is what GDI draws for the same font: its alpha is GDI's coverage of white text on black
// (lines, centring and all), its extent GDI's extent of the whole text.
TEST_F(TextTest, CoverageAndExtentAreThoseOfGdi) {
    const wchar_t* text = L"가나 abc\n둘째 줄";
    FloatPair extent;
    render(text, kTextAlignCenter, &extent);
    ASSERT_NE(_rasterizer->pixels(), nullptr);

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 256;
    info.bmiHeader.biHeight = -64;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    LOGFONTW logFont{};
    logFont.lfHeight = 24;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    wcscpy(logFont.lfFaceName, L"Arial");
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0xFFFFFF);
    RECT box{0, 0, 200, 40};
    DrawTextW(dc, text, -1, &box, DT_CENTER | DT_NOPREFIX);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size));
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);

    EXPECT_EQ(extent.first, size.cx);
    EXPECT_EQ(extent.second, size.cy);
    const uint8_t* gdi = static_cast<const uint8_t*>(bits);
    const uint8_t* ours = _rasterizer->pixels();
    int inked = 0, differ = 0, secondLine = 0;
    for (int i = 0; i < 256 * 64; ++i) {
        inked += gdi[i * 4 + 1] != 0;
        differ += ours[i * 4 + 3] != gdi[i * 4 + 1];
        secondLine += ours[i * 4 + 3] != 0 && i / 256 >= size.cy;
    }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(secondLine, 10) << "the line feed starts a second line";
    DeleteObject(font);
    DeleteObject(dib);
    DeleteDC(dc);
}

// A rasterizer used again with a larger layout draws into a surface of the new size.
TEST_F(TextTest, ALargerLayoutGetsALargerSurface) {
    render(L"abc", kTextAlignLeft);
    TextureTextDrawable* target = TextureTextDrawable::create();
    _rasterizer->setSize(FloatPair(400, 100));
    _rasterizer->setAlignment(kTextAlignRight);
    _rasterizer->render(target);
    EXPECT_EQ(target->textureSize().first, 512);
    EXPECT_EQ(target->textureSize().second, 128);
    Ink ink = scan(_rasterizer->pixels(), 512, 128, 204, 51, 51);
    EXPECT_GT(ink.opaque, 20);
    EXPECT_EQ(ink.wrongColour, 0);
    EXPECT_GT(ink.left, 300) << "right-aligned in the wider layout";
    EXPECT_LT(ink.right, 400);
}

TEST_F(TextTest, NothingToRender) {
    TextureTextDrawable* target = TextureTextDrawable::create();
    FloatPair extent = _rasterizer->render(target);
    EXPECT_EQ(extent.first, 0);
    EXPECT_EQ(target->textureId(), 0u);
    // An empty layout builds nothing (no zero-sized texture).
    _rasterizer->setText(BasicString::create(L"abc"));
    _rasterizer->setSize(FloatPair(0, 0));
    captureConsole([&] { _rasterizer->render(target); });
    EXPECT_EQ(target->textureId(), 0u);
}

TEST_F(TextTest, CreateTextDrawableUsesThePlatformsRasterizer) {
    TextureTextDrawable* text = createTextDrawable(L"강남역", FloatPair(128, 32), 20);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->textureId(), 0u);
    EXPECT_EQ(text->alignment(), kTextAlignCenter);
    EXPECT_GT(text->textExtent().first, 0);
}

// The engine draws textured quads, an image and Korean text into a window of the layer; the swap puts
// them on the screen.
TEST_F(TextTest, ScreenshotOfAWindowDrawnByTheEngine) {
    _renderer->clear(_graphics);
    _renderer->beginFrame(_graphics);
    // Textured quads: four colours, scaled and turned.
    const uint8_t quad[16] = {230, 60, 50, 255, 40, 170, 80, 255, 40, 110, 220, 255, 250, 200, 40, 255};
    TextureImageDrawable* tiles = TextureImageDrawable::create();
    ASSERT_TRUE(tiles->build(quad, RGBA8888, FloatPair(2, 2), FloatPair(2, 2), LINEAR));
    tiles->drawWhole(_graphics, Rect(8, 150, 96, 96));
    std::vector<uint8_t> checker(8 * 8 * 3);
    for (int i = 0; i < 64; ++i) {
        bool light = ((i % 8) + (i / 8)) % 2 == 0;
        checker[i * 3] = light ? 255 : 40;
        checker[i * 3 + 1] = light ? 255 : 110;
        checker[i * 3 + 2] = light ? 255 : 220;
    }
    TextureImageDrawable* board = TextureImageDrawable::create();
    ASSERT_TRUE(board->build(checker.data(), RGB888, FloatPair(8, 8), FloatPair(8, 8), LINEAR));
    _graphics->save();
    _graphics->translate(FloatPair(180, 200));
    _graphics->rotate(-20);
    board->drawWhole(_graphics, Rect(-40, -40, 80, 80));
    _graphics->restore();
    // Images from the program's resources.
    BaseDrawable* pin = ImageResourceRegistry::instance()->drawableFor(L"res:21000", true);
    BaseDrawable* walker = ImageResourceRegistry::instance()->drawableFor(L"res:21400", true);
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(walker, nullptr);
    pin->drawWhole(_graphics, Rect(20, 70, 52, 58));
    walker->drawWhole(_graphics, Rect(110, 40, 120, 120));
    // Korean text in the accent colour.
    TextureTextDrawable* label = render(L"강남역 2번 출구", kTextAlignCenter);
    label->drawText(_graphics, Rect(28, 4, 200, 40));
    _renderer->endFrame(_graphics);
    ASSERT_TRUE(_egl->swapBuffers());

    platform::ScreenImage shot = testui::screen();
    std::string path = testui::saveScreen("engine_window.png");
    std::printf("screenshot: %s\n", path.c_str());
    // GL (x, y) is screen (x, 255 - y) in this window at the origin.
    EXPECT_EQ(shot.at(20, 255 - 230), 0xE63C32u) << "top-left texel of the quad";
    EXPECT_EQ(shot.at(90, 255 - 160), 0xFAC828u);
    EXPECT_NEAR(static_cast<int>(shot.at(250, 10) & 0xFF), 179, 1) << "the clear grey";
    EXPECT_EQ(shot.at(300, 10), 0x000000u) << "outside the window";
    int accent = 0;
    for (int y = 255 - 44; y < 255 - 4; ++y) {
        for (int x = 28; x < 228; ++x) {
            accent += shot.at(x, y) == 0xCC3333u;
        }
    }
    EXPECT_GT(accent, 30) << "the label's colour";
}

} // namespace
