// Image utilities: loading from resources and the drawing modes, on small bitmaps of known colours.
#include "toolkit/tableview/ImageUtil.h"
#include "drawing_support.h"

using toolkittest::Canvas;
using toolkittest::DebugLog;
using toolkittest::Resources;
using toolkittest::rgb;

namespace {

// Grey has the same value in its three channels, so it reads the same as a COLORREF and as the
// 0x00RRGGBB values the canvas returns.
constexpr COLORREF kGrey = 0x808080;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kMagenta = 0xFF00FF;

// Computes the expected mix per channel with alpha a out of 255; adding 127 before the division
// rounds to the nearest value. Red over grey at 100 gives (255*100 + 128*155 + 127) / 255 = 178
// for red and (128*155 + 127) / 255 = 78 for the other two, so 0xB24E4E.
uint32_t blend(uint32_t s, uint32_t d, int a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= (uint32_t)((sc * a + dc * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Compares channel by channel, because a difference of one in red would be 0x10000 if the packed
// values were subtracted. The casts to int let the difference go negative before abs. The top byte
// is ignored.
bool near(uint32_t a, uint32_t b, int tolerance = 2) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

class ImageUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        const uint32_t row[4] = {kRed, kMagenta, kGreen, kBlue};
        // Magenta sits in column 1 because it is the colour that transparent drawing is expected
        // to leave out. The lambda holds its own copy of the row, so it does not refer to this
        // function's local array.
        res.bitmap(10, 4, 1, [row](int x, int) { return row[x]; });
        // Ten distinct columns for the stretched forms.
        res.bitmap(11, 10, 1, [](int x, int) { return (uint32_t)(0x100000 * (x + 1) + 0x20 * x); });
        // Alpha 0, 128 and 255 over red.
        const uint32_t alphas[3] = {0x00FF0000, 0x80FF0000, 0xFFFF0000};
        res.png(20, 3, 1, [alphas](int x, int) { return alphas[x]; });
        // Installed after the images are registered; the tests load through the handle this
        // returns.
        instance = res.install();
    }
    Resources res;
    HINSTANCE instance = nullptr;
};

TEST_F(ImageUtilTest, BufferAndLoadFailuresCreateNothingAndAreLogged) {
    IImage* image = nullptr;
    const uint8_t byte = 0;
    // Both calls share one image pointer, so the null check after them covers the negative size
    // and the missing buffer together.
    EXPECT_EQ(ImageUtil::createImageFromBuffer(&byte, -1, &image), E_INVALIDARG);
    EXPECT_EQ(ImageUtil::createImageFromBuffer(nullptr, 10, &image), E_INVALIDARG);
    EXPECT_EQ(image, nullptr);

    // A missing PNG resource answers S_FALSE, which callers must not take for a load.
    ItemImageBMP cell;
    EXPECT_EQ(ImageUtil::loadPngResource(instance, 999, &cell), S_FALSE);
    EXPECT_EQ(cell.image, nullptr);

    // Id 20 is installed as a PNG, so its failure comes from the kind 2, while 999 fails because
    // no such resource exists.
    struct Case {
        UINT id;
        int kind;
    } cases[] = {{20, 2}, {999, ImageUtil::kPng}, {999, ImageUtil::kBitmap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << c.kind);
        // A fresh log per case, so a message left by an earlier case cannot satisfy the checks.
        DebugLog log;
        EXPECT_EQ(ImageUtil::loadImageResource(instance, c.id, c.kind), nullptr);
        // The expected text stops before the line number, so edits that shift lines in the logged
        // source do not break the test.
        EXPECT_NE(log.text().find(L"[ERROR : .\\TableView\\ImageUtil line "), std::wstring::npos);
        EXPECT_NE(log.text().find(L"Image Load Error\r\n"), std::wstring::npos);
    }
    // loadImage keeps an empty cell for a missing bitmap, but gives nothing for a missing PNG.
    std::unique_ptr<ItemImageBMP> empty(ImageUtil::loadImage(instance, 999, 3, 4, ImageUtil::kBitmap));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->bitmap, nullptr);
    EXPECT_EQ(ImageUtil::loadImage(instance, 999, 3, 4, ImageUtil::kPng), nullptr);

    std::unique_ptr<ItemImageBMP> png(ImageUtil::loadImage(instance, 20, 3, 4, ImageUtil::kPng));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->height, 1);
    EXPECT_EQ(png->imageKind, 1);
    // The position passed to loadImage and the image's own size make the bounds: 3 + 3 = 6 on the
    // right and 4 + 1 = 5 at the bottom. The array only supplies an address for EqualRect and
    // lives until the end of the statement.
    EXPECT_TRUE(EqualRect(&png->bounds, std::array<RECT, 1>{RECT{3, 4, 6, 5}}.data()));
}

TEST_F(ImageUtilTest, BitmapModesInOwnSizeAndStretched) {
    const uint32_t grey = rgb(kGrey);
    struct Case {
        bool transparent, alphaOn;
        // Expected colour for the four source columns, used for both the plain and the stretched
        // drawing.
        uint32_t want[4];
    } cases[] = {
        {false, false, {kRed, kMagenta, kGreen, kBlue}},
        {false,
         true,
         {blend(kRed, grey, 100), blend(kMagenta, grey, 100), blend(kGreen, grey, 100),
          blend(kBlue, grey, 100)}},
        {true, false, {kRed, grey, kGreen, kBlue}},
        {true, true, {blend(kRed, grey, 100), grey, blend(kGreen, grey, 100), blend(kBlue, grey, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "transparent " << c.transparent << " alpha " << c.alphaOn);
        // Loaded anew for each case, so the flags set below do not carry over.
        std::unique_ptr<ItemImageBMP> cell(ImageUtil::loadImageResource(instance, 10, ImageUtil::kBitmap));
        ASSERT_NE(cell, nullptr);
        cell->transparent = c.transparent;
        cell->alphaOn = c.alphaOn;
        // Set even where alphaOn is false; those cases expect unmixed colours, which shows that
        // the value alone has no effect.
        cell->alpha = 100;
        cell->x = 2;
        cell->y = 1;
        Canvas canvas(16, 8, kGrey);
        ImageUtil::DrawBitmap(canvas.dc, cell.get());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(canvas.at(2 + i, 1), c.want[i]) << "column " << i;
        }
        // The image covers columns 2 to 5 of row 1, so these are its neighbours on the left, on
        // the right and below.
        EXPECT_EQ(canvas.at(1, 1), grey);
        EXPECT_EQ(canvas.at(6, 1), grey);
        EXPECT_EQ(canvas.at(2, 2), grey);

        // Stretched over 8 x 5: each source pixel covers two columns and every row.
        canvas.clear(kGrey);
        // The last four numbers are left, top, right and bottom, with right and bottom exclusive:
        // columns 4 to 11 and rows 2 to 6 are painted.
        ItemImageBMP::DrawBitmap(canvas.dc, cell.get(), 4, 2, 12, 7);
        for (int i = 0; i < 8; ++i) {
            // Integer division maps two target columns to one source column: 4 and 5 show want[0],
            // 6 and 7 show want[1]. The exact comparison also rules out smoothing between
            // neighbours.
            EXPECT_EQ(canvas.at(4 + i, 2), c.want[i / 2]) << "stretched column " << i;
            EXPECT_EQ(canvas.at(4 + i, 6), c.want[i / 2]) << "stretched column " << i;
        }
        EXPECT_EQ(canvas.at(4, 7), grey);
        EXPECT_EQ(canvas.at(12, 2), grey);
    }
}

TEST_F(ImageUtilTest, OneRowBitmapStretchedOverTallRectangleDrawsWholeColumns) {
    std::unique_ptr<ItemImageBMP> cell(ImageUtil::loadImageResource(instance, 11, ImageUtil::kBitmap));
    ASSERT_NE(cell, nullptr);
    Canvas canvas(12, 302, kGrey);
    ItemImageBMP::DrawBitmap(canvas.dc, cell.get(), 1, 1, 11, 301);
    for (int x = 0; x < 10; ++x) {
        // Must stay the same formula as resource 11 in SetUp. It runs from 0x100000 at x = 0 to
        // 0xA00120 at x = 9, so a shifted or merged column shows up.
        const uint32_t want = (uint32_t)(0x100000 * (x + 1) + 0x20 * x);
        EXPECT_EQ(canvas.at(1 + x, 1), want);
        EXPECT_EQ(canvas.at(1 + x, 300), want);
    }
    // The bottom edge 301 is exclusive, so row 300 is the last one painted.
    EXPECT_EQ(canvas.at(1, 301), rgb(kGrey));
}

TEST_F(ImageUtilTest, PngKeepsItsAlphaAndBlendsWithConstantAlpha) {
    const uint32_t grey = rgb(kGrey);
    std::unique_ptr<ItemImageBMP> cell(ImageUtil::loadImageResource(instance, 20, ImageUtil::kPng));
    ASSERT_NE(cell, nullptr);
    Canvas canvas(8, 4, kGrey);
    cell->x = 1;
    cell->y = 1;
    ImageUtil::drawPngCell(canvas.dc, cell.get());
    EXPECT_EQ(canvas.at(1, 1), grey); // alpha 0: the background shows through
    // Half-transparent red over grey comes to about 0xC04040; the tolerance allows for rounding
    // that differs from blend().
    EXPECT_TRUE(near(canvas.at(2, 1), blend(kRed, grey, 128))) << std::hex << canvas.at(2, 1);
    EXPECT_EQ(canvas.at(3, 1), kRed);

    // Scaled into a rectangle of twice the size.
    canvas.clear(kGrey);
    RECT r{0, 0, 6, 2};
    ImageUtil::DrawPNG(canvas.dc, cell.get(), r);
    // Three source columns over six: the transparent one covers 0 and 1, the opaque one 4 and 5.
    // The outer columns have exact colours, so the half-transparent middle is left unchecked here.
    EXPECT_EQ(canvas.at(1, 1), grey);
    EXPECT_EQ(canvas.at(5, 1), kRed);

    // With alphaOn the composed image is laid over the backdrop with the constant alpha.
    canvas.clear(kGrey);
    cell->alphaOn = true;
    cell->alpha = 60;
    ImageUtil::drawPngCell(canvas.dc, cell.get());
    EXPECT_EQ(canvas.at(1, 1), grey);
    EXPECT_TRUE(near(canvas.at(3, 1), blend(kRed, grey, 60))) << std::hex << canvas.at(3, 1);
    // Two mixes in sequence: the pixel's own alpha 128 first takes red to 192, then the constant
    // 60 over the grey backdrop brings it to 143.
    EXPECT_TRUE(near(canvas.at(2, 1), blend(blend(kRed, grey, 128), grey, 60)))
        << std::hex << canvas.at(2, 1);
}

TEST_F(ImageUtilTest, NullCellsAreReportedAndSkipped) {
    DebugLog log;
    Canvas canvas(4, 4, kGrey);
    RECT r{0, 0, 4, 4};
    ImageUtil::DrawBitmap(canvas.dc, nullptr);
    ItemImageBMP::DrawBitmap(canvas.dc, nullptr, 0, 0, 4, 4);
    ImageUtil::DrawPNG(canvas.dc, nullptr, r);
    ImageUtil::drawPngCell(canvas.dc, nullptr);
    // The parentheses in this text tell it from the ItemImageBMP message below, so one message
    // cannot satisfy both checks.
    EXPECT_NE(log.text().find(L"DrawBitmap() -> Image Null\r\n"), std::wstring::npos);
    EXPECT_NE(log.text().find(L"ItemImageBMP::DrawBitmap -> Image Null\r\n"), std::wstring::npos);
    EXPECT_NE(log.text().find(L"DrawPNG -> Image Null\r\n"), std::wstring::npos);
    // Covers the four calls at once, including drawPngCell, for which no message of its own is
    // checked: nothing may be painted.
    EXPECT_EQ(canvas.inkBox(rgb(kGrey)).right, 0);
}

} // namespace
