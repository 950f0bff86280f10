// Text on DCs: extents against what is drawn, DrawTextW's wrapping, ellipsis and centring. Geometry
// (ink boxes, pen positions), never glyph pixels.
#include <cwchar>
#include <string>

#include "gdi_support.h"

using gditest::Canvas;

namespace {

// Background colour of the ink checks: inkedLines counts a pixel as ink as soon as it differs from
// this value, so every coverage level of a smoothed edge counts as well.
const uint32_t kWhite = 0xFFFFFF;

// Draws one string whole and again in two pieces, the second starting where the measured width of
// the first ends. Equal bitmaps then prove that measuring and drawing advance alike.
TEST(GdiText, MeasuredExtentsAreTheDrawnAdvance) {
    const std::wstring head = L"지도 검색", tail = L"Kivo 123";
    Canvas whole(400, 40), parts(400, 40);
    whole.select(20);
    parts.select(20);
    // The background must be transparent: an opaque cell behind the second piece could paint over
    // the edge of the last glyph of the first, and the bitmaps would differ although the pen
    // positions agree.
    SetBkMode(whole.dc, TRANSPARENT);
    SetBkMode(parts.dc, TRANSPARENT);
    const std::wstring all = head + tail;
    ASSERT_TRUE(ExtTextOutW(whole.dc, 5, 5, 0, nullptr, all.c_str(), UINT(all.size()), nullptr));
    SIZE headSize{};
    ASSERT_TRUE(GetTextExtentPoint32W(parts.dc, head.c_str(), int(head.size()), &headSize));
    ExtTextOutW(parts.dc, 5, 5, 0, nullptr, head.c_str(), UINT(head.size()), nullptr);
    ExtTextOutW(parts.dc, 5 + headSize.cx, 5, 0, nullptr, tail.c_str(), UINT(tail.size()), nullptr);
    EXPECT_EQ(0, memcmp(whole.bits(), parts.bits(), 400 * 40 * 4)); // the pen moved by the measured extent

    SIZE allSize{};
    GetTextExtentPoint32W(whole.dc, all.c_str(), int(all.size()), &allSize);
    RECT ink = whole.inkBox(kWhite);
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 5 + allSize.cx + 2); // the last glyph may overhang its advance by a pixel
    // The upper bound alone would also hold for an extent that is far too wide. This one demands
    // ink within ten pixels of the measured end.
    EXPECT_GT(ink.right, 5 + allSize.cx - 10);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(whole.dc, &tm));
    EXPECT_EQ(allSize.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + tm.tmHeight);
}

TEST(GdiText, FitCountsAndPartialExtents) {
    Canvas c(10, 10);
    c.select(18);
    const wchar_t* text = L"가나다라마";
    int dx[5] = {};
    SIZE size{};
    int fit = -1;
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, text, 5, 1000, &fit, dx, &size));
    EXPECT_EQ(fit, 5);
    // The dx entries are running widths from the start of the string, not widths of single
    // characters, so the last one equals the whole extent.
    EXPECT_EQ(dx[4], size.cx);
    // The limit is inclusive: given exactly the width of three characters, three fit, and one
    // pixel less leaves two.
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, text, 5, dx[2], &fit, nullptr, &size));
    EXPECT_EQ(fit, 3);
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, text, 5, dx[2] - 1, &fit, nullptr, &size));
    EXPECT_EQ(fit, 2);
    // An empty string still succeeds and has to write its results: fit holds 2 from the call
    // before and must come back as 0.
    EXPECT_TRUE(GetTextExtentExPointW(c.dc, text, 0, 10, &fit, nullptr, &size));
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(size.cx, 0);
}

TEST(GdiText, OpaqueFillsAndClipping) {
    Canvas c(100, 40, 0x000000);
    c.select(16);
    SetBkColor(c.dc, RGB(255, 0, 255));
    RECT r{10, 10, 30, 20};
    // With no text at all, ETO_OPAQUE still fills the rectangle with the background colour. Right
    // and bottom are exclusive, so the box ends at 30 and 20.
    ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    RECT box = c.inkBox(0);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 20);
    EXPECT_EQ(c.at(10, 10), 0xFF00FFu);

    // ETO_CLIPPED keeps the text inside the rectangle; the opaque background mode fills the cell.
    c.clear(0);
    SetTextColor(c.dc, RGB(255, 255, 255));
    SetBkMode(c.dc, TRANSPARENT);
    RECT clip{0, 0, 12, 40};
    ExtTextOutW(c.dc, 2, 2, ETO_CLIPPED, &clip, L"WWWW", 4, nullptr);
    RECT ink = c.inkBox(0);
    // Without this check the clipping test would also pass if nothing had been drawn.
    EXPECT_GT(ink.right, 2);
    EXPECT_LE(ink.right, 12);
    c.clear(0);
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    SIZE s{};
    GetTextExtentPoint32W(c.dc, L"ab", 2, &s);
    ExtTextOutW(c.dc, 3, 4, 0, nullptr, L"ab", 2, nullptr);
    // A COLORREF keeps red in its low byte while the canvas reads as 0xRRGGBB, so RGB(0, 0, 255)
    // has to come back as 0x0000FF. A mix-up of the two orders shows here, but not with the
    // magenta above, where red and blue are equal.
    EXPECT_EQ(c.at(3, 4), 0x0000FFu);
    EXPECT_EQ(c.at(3 + s.cx - 1, 4 + s.cy - 1), 0x0000FFu);
    // The filled cell is half open: column 3 + s.cx - 1 is its last, and the next one keeps the
    // cleared black.
    EXPECT_EQ(c.at(3 + s.cx, 4), 0u);
}

// The rows [top, bottom) that hold ink in each band of lineHeight rows from y0.
int inkedLines(const Canvas& c, int y0, int lineHeight) {
    int lines = 0;
    // lineHeight must be positive, or the band start would never reach the canvas height. The last
    // band may be cut short by the bottom edge, which the inner loop respects through std::min.
    for (int band = 0; y0 + band * lineHeight < c.height; ++band) {
        bool any = false;
        for (int y = y0 + band * lineHeight; y < std::min(c.height, y0 + (band + 1) * lineHeight) && !any;
             ++y) {
            for (int x = 0; x < c.width && !any; ++x) {
                any = c.at(x, y) != kWhite;
            }
        }
        lines += any;
    }
    return lines;
}

// Each text is measured with DT_CALCRECT and then drawn with otherwise equal flags. The two
// heights must agree, and the drawn ink must fill the number of lines that height stands for.
TEST(GdiText, WordBreakHeightsMatchWhatIsDrawn) {
    struct Case {
        const wchar_t* text;
        int width;
    };
    const Case cases[] = {
        {L"한글은음절사이에서도줄을바꿀수있습니다", 120}, // no blank at all: breaks between syllables
        {L"the quick brown fox jumps over the lazy dog", 120},
        {L"위치 정보를 가져오는 중입니다. 잠시만 기다려 주십시오.", 150},
        {L"첫 줄\n둘째 줄\n\n넷째", 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width);
        Canvas c(400, 400);
        c.select(20);
        SetBkMode(c.dc, TRANSPARENT);
        TEXTMETRICW tm{};
        GetTextMetricsW(c.dc, &tm);
        RECT calc{10, 10, 10 + k.width, 20};
        int h = DrawTextW(c.dc, k.text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
        EXPECT_EQ(h, calc.bottom - calc.top);
        EXPECT_EQ(h % tm.tmHeight, 0);
        EXPECT_LE(calc.right - calc.left, k.width);
        // The bottom of 390 leaves ample room, so the drawing is held to the measured height by
        // its line breaks and not by clipping.
        RECT draw{10, 10, 10 + k.width, 390};
        EXPECT_EQ(DrawTextW(c.dc, k.text, -1, &draw, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER), h);
        RECT ink = c.inkBox(kWhite);
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.right, 10 + k.width);
        EXPECT_LE(ink.bottom, calc.bottom);
        EXPECT_GT(ink.bottom, calc.bottom - tm.tmHeight);
        // Two newlines in a row make a line without ink, which inkedLines cannot see. The last
        // text measures four lines: three bands with ink plus one blank.
        int blank = 0;
        for (const wchar_t* p = k.text; *p; ++p) {
            blank += p[0] == L'\n' && p[1] == L'\n';
        }
        EXPECT_EQ(inkedLines(c, 10, tm.tmHeight) + blank, h / tm.tmHeight);
    }
    // The Korean text without blanks really wrapped.
    Canvas c(10, 10);
    c.select(20);
    RECT r{0, 0, 120, 0};
    EXPECT_GT(DrawTextW(c.dc, cases[0].text, -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * 20);
}

TEST(GdiText, EndEllipsisFitsItsRectangle) {
    Canvas c(300, 40);
    c.select(20);
    SetBkMode(c.dc, TRANSPARENT);
    const wchar_t* text = L"서울특별시 중구 세종대로 110 시청 앞 광장";
    SIZE full{};
    GetTextExtentPoint32W(c.dc, text, int(wcslen(text)), &full);
    RECT r{10, 5, 130, 35};
    // The rectangle is 120 wide. If the text fitted, no ellipsis would be needed and the checks
    // below would prove nothing.
    ASSERT_GT(full.cx, 120);
    DrawTextW(c.dc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    RECT ink = c.inkBox(kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 130);
    EXPECT_GT(ink.right, 100); // the dots sit at the end of the room
    // Without an ellipsis the single line is only clipped.
    c.clear(0xFFFFFF);
    DrawTextW(c.dc, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_LE(c.inkBox(kWhite).right, 130);
    // DT_CALCRECT | DT_SINGLELINE gives the text's own width.
    RECT calc{0, 0, 0, 0};
    // The zero-width rectangle does not limit the result, because a single line is never wrapped;
    // DT_CALCRECT widens it to the text.
    DrawTextW(c.dc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, full.cx);
}

TEST(GdiText, VerticalCentringWithinAPixel) {
    // Even and odd heights are both needed: when the space left over is odd it cannot be split
    // equally, which is why half a pixel of deviation is allowed below.
    for (int height : {40, 41, 57}) {
        SCOPED_TRACE(height);
        Canvas c(200, 100);
        c.select(22, FW_BOLD);
        SetBkMode(c.dc, OPAQUE);
        SetBkColor(c.dc, RGB(0, 0, 0)); // the cell shows as a black box
        SetTextColor(c.dc, RGB(0, 0, 0));
        RECT r{0, 10, 200, 10 + height};
        int answer = DrawTextW(c.dc, L"가운데", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Text and background are both black, so the box found is the whole text cell and does not
        // depend on the shapes of the glyphs.
        RECT cell = c.inkBox(kWhite);
        const double rectMid = (r.top + r.bottom) / 2.0, cellMid = (cell.top + cell.bottom) / 2.0;
        EXPECT_LE(std::abs(rectMid - cellMid), 0.5);
        const double rectCentre = (r.left + r.right) / 2.0, cellCentre = (cell.left + cell.right) / 2.0;
        EXPECT_LE(std::abs(rectCentre - cellCentre), 0.5);
        // With DT_VCENTER the return value is the distance from the top of the rectangle to the
        // bottom of the text, not the text height alone.
        EXPECT_EQ(answer, cell.bottom - r.top);
    }
}

TEST(GdiText, PrefixesAndEmptyTexts) {
    Canvas c(10, 10);
    c.select(16);
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    DrawTextW(c.dc, L"&Save", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawTextW(c.dc, L"Save", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    // By default the ampersand only marks the next letter and takes no width; with DT_NOPREFIX it
    // is measured like any other character.
    EXPECT_EQ(a.right, b.right);
    DrawTextW(c.dc, L"&Save", -1, &a, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(a.right, b.right);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc, &tm);
    RECT e{0, 0, 100, 0};
    // Measuring an empty text still yields one line height, whereas the drawing call with a null
    // text returns 0.
    EXPECT_EQ(DrawTextW(c.dc, L"", 0, &e, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
    EXPECT_EQ(DrawTextW(c.dc, nullptr, 0, &e, 0), 0);
}

} // namespace
