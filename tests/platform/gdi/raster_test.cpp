// GDI objects, bitmaps and DIB sections, and the raster operations, checked pixel by pixel.
#include <cstring>

#include "gdi_support.h"
#include "platform/resources.h"
#include "ui_harness.h"

using gditest::Canvas;

namespace {

// A bitmap of w x h whose pixel (x, y) has colour f(x, y) (COLORREF), in its own memory DC.
struct Pattern {
    // The pixels go through SetPixel, so tests built on a Pattern also rely on SetPixel being
    // right.
    template <class F> Pattern(int w, int h, F f) : canvas(w, h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                SetPixel(canvas.dc, x, y, f(x, y));
            }
        }
    }
    Canvas canvas;
};

// A COLORREF keeps red in the low byte, so kRed is 0x0000FF while Canvas::at answers 0xFF0000 for
// the same pixel. These constants compare directly with GetPixel, not with at().
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
const COLORREF kMagenta = RGB(255, 0, 255);

TEST(GdiObjects, SelectionAnswersWhatItReplacedAndGuardsSelectedObjects) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateCompatibleBitmap(dc, 8, 4), b = CreateCompatibleBitmap(dc, 2, 2);
    // The DC's initial bitmap is kept because selecting it again is what later frees b from this
    // DC.
    HGDIOBJ original = SelectObject(dc, a);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), b);
    // A bitmap lives in one DC at a time, and an object in use is not deleted.
    HDC other = CreateCompatibleDC(dc);
    // The refused selection must change nothing: b is still current in dc, as the answer two calls
    // further down shows.
    EXPECT_EQ(SelectObject(other, b), nullptr);
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(SelectObject(dc, original), b);
    // With b out of dc the same call now succeeds, and b stays selected in other until that DC is
    // deleted.
    EXPECT_NE(SelectObject(other, b), nullptr);

    BITMAP bm{};
    EXPECT_EQ(GetObjectW(a, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // 8 pixels of 4 bytes each, with no padding needed.
    EXPECT_EQ(bm.bmWidthBytes, 32);

    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), int(sizeof lf));
    // A negative height gives the character height instead of the cell height.
    EXPECT_LT(lf.lfHeight, 0);
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));

    // Setters answer the previous value, so these calls also pin down a new DC's defaults: white
    // background, opaque mode, black text.
    EXPECT_EQ(SetBkColor(dc, 0x123456), COLORREF(0xFFFFFF));
    EXPECT_EQ(GetBkColor(dc), COLORREF(0x123456));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextColor(dc, 0xFF), COLORREF(0));
    EXPECT_EQ(GetTextColor(dc), COLORREF(0xFF));
    // Deleting other releases b, which was still selected there; until then the DeleteObject(b)
    // below would be refused.
    DeleteDC(other);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID); // dead DC
}

TEST(GdiBlits, OneToOneCopiesExactlyAndClipsAtTheSourceEdge) {
    // Red encodes the column and green the row, so a copy shifted by one pixel shows up as a wrong
    // colour.
    Pattern src(4, 3, [](int x, int y) { return RGB(x * 10, y * 10, 7); });
    Canvas dst(10, 10, kBlue);
    // The source rectangle runs 2 columns past the bitmap: those destination pixels keep their colour.
    ASSERT_TRUE(BitBlt(dst.dc, 1, 2, 4, 3, src.canvas.dc, 2, 0, SRCCOPY));
    // Destination columns 1 and 2 take source columns 2 and 3, whose red values are 20 and 30.
    // Columns 3 and 4 would need source columns 4 and 5, which a 4-wide bitmap does not have.
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(dst.at(1, 2 + y), platform::screenPixel(RGB(20, y * 10, 7)));
        EXPECT_EQ(dst.at(2, 2 + y), platform::screenPixel(RGB(30, y * 10, 7)));
        EXPECT_EQ(dst.at(3, 2 + y), 0x0000FFu);
        EXPECT_EQ(dst.at(4, 2 + y), 0x0000FFu);
    }
    EXPECT_EQ(dst.at(0, 2), 0x0000FFu);
    // Everything GDI drew into the bitmap is opaque.
    EXPECT_EQ(dst.bits()[2 * 10 + 1] >> 24, 0xFFu);
    // Negative source and far-away destinations neither crash nor write.
    EXPECT_TRUE(BitBlt(dst.dc, -5, -5, 100, 100, src.canvas.dc, -50, -50, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.dc, 5000, 5000, 100, 100, src.canvas.dc, 0, 0, SRCCOPY));
    // In the first call pixel (9, 9) maps to source 9 + 5 - 50 = -36, outside the bitmap, and the
    // second call starts far beyond the canvas, so the blue must survive both.
    EXPECT_EQ(dst.at(9, 9), 0x0000FFu);
    // A stretch over a huge destination works on the clipped part only: the 4-pixel source spread over
    // 2^31 - 1 columns puts column 0 on the first half of them.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 0x7FFFFFFF, 1, src.canvas.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(dst.at(9, 0), platform::screenPixel(RGB(0, 0, 7)));
    // Left edge plus width is 0xFFFFFFEF, more than a signed 32-bit int holds, so the clipping
    // must work in a wider type. The PatBlt below does the same on both axes.
    EXPECT_TRUE(StretchBlt(dst.dc, 0x7FFFFFF0, 0, 0x7FFFFFFF, 1, src.canvas.dc, 0, 0, 4, 1, SRCCOPY));
    EXPECT_TRUE(PatBlt(dst.dc, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF, BLACKNESS));
}

TEST(GdiBlits, OverlappingCopyReadsTheOldPixels) {
    Pattern p(6, 1, [](int x, int) { return RGB(x, 0, 0); });
    // The reds 0 1 2 3 4 5 must become 0 0 1 2 3 4. A plain left-to-right copy in place would read
    // pixels it had just written and smear the 0 over the whole row.
    ASSERT_TRUE(BitBlt(p.canvas.dc, 1, 0, 5, 1, p.canvas.dc, 0, 0, SRCCOPY));
    for (int x = 1; x < 6; ++x) {
        EXPECT_EQ(p.canvas.at(x, 0), uint32_t(x - 1) << 16);
    }
}

TEST(GdiBlits, StretchIsNearestNeighbour) {
    Pattern src(2, 1, [](int x, int) { return x ? kGreen : kRed; });
    Canvas dst(5, 3, kBlue);
    // Destination column x reads source column x * 2 / 4, giving 0 0 1 1. A smoothing filter would
    // mix red and green around the middle, and the exact colours below would fail.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.canvas.dc, 0, 0, 2, 1, SRCCOPY));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.at(0, y), 0xFF0000u);
        EXPECT_EQ(dst.at(1, y), 0xFF0000u);
        EXPECT_EQ(dst.at(2, y), 0x00FF00u);
        EXPECT_EQ(dst.at(3, y), 0x00FF00u);
    }
    EXPECT_EQ(dst.at(4, 0), 0x0000FFu);
    EXPECT_EQ(dst.at(0, 2), 0x0000FFu);

    // A 10 x 1 strip over 10 x 300 fills a 300-pixel column of each colour.
    Pattern strip(10, 1, [](int x, int) { return RGB(x * 20, 0, 0); });
    Canvas tall(10, 300, 0);
    ASSERT_TRUE(StretchBlt(tall.dc, 0, 0, 10, 300, strip.canvas.dc, 0, 0, 10, 1, SRCCOPY));
    // The one source row has to serve all 300 destination rows, so the first, a middle and the
    // last are sampled.
    for (int y : {0, 150, 299}) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(tall.at(x, y), uint32_t(x * 20) << 16);
        }
    }
}

TEST(GdiBlits, TransparentImageSkipsTheKeyColourFromADcOrABitmap) {
    Pattern src(2, 2, [](int x, int y) { return (x + y) % 2 ? kMagenta : kGreen; });
    Canvas dst(4, 4, kBlue);
    ASSERT_TRUE(TransparentImage(dst.dc, 0, 0, 4, 4, src.canvas.dc, 0, 0, 2, 2, kMagenta));
    // Destination (x, y) reads source (x / 2, y / 2): (3, 1) comes from (1, 0), which is magenta,
    // and (3, 3) from (1, 1), which is green.
    EXPECT_EQ(dst.at(0, 0), 0x00FF00u);
    EXPECT_EQ(dst.at(1, 1), 0x00FF00u);
    EXPECT_EQ(dst.at(2, 0), 0x0000FFu); // magenta: left alone
    EXPECT_EQ(dst.at(3, 1), 0x0000FFu);
    EXPECT_EQ(dst.at(0, 3), 0x0000FFu);
    EXPECT_EQ(dst.at(3, 3), 0x00FF00u);
    // The same with the bitmap handle as the source, 1 : 1 at an offset.
    dst.clear(kBlue);
    // The bitmap is still selected into src.canvas.dc here, so a bitmap source must be accepted
    // while a DC holds it.
    ASSERT_TRUE(TransparentImage(dst.dc, 1, 1, 2, 2, src.canvas.bitmap, 0, 0, 2, 2, kMagenta));
    EXPECT_EQ(dst.at(1, 1), 0x00FF00u);
    EXPECT_EQ(dst.at(2, 1), 0x0000FFu);
    EXPECT_EQ(dst.at(2, 2), 0x00FF00u);
}

TEST(GdiBlits, ConstantAlphaBlendsOverAKnownBackground) {
    Pattern src(2, 2, [](int, int) { return RGB(200, 100, 0); });
    Canvas dst(4, 2, RGB(20, 40, 255));
    // The constant alpha is 150 of 255. The last field is 0, so the alpha bytes of the source
    // pixels play no part.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 150, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 2, src.canvas.dc, 0, 0, 2, 2, bf));
    // The background weighs 255 - 150 = 105, and 127 rounds to nearest. Red: (200 * 150 + 20 * 105
    // + 127) / 255 = 126; green comes to 75 and blue to 105, so want is 0x7E4B69.
    auto mix = [](int s, int d) { return uint32_t((s * 150 + d * 105 + 127) / 255); };
    const uint32_t want = (mix(200, 20) << 16) | (mix(100, 40) << 8) | mix(0, 255);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.at(x, 1), want);
    }
    // A source rectangle leaving the source bitmap, negative sizes and blend flags fail and draw nothing.
    Canvas fresh(4, 2, RGB(20, 40, 255));
    const uint32_t before = fresh.at(0, 0);
    // Columns 1 and 2 are asked of a 2-wide bitmap. BitBlt clips such a source, while AlphaBlend
    // must refuse the whole call.
    EXPECT_FALSE(AlphaBlend(fresh.dc, 0, 0, 4, 2, src.canvas.dc, 1, 0, 2, 2, bf));
    EXPECT_FALSE(AlphaBlend(fresh.dc, 0, 0, 4, 2, src.canvas.dc, -1, 0, 2, 2, bf));
    EXPECT_FALSE(AlphaBlend(fresh.dc, 0, 0, -4, 2, src.canvas.dc, 0, 0, 2, 2, bf));
    EXPECT_FALSE(AlphaBlend(fresh.dc, 0, 0, 4, 2, src.canvas.dc, 0, 0, 2, -2, bf));
    EXPECT_FALSE(
        AlphaBlend(fresh.dc, 0, 0, 4, 2, src.canvas.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 1, 150, 0}));
    EXPECT_EQ(fresh.inkBox(before).right, 0); // no pixel changed
}

TEST(GdiBlits, PerPixelAlphaTakesThePremultipliedSource) {
    // A DIB section with premultiplied B G R A: half-transparent red, transparent, opaque green.
    Canvas src(3, 1, 0);
    uint32_t* px = static_cast<uint32_t*>(src.bitsVoid);
    px[0] = 0x80800000; // red 128 of alpha 128
    px[1] = 0x00000000;
    px[2] = 0xFF00FF00;
    Canvas dst(3, 1, RGB(0, 0, 200));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, bf));
    // Premultiplied red is added as it stands: 128 + 0. Multiplying it by alpha once more would
    // give 64. Blue keeps 127 / 255 of the 200 below it, which is 100.
    EXPECT_EQ(dst.at(0, 0), (128u << 16) | uint32_t((200 * 127 + 127) / 255));
    EXPECT_EQ(dst.at(1, 0), 200u);
    EXPECT_EQ(dst.at(2, 0), 0x00FF00u);
}

TEST(GdiBitmaps, DibSectionsKeepTheLayoutTheCallerAskedFor) {
    // The masks matter for BI_BITFIELDS; the BI_RGB cases leave them zero and rely on the standard
    // layout, which at 16 bits is 5-5-5.
    struct Case {
        int bits;
        DWORD compression;
        DWORD masks[3];
        bool topDown;
    };
    const Case cases[] = {
        {32, BI_RGB, {}, false}, {24, BI_RGB, {}, true},
        {24, BI_RGB, {}, false}, {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, true},
        {16, BI_RGB, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // BITMAPINFO has room for a single colour entry, so this struct puts space for three masks
        // straight after the header, where BI_BITFIELDS expects them.
        struct {
            BITMAPINFOHEADER h;
            DWORD masks[3];
        } info{};
        info.h.biSize = sizeof info.h;
        info.h.biWidth = 3;
        // A negative height asks for top-down rows, a positive one for bottom-up.
        info.h.biHeight = c.topDown ? -2 : 2;
        info.h.biPlanes = 1;
        info.h.biBitCount = WORD(c.bits);
        info.h.biCompression = c.compression;
        memcpy(info.masks, c.masks, sizeof info.masks);
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
        ASSERT_NE(bm, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        SetPixel(dc, 2, 0, RGB(255, 0, 0)); // top row, last column
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectW(bm, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bits);
        // Rows are padded to 4 bytes: three pixels take 9 bytes and become 12 at 24 bits, 6 become
        // 8 at 16 bits, and 12 stay 12 at 32 bits.
        const int stride = ds.dsBm.bmWidthBytes;
        EXPECT_EQ(stride % 4, 0);
        // With two rows stored bottom-up the top row is the second in memory, one stride in.
        const uint8_t* top = static_cast<uint8_t*>(bits) + (c.topDown ? 0 : stride);
        // Column 2 starts at byte 8, 6 or 4 for 32, 24 or 16 bits. At 24 bits the order is B G R,
        // so byte 6 is blue and byte 8 is red.
        if (c.bits == 32) {
            uint32_t v;
            memcpy(&v, top + 8, 4);
            EXPECT_EQ(v & 0xFFFFFF, 0xFF0000u);
        } else if (c.bits == 24) {
            EXPECT_EQ(top[6], 0);
            EXPECT_EQ(top[8], 255);
        } else {
            uint16_t v;
            memcpy(&v, top + 4, 2);
            // Full red is bits 10 to 14 in the 5-5-5 layout and bits 11 to 15 with the 5-6-5
            // masks.
            EXPECT_EQ(v, c.compression == BI_RGB ? 0x7C00 : 0xF800);
        }
        // What the caller writes into the bits is what GDI reads.
        uint8_t* bottom = static_cast<uint8_t*>(bits) + (c.topDown ? stride : 0);
        if (c.bits == 24) {
            bottom[0] = 255, bottom[1] = 0, bottom[2] = 0;
        } else if (c.bits == 16) {
            // Blue is the low five bits in both 16-bit layouts, so one value serves both cases.
            uint16_t blue = 0x1F;
            memcpy(bottom, &blue, 2);
        } else {
            uint32_t blue = 0xFF;
            memcpy(bottom, &blue, 4);
        }
        // At 16 bits the five-bit maximum 31 has to widen to 255, not to 248.
        EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 0, 0));
        // The old bitmap goes back first, because a selected bitmap cannot be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    BITMAPINFO bad{};
    bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bad.bmiHeader.biWidth = 100000;
    bad.bmiHeader.biHeight = 100000;
    bad.bmiHeader.biPlanes = 1;
    bad.bmiHeader.biBitCount = 32;
    // The size would be 100000 * 100000 * 4 = 40,000,000,000 bytes, which overflows 32-bit
    // arithmetic. The pointer starts non-null so that the check below shows it was cleared.
    void* bits = &bad;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

// Fields not set stay zero, which means BI_RGB and a default palette size; a positive h makes the
// rows bottom-up.
BITMAPINFOHEADER dibHeader(int w, int h, int bits) {
    BITMAPINFOHEADER b{};
    b.biSize = sizeof b;
    b.biWidth = w;
    b.biHeight = h;
    b.biPlanes = 1;
    b.biBitCount = WORD(bits);
    return b;
}

// A packed DIB (what a BITMAP resource holds): 3 x 2, 24 bits, bottom-up.
std::vector<unsigned char> packedDib24() {
    BITMAPINFOHEADER h = dibHeader(3, 2, 24);
    // A row of 3 * 3 = 9 bytes is padded to 12, so the whole DIB is 40 + 24 = 64 bytes.
    std::vector<unsigned char> d(sizeof h + 2 * 12, 0);
    memcpy(d.data(), &h, sizeof h);
    unsigned char* bottom = d.data() + sizeof h;
    unsigned char* top = bottom + 12;
    top[2] = 255;            // (0, 0) red
    bottom[3 * 2 + 1] = 255; // (2, 1) green
    return d;
}

// 2 x 1, 8 bits with a two-colour palette.
std::vector<unsigned char> packedDib8() {
    BITMAPINFOHEADER h = dibHeader(2, 1, 8);
    // Left at zero, this would mean a full palette of 256 entries, and the pixels would be looked
    // for far past the end.
    h.biClrUsed = 2;
    // After the header come two 4-byte palette entries and one row of two index bytes padded to 4.
    std::vector<unsigned char> d(sizeof h + 8 + 4, 0);
    memcpy(d.data(), &h, sizeof h);
    unsigned char* pal = d.data() + sizeof h;
    pal[0] = 255;     // entry 0 blue
    pal[4 + 1] = 255; // entry 1 green
    d[sizeof h + 8 + 1] = 1;
    return d;
}

// The 24-bit bitmap above with a one-entry colour table before its bits, as a 16-bit or deeper DIB may
// carry one.
std::vector<unsigned char> packedDib24WithTable() {
    std::vector<unsigned char> d = packedDib24();
    reinterpret_cast<BITMAPINFOHEADER*>(d.data())->biClrUsed = 1;
    // The pixels move from offset 40 to 44. A reader that overlooks the table takes it for pixel
    // data and sees the image shifted by 4 bytes.
    d.insert(d.begin() + sizeof(BITMAPINFOHEADER), {9, 9, 9, 0});
    return d;
}

TEST(GdiBitmaps, LoadBitmapReadsPackedDibsAndRefusesWhatIsMissingOrBroken) {
    // Static because the static items below keep raw pointers into these vectors.
    static const std::vector<unsigned char> dib24 = packedDib24(), dib8 = packedDib8();
    // 50 bytes keep the 40-byte header and 10 of the 24 pixel bytes, so the header is readable but
    // the image is cut short.
    static const std::vector<unsigned char> broken(dib24.begin(), dib24.begin() + 50);
    static const std::vector<unsigned char> tabled = packedDib24WithTable();
    static const platform::ResourceItem items[] = {
        {nullptr, 2, nullptr, 101, dib24.data(), dib24.size()},
        {nullptr, 2, nullptr, 102, dib8.data(), dib8.size()},
        {nullptr, 2, nullptr, 103, broken.data(), broken.size()},
        {nullptr, 2, nullptr, 104, tabled.data(), tabled.size()},
    };
    // The 4 is the number of entries in items and has to change with them.
    static const platform::ResourceTable table{L"gdi-bitmaps", items, 4, nullptr, 0};
    platform::ResourceTableRegistrar reg(&table);
    HMODULE m = platform::resourceModule(L"gdi-bitmaps");

    HBITMAP bm = LoadBitmapW(m, MAKEINTRESOURCEW(101));
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    GetObjectW(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 2, 1), kGreen);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteObject(bm);

    // Two pixels of a loaded bitmap (CLR_INVALID when it does not load).
    auto twoPixels = [&](WORD id, POINT a, POINT b) {
        HBITMAP loaded = LoadBitmapW(m, MAKEINTRESOURCEW(id));
        HGDIOBJ previous = SelectObject(dc, loaded);
        std::pair<COLORREF, COLORREF> p{CLR_INVALID, CLR_INVALID};
        if (loaded) {
            p = {GetPixel(dc, a.x, a.y), GetPixel(dc, b.x, b.y)};
        }
        SelectObject(dc, previous);
        DeleteObject(loaded);
        return p;
    };
    EXPECT_EQ(twoPixels(104, {0, 0}, {2, 1}), std::make_pair(kRed, kGreen)); // its colour table skipped
    EXPECT_EQ(twoPixels(102, {0, 0}, {1, 0}), std::make_pair(kBlue, kGreen));

    // Stretched on loading, as a DIB section.
    HBITMAP big = (HBITMAP)LoadImageW(m, MAKEINTRESOURCEW(101), IMAGE_BITMAP, 6, 4, LR_CREATEDIBSECTION);
    ASSERT_NE(big, nullptr);
    GetObjectW(big, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 6);
    ASSERT_NE(info.bmBits, nullptr);
    // Index 1 is row 0, column 1, which doubling takes from source (0, 0), the red pixel. Finding
    // it there also shows 32-bit pixels with the top row first in memory.
    EXPECT_EQ(static_cast<uint32_t*>(info.bmBits)[1] & 0xFFFFFF, 0xFF0000u);
    DeleteObject(big);

    EXPECT_EQ(LoadBitmapW(m, MAKEINTRESOURCEW(103)), nullptr);
    EXPECT_EQ(LoadBitmapW(m, MAKEINTRESOURCEW(999)), nullptr);
    DeleteDC(dc);
}

TEST(GdiLines, LinesLeaveTheirEndPointAndRectanglesUsePenAndBrush) {
    Canvas c(10, 10, 0xFFFFFF);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 5, 1);
    EXPECT_EQ(c.at(1, 1), 0xFF0000u);
    EXPECT_EQ(c.at(4, 1), 0xFF0000u);
    EXPECT_EQ(c.at(5, 1), 0xFFFFFFu);
    POINT pts[3] = {{0, 9}, {3, 9}, {3, 6}};
    // The corner (3, 9) is left out by the first segment but drawn as the start of the second, so
    // only the final point (3, 6) stays white.
    Polyline(c.dc, pts, 3);
    EXPECT_EQ(c.at(0, 9), 0xFF0000u);
    EXPECT_EQ(c.at(3, 9), 0xFF0000u);
    EXPECT_EQ(c.at(3, 7), 0xFF0000u);
    EXPECT_EQ(c.at(3, 6), 0xFFFFFFu);

    c.clear(0xFFFFFF);
    HBRUSH brush = CreateSolidBrush(kGreen);
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    // Right and bottom are exclusive: the outline runs along columns 2 and 6 and rows 2 and 5, and
    // the brush fills what lies between.
    Rectangle(c.dc, 2, 2, 7, 6);
    EXPECT_EQ(c.at(2, 2), 0xFF0000u);
    EXPECT_EQ(c.at(6, 5), 0xFF0000u);
    EXPECT_EQ(c.at(3, 3), 0x00FF00u);
    EXPECT_EQ(c.at(7, 6), 0xFFFFFFu);
    SelectObject(c.dc, oldBrush);
    SelectObject(c.dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

class GdiOnScreen : public testui::UiTest {};

TEST_F(GdiOnScreen, WindowDrawingIsClippedToTheWindowAndKeepsTheScreenFormat) {
    testui::MessageSpy spy;
    HWND w = spy.create(WS_POPUP | WS_VISIBLE, 10, 10, 20, 20, nullptr, testui::paints(0x000000));
    // Messages are handled before the blit, so that the window's own black painting does not come
    // afterwards and cover it.
    testui::pump();
    Pattern src(40, 40, [](int, int) { return RGB(0, 128, 255); });
    HDC dc = GetDC(w);
    // The blit reaches 10 pixels past the window on the top and left, and the same on the bottom
    // and right. Clipped to the 20 x 20 client area, it may touch screen pixels 10 to 29 in both
    // directions.
    ASSERT_TRUE(BitBlt(dc, -10, -10, 40, 40, src.canvas.dc, 0, 0, SRCCOPY));
    ReleaseDC(w, dc);
    auto img = testui::screen();
    EXPECT_EQ(img.at(10, 10), 0x0080FFu); // no alpha byte on the screen
    EXPECT_EQ(img.at(29, 29), 0x0080FFu);
    EXPECT_EQ(img.at(9, 9), 0u);
    EXPECT_EQ(img.at(30, 30), 0u);
}

} // namespace

TEST(GdiBitmaps, AFullWidthChannelMaskReadsAndWritesItsTopByte) {
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } info{};
    info.h.biSize = sizeof info.h;
    info.h.biWidth = 1;
    info.h.biHeight = -1;
    info.h.biPlanes = 1;
    info.h.biBitCount = 32;
    info.h.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xFFFFFFFF; // red takes every bit, green and blue two of its bytes
    info.masks[1] = 0x0000FF00;
    info.masks[2] = 0x000000FF;
    void* bits = nullptr;
    HBITMAP bm =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const uint32_t value = 0xAB123456;
    memcpy(bits, &value, 4);
    // A channel answers the top eight bits of its mask. Red spans all 32 bits, so it reads 0xAB;
    // green and blue read their own bytes, 0x34 and 0x56.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0xAB, 0x34, 0x56));
    SetPixel(dc, 0, 0, RGB(0x5C, 0, 0));
    uint32_t written = 0;
    memcpy(&written, bits, 4);
    // The eight bits of red go to the top of its 32-bit mask and the bits below are zero, not a
    // repeat of 0x5C. Green and blue, both 0, add nothing to the bytes they share with red.
    EXPECT_EQ(written, 0x5C000000u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}
