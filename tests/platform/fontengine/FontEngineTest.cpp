/*
 * Checks the font engine through its public calls: fonts are made from a description, measured,
 * drawn as 8-bit coverage or blended into 32-bit pixels, and compared. Measuring is tied to
 * drawing, since the ink must lie inside the measured box and text drawn character by character
 * must match text drawn in one call. Several tests compare shared pointers, relying on equal
 * requests giving the same cached font. That cache is shared by the tests in the process, so its
 * test checks an upper limit and not an exact count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fontengine/FontEngine.h"

using platform::fontengine::createFont;
using platform::fontengine::Font;
using platform::fontengine::FontDescription;

namespace {

// Makes a font with the settings a test cares about and a fixed quality. A null result is recorded
// as a failure but still returned, so a caller that dereferences it straight away depends on
// creation succeeding.
std::shared_ptr<const Font> font(int height, int weight = 400, const wchar_t* face = L"Tahoma",
                                 bool italic = false) {
    FontDescription d;
    d.height = height;
    d.weight = weight;
    d.faceName = face;
    d.italic = italic;
    d.quality = 5;
    auto f = createFont(d);
    EXPECT_NE(f, nullptr);
    return f;
}

// A zeroed buffer with one coverage byte per pixel and no padding, so the tests pass width as the
// stride too. at does no bounds check.
struct Canvas {
    int width, height;
    std::vector<uint8_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The box of the pixels with coverage; empty when none.
    RECT ink() const {
        // The box starts inside out, with left at the width and right at 0, so the first inked
        // pixel sets all four sides and an empty canvas fails the final left < right test.
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (at(x, y)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    // Right and bottom are exclusive, hence the + 1: a single pixel at (3, 2)
                    // gives the box 3, 2, 4, 3.
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
            }
        }
        return r.left < r.right ? r : RECT{0, 0, 0, 0};
    }
};

TEST(FontEngine, EveryFaceNameIsTheKoreanFace) {
    auto shell = font(-16, 400, L"MS Shell Dlg");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->familyName(), "NanumGothic");
    for (const wchar_t* face : {L"벨모라 고딕체", L"Tahoma", L"Arial", L"System", L""}) {
        // This compares pointers and not looks: a different face name must lead to the very same
        // font object.
        EXPECT_EQ(font(-16, 400, face), shell);
    }
    auto bold = font(-16, 700, L"벨모라 고딕체");
    EXPECT_NE(bold, shell);
    EXPECT_EQ(bold->metrics().weight, 700);
    EXPECT_NE(platform::fontengine::faceFile(true), platform::fontengine::faceFile(false));
    EXPECT_GE(bold->advance(L'W'), shell->advance(L'W'));
}

TEST(FontEngine, HeightsFollowTheLogfontRules) {
    for (int h : {-16, -18, -24, -27, 16, 20, 30, 0}) {
        SCOPED_TRACE(h);
        auto f = font(h);
        const auto& m = f->metrics();
        EXPECT_EQ(m.height, m.ascent + m.descent);
        EXPECT_GT(m.ascent, m.descent);
        EXPECT_GT(m.descent, 0);
        EXPECT_GE(m.internalLeading, 0);
        EXPECT_GE(m.externalLeading, 0);
        if (h < 0) {
            // A negative height asks for the character height, which leaves out the internal
            // leading: -16 needs height - internalLeading to be 16. A positive 20 asks for the
            // whole cell to be 20, and 0 falls back to the default character height.
            EXPECT_EQ(m.height - m.internalLeading, -h); // the character height asked for
        } else if (h > 0) {
            EXPECT_EQ(m.height, h); // the cell height asked for
        } else {
            EXPECT_EQ(m.height - m.internalLeading, platform::fontengine::kDefaultCharacterHeight);
        }
        EXPECT_GT(m.aveCharWidth, 0);
        EXPECT_GE(m.maxCharWidth, m.aveCharWidth);
        // Empty text has no width to speak of but still reports a full line height.
        EXPECT_EQ(f->measure(L"", 0).cy, m.height);
    }
    EXPECT_LT(font(-16)->metrics().height, font(-24)->metrics().height);
}

TEST(FontEngine, ExtentsAreAdvanceSumsAndFitCountsFollowThem) {
    auto f = font(-20);
    const std::wstring text = L"검색 Kivo 1→2…•";
    int sum = 0;
    std::vector<int> cumulative;
    for (wchar_t c : text) {
        EXPECT_GT(f->advance(c), 0) << int(c);
        sum += f->advance(c);
        // cumulative[i] is the width of the first i + 1 characters, the same layout measure fills
        // into extents.
        cumulative.push_back(sum);
    }
    std::vector<int> extents(text.size(), -1);
    int fit = -1;
    // A maximum of -1 sets no limit, so the fit count comes back as the whole length.
    SIZE s = f->measure(text.c_str(), text.size(), -1, &fit, extents.data());
    EXPECT_EQ(s.cx, sum);
    EXPECT_EQ(s.cy, f->metrics().height);
    EXPECT_EQ(fit, int(text.size()));
    EXPECT_EQ(extents, cumulative);

    // The fit count is the number of leading characters within the extent; the size stays the whole's.
    struct Case {
        int maxExtent, fit;
    } cases[] = {{0, 0},
                 {cumulative[0] - 1, 0},
                 {cumulative[0], 1},
                 {cumulative[3], 4},
                 {cumulative[3] + 1, 4},
                 {sum, int(text.size())},
                 {sum + 100, int(text.size())}};
    for (const Case& c : cases) {
        s = f->measure(text.c_str(), text.size(), c.maxExtent, &fit);
        EXPECT_EQ(fit, c.fit) << c.maxExtent;
        EXPECT_EQ(s.cx, sum);
    }
    // Hangul syllables share one advance; the layout has no kerning.
    EXPECT_EQ(f->advance(L'가'), f->advance(L'힣'));
    // A and V are a pair that kerning would normally pull together, so their plain sum shows that
    // none is applied.
    EXPECT_EQ(f->measure(L"AV", 2).cx, f->advance(L'A') + f->advance(L'V'));
}

TEST(FontEngine, CoverageLiesInsideTheMeasuredBox) {
    for (const wchar_t* text : {L"가나다라 검색", L"Kivo Maps", L"교통요금 : 1,250원", L"→…•"}) {
        for (int h : {-16, -27}) {
            SCOPED_TRACE(testing::Message() << h);
            auto f = font(h);
            const size_t n = wcslen(text);
            Canvas c(400, 80);
            // The text starts away from the canvas edges, so ink straying left of or above the
            // measured box would show up instead of being cut off.
            const int x = 13, y = 7;
            f->renderCoverage(text, n, x, y, c.pixels.data(), c.width, c.height, c.width);
            SIZE s = f->measure(text, n);
            RECT ink = c.ink();
            ASSERT_LT(ink.left, ink.right) << "no coverage";
            EXPECT_GE(ink.left, x);
            EXPECT_GE(ink.top, y);
            EXPECT_LE(ink.right, x + s.cx);
            EXPECT_LE(ink.bottom, y + s.cy);
            EXPECT_GT(ink.right - ink.left, s.cx / 2); // the ink spans the text, not one glyph
            // The text of arrow, dots and bullet has no tall glyph, so the height check is skipped
            // for it. For the others the ink must be taller than half the character height, for
            // example more than 13 rows at -27.
            if (text[0] != L'→') {
                EXPECT_GT(ink.bottom - ink.top, -h / 2);
            }
            RECT predicted = f->inkBounds(text, n);
            // inkBounds is relative to the drawing origin, so it is moved by x and y first. It may
            // be larger than the real ink but must not cut any of it off.
            EXPECT_LE(predicted.left + x, ink.left);
            EXPECT_LE(predicted.top + y, ink.top);
            EXPECT_GE(predicted.right + x, ink.right);
            EXPECT_GE(predicted.bottom + y, ink.bottom);
        }
    }
    // Spaces advance the pen but leave no ink, so the predicted box is empty.
    EXPECT_EQ(font(-16)->inkBounds(L"  ", 2).right, 0);
}

TEST(FontEngine, DrawingAdvancesTheWayMeasuringDoes) {
    auto f = font(-22);
    Canvas whole(300, 40), pieces(300, 40);
    const std::wstring text = L"길찾기 Go";
    f->renderCoverage(text.c_str(), text.size(), 5, 3, whole.pixels.data(), whole.width, whole.height,
                      whole.width);
    int x = 5;
    for (wchar_t ch : text) {
        // Each character is passed by address with a count of 1 and no terminator after it, so the
        // engine must go by the count.
        f->renderCoverage(&ch, 1, x, 3, pieces.pixels.data(), pieces.width, pieces.height, pieces.width);
        x += f->advance(ch);
    }
    // The buffers must match byte for byte, so a glyph may not depend on its neighbours or on a
    // fraction of a pixel carried along the line.
    EXPECT_EQ(whole.pixels, pieces.pixels);
    EXPECT_EQ(x - 5, f->measure(text.c_str(), text.size()).cx);
}

TEST(FontEngine, ClippingKeepsEveryPixelOutsideUntouched) {
    auto f = font(-24);
    const std::wstring text = L"한글 Text";
    Canvas full(200, 40);
    f->renderCoverage(text.c_str(), text.size(), 4, 4, full.pixels.data(), full.width, full.height,
                      full.width);

    Canvas clipped(200, 40);
    RECT clip{20, 10, 60, 25};
    f->renderCoverage(text.c_str(), text.size(), 4, 4, clipped.pixels.data(), clipped.width, clipped.height,
                      clipped.width, &clip);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            // Inside the clip the picture must equal the unclipped one, so clipping may cut glyphs
            // but not move or redraw them differently.
            EXPECT_EQ(clipped.at(x, y), inside ? full.at(x, y) : 0) << x << "," << y;
        }
    }

    // Partly or wholly off the buffer: what lands inside is the same picture, shifted.
    Canvas shifted(200, 40);
    // The full picture was drawn at (4, 4) and this one at (-30, -10), a shift of 34 columns and
    // 14 rows. Pixel (0, 0) here is therefore (34, 14) there, and the loop bounds keep that lookup
    // inside the full canvas.
    f->renderCoverage(text.c_str(), text.size(), -30, -10, shifted.pixels.data(), shifted.width,
                      shifted.height, shifted.width);
    for (int y = 0; y + 14 < 40; ++y) {
        for (int x = 0; x + 34 < 200; ++x) {
            ASSERT_EQ(shifted.at(x, y), full.at(x + 34, y + 14)) << x << "," << y;
        }
    }
    Canvas none(50, 20);
    f->renderCoverage(text.c_str(), text.size(), 5000, -5000, none.pixels.data(), 50, 20, 50);
    // Three ways to draw nothing share this canvas: text far outside it, a clip starting at column
    // 60 of a buffer 50 wide, and a clip of zero width.
    RECT beyond{60, 0, 80, 20};
    f->renderCoverage(text.c_str(), text.size(), 0, 0, none.pixels.data(), 50, 20, 50, &beyond);
    RECT empty{10, 10, 10, 20};
    f->renderCoverage(text.c_str(), text.size(), 0, 0, none.pixels.data(), 50, 20, 50, &empty);
    EXPECT_EQ(none.ink().right, 0);
    // Null text with a count of 5 has nothing to compare; the call just has to return without
    // reading the pointer.
    f->renderCoverage(nullptr, 5, 0, 0, none.pixels.data(), 50, 20, 50);
}

TEST(FontEngine, BlendingMovesEachByteTowardsTheColourByCoverage) {
    auto f = font(-20);
    const std::wstring text = L"지도 Map";
    Canvas coverage(160, 30);
    // The same text at the same position gives the coverage that the blended result is checked
    // against, pixel by pixel.
    f->renderCoverage(text.c_str(), text.size(), 2, 2, coverage.pixels.data(), 160, 30, 160);
    // 32-bit rows with padding: stride 160 * 4 + 8.
    const int stride = 160 * 4 + 8;
    std::vector<uint8_t> pixels(size_t(stride) * 30, 0);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 160; ++x) {
            uint8_t* p = &pixels[size_t(y) * stride + size_t(x) * 4];
            p[0] = 0;   // blue
            p[1] = 0;   // green
            p[2] = 255; // red
            p[3] = 10;
        }
    }
    f->renderBlend(text.c_str(), text.size(), 2, 2, 0xFF0000FF /* opaque blue */, pixels.data(), 160, 30,
                   stride);
    int full = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 160; ++x) {
            const uint8_t* p = &pixels[size_t(y) * stride + size_t(x) * 4];
            const int c = coverage.at(x, y);
            // Blue goes from 0 to 255, so it should equal the coverage, and red falls from 255 by
            // the same amount. Alpha climbs from 10: coverage 128 gives 10 + (245 * 128 + 127) /
            // 255 = 133. The tolerance of 1 leaves room for another way of rounding.
            EXPECT_NEAR(p[0], c, 1);
            EXPECT_EQ(p[1], 0);
            EXPECT_NEAR(p[2], 255 - c, 1);
            EXPECT_NEAR(p[3], 10 + (245 * c + 127) / 255, 1);
            // Counts pixels with full coverage that became exactly opaque blue. Without at least
            // one, the checks above might have passed on faint edges alone.
            full += c == 255 && p[0] == 255 && p[2] == 0 && p[3] == 255;
        }
        EXPECT_EQ(pixels[size_t(y) * stride + 160 * 4], 0); // the padding is never written
    }
    EXPECT_GT(full, 0);
}

TEST(FontEngine, FontsServeManyThreadsAlike) {
    const std::wstring text = L"버스정류장 Bus 123";
    auto reference = font(-18);
    Canvas expected(260, 30);
    reference->renderCoverage(text.c_str(), text.size(), 0, 0, expected.pixels.data(), 260, 30, 260);
    const int expectedWidth = reference->measure(text.c_str(), text.size()).cx;
    // The threads only count differences, and the single check is made after they have all joined.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                FontDescription d;
                // Every third turn asks for the shared -18. The other turns use a height of the
                // thread's own, from -19 for the first thread to -22 for the fourth, so lookups
                // and creations overlap.
                d.height = -18 - (i % 3 == 0 ? 0 : t + 1); // some fonts made concurrently, one shared
                auto f = createFont(d);
                Canvas c(260, 30);
                f->renderCoverage(text.c_str(), text.size(), 0, 0, c.pixels.data(), 260, 30, 260);
                // Only the shared height can be compared with the reference picture; the other
                // heights are there to keep the engine busy.
                if (d.height == -18 && (c.pixels != expected.pixels ||
                                        f->measure(text.c_str(), text.size()).cx != expectedWidth)) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(FontEngine, ItalicSlantsWithoutChangingAdvances) {
    auto upright = font(-24);
    auto italic = font(-24, 400, L"Tahoma", true);
    EXPECT_NE(upright, italic);
    EXPECT_TRUE(italic->metrics().italic);
    // Equal widths mean a switch to italic does not move the text that follows it.
    EXPECT_EQ(italic->measure(L"Kivo 지도", 7).cx, upright->measure(L"Kivo 지도", 7).cx);
    EXPECT_EQ(italic->metrics().height, upright->metrics().height);
}

} // namespace

TEST(FontEngine, HeightsTheClampMakesEqualShareOneFont) {
    // Heights beyond the limits are brought back to them before the font is looked up, so both
    // requests must end at one object. The positive pair does the same for cell heights.
    EXPECT_EQ(font(-5000), font(-2048));
    EXPECT_EQ(font(9000), font(2049));
    EXPECT_EQ(font(0), font(-platform::fontengine::kDefaultCharacterHeight));
}

TEST(FontEngine, TheCacheKeepsTheRecentlyUsedAndLetsTheRestGo) {
    using platform::fontengine::cachedFontCount;
    using platform::fontengine::kCachedFontLimit;
    auto kept = font(-21);
    auto dropped = font(-22);
    // Three times the limit in new heights is enough to push out anything that is not asked for
    // again meanwhile.
    for (int i = 0; i < int(kCachedFontLimit) * 3; ++i) {
        font(-100 - i);
        EXPECT_EQ(font(-21), kept); // asked for again each time, so never the oldest
        EXPECT_LE(cachedFontCount(), kCachedFontLimit);
    }
    // A font the caller still holds stays usable; asking again makes a new one.
    EXPECT_GT(dropped->metrics().height, 0);
    // dropped was requested once and then left alone, so the cache has let it go. Because the test
    // still holds it, its address cannot be reused, and a different pointer really means a new
    // font.
    EXPECT_NE(font(-22), dropped);
}
