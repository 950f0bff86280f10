// Raster operations: BitBlt, StretchBlt, PatBlt, AlphaBlend, TransparentImage.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace platform::gdi {

namespace {

// Where the source pixels come from: a surface and the surface position of the source's logical (0, 0).
struct Source {
    Surface surface;
    LONG dx = 0, dy = 0;
    std::vector<uint32_t> copy; // the source rectangle when it shares pixels with the destination
};

// Copies the source pixels a blit reads when source and destination are one surface, so that an
// overlapping copy reads the pixels as they were before it started.
void detach(Source& src, const Surface& dst, LONG sx, LONG sy, LONG sw, LONG sh) {
    if (src.surface.pixels != dst.pixels)
        return;
    LONG x0 = std::max<LONG>(0, sx), y0 = std::max<LONG>(0, sy);
    LONG x1 = std::min<LONG>(src.surface.width, sx + sw), y1 = std::min<LONG>(src.surface.height, sy + sh);
    const int width = src.surface.width;
    src.copy.assign(size_t(width) * size_t(src.surface.height), 0);
    for (LONG y = y0; y < y1 && x0 < x1; ++y)
        memcpy(src.copy.data() + size_t(y) * size_t(width) + x0,
               src.surface.pixels + ptrdiff_t(y) * src.surface.stride + x0, size_t(x1 - x0) * 4);
    src.surface = Surface{src.copy.data(), width, src.surface.height, width, src.surface.opaque};
}

// Calls op(destination pixel, source pixel) for every destination pixel of (x, y, w, h) (logical) inside
// the clip whose nearest source pixel (of sx, sy, sw, sh, source logical) lies on the source surface.
template <class Op>
bool blit(DrawTarget& t, LONG x, LONG y, LONG w, LONG h, Source& src, LONG sx, LONG sy, LONG sw, LONG sh,
          Op op) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return false;
    sx += src.dx;
    sy += src.dy;
    detach(src, t.surface, sx, sy, sw, sh);
    LONG dx = t.sx(x), dy = t.sy(y);
    // nearest source column and row of each destination column and row (-1: off the source)
    std::vector<LONG> cols(static_cast<size_t>(w)), rows(static_cast<size_t>(h));
    for (LONG i = 0; i < w; ++i) {
        LONG c = sx + LONG((int64_t(2 * i + 1) * sw) / (2 * int64_t(w)));
        cols[size_t(i)] = c >= 0 && c < src.surface.width ? c : -1;
    }
    for (LONG j = 0; j < h; ++j) {
        LONG r = sy + LONG((int64_t(2 * j + 1) * sh) / (2 * int64_t(h)));
        rows[size_t(j)] = r >= 0 && r < src.surface.height ? r : -1;
    }
    RECT area{dx, dy, dx + w, dy + h};
    for (const RECT& c : t.clip) {
        RECT r = win::rectIntersect(area, c);
        for (LONG py = r.top; py < r.bottom; ++py) {
            LONG srow = rows[size_t(py - dy)];
            if (srow < 0)
                continue;
            const uint32_t* s = src.surface.pixels + ptrdiff_t(srow) * src.surface.stride;
            uint32_t* d = t.row(py);
            for (LONG px = r.left; px < r.right; ++px) {
                LONG scol = cols[size_t(px - dx)];
                if (scol >= 0)
                    op(d[px], s[scol]);
            }
        }
    }
    return true;
}

// The raster operations on source and destination colours (the pattern is the DC's brush colour).
bool ropFunction(DWORD rop, uint32_t (*&f)(uint32_t, uint32_t, uint32_t), bool& needsSource) {
    needsSource = true;
    switch (rop) {
    case SRCCOPY:
        f = [](uint32_t s, uint32_t, uint32_t) { return s; };
        return true;
    case SRCPAINT:
        f = [](uint32_t s, uint32_t d, uint32_t) { return s | d; };
        return true;
    case SRCAND:
        f = [](uint32_t s, uint32_t d, uint32_t) { return s & d; };
        return true;
    case SRCINVERT:
        f = [](uint32_t s, uint32_t d, uint32_t) { return s ^ d; };
        return true;
    case NOTSRCCOPY:
        f = [](uint32_t s, uint32_t, uint32_t) { return ~s; };
        return true;
    }
    needsSource = false;
    switch (rop) {
    case DSTINVERT:
        f = [](uint32_t, uint32_t d, uint32_t) { return ~d; };
        return true;
    case PATCOPY:
        f = [](uint32_t, uint32_t, uint32_t p) { return p; };
        return true;
    case BLACKNESS:
        f = [](uint32_t, uint32_t, uint32_t) { return 0u; };
        return true;
    case WHITENESS:
        f = [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; };
        return true;
    }
    return false;
}

uint32_t brushPixel(DrawTarget& t) {
    win::Brush* b = win::findBrush((HBRUSH)t.dc->brush);
    return b && !b->hollow ? pixelOf(b->color, t.surface) : pixelOf(0xFFFFFF, t.surface);
}

bool sourceOf(DrawTarget& st, Source& src) {
    if (!st.dc || !st.surface.pixels)
        return false;
    src.surface = st.surface;
    src.dx = st.origin.x + st.dc->viewportOrg.x;
    src.dy = st.origin.y + st.dc->viewportOrg.y;
    return true;
}

BOOL rasterOp(HDC dst, int x, int y, int w, int h, HDC srcDc, int sx, int sy, int sw, int sh, DWORD rop) {
    uint32_t (*f)(uint32_t, uint32_t, uint32_t) = nullptr;
    bool needsSource = false;
    if (!ropFunction(rop, f, needsSource))
        return FALSE;
    DrawScope scope(dst, needsSource ? srcDc : nullptr);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc)
        return FALSE;
    const uint32_t opaque = t.surface.opaque, pattern = brushPixel(t);
    if (!needsSource) {
        if (w <= 0 || h <= 0)
            return FALSE;
        RECT area{t.sx(x), t.sy(y), t.sx(x + w), t.sy(y + h)};
        for (const RECT& c : t.clip) {
            RECT r = win::rectIntersect(area, c);
            for (LONG py = r.top; py < r.bottom; ++py)
                for (uint32_t *d = t.row(py) + r.left, *e = t.row(py) + r.right; d < e; ++d)
                    *d = (f(0, *d, pattern) & 0xFFFFFF) | opaque;
        }
        return TRUE;
    }
    Source src;
    if (!sourceOf(scope.target(1), src))
        return FALSE;
    return blit(t, x, y, w, h, src, sx, sy, sw, sh,
                [&](uint32_t& d, uint32_t s) { d = (f(s, d, pattern) & 0xFFFFFF) | opaque; });
}

uint8_t channel(uint32_t p, int k) {
    return uint8_t(p >> (8 * k));
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return rasterOp(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
    return rasterOp(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT)
        return FALSE;
    return rasterOp(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC srcDc, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
    if (blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    DrawScope scope(dst, srcDc);
    DrawTarget& t = scope.target();
    Source src;
    if (!scope.ok() || !t.dc || !sourceOf(scope.target(1), src))
        return FALSE;
    const uint32_t a = blend.SourceConstantAlpha;
    // The screen has no alpha channel: its top byte stays 0.
    const uint32_t keep = t.surface.opaque ? 0xFFFFFFFF : 0x00FFFFFF;
    if (!(blend.AlphaFormat & AC_SRC_ALPHA)) {
        return blit(t, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight,
                    [&](uint32_t& d, uint32_t s) {
                        uint32_t out = 0;
                        for (int k = 0; k < 4; ++k)
                            out |= ((channel(s, k) * a + channel(d, k) * (255 - a) + 127) / 255) << (8 * k);
                        d = out & keep;
                    });
    }
    // Premultiplied source: the source scaled by the constant alpha, over the destination.
    return blit(t, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, [&](uint32_t& d, uint32_t s) {
        uint32_t sa = (channel(s, 3) * a + 127) / 255;
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) {
            uint32_t sc = a == 255 ? channel(s, k) : (channel(s, k) * a + 127) / 255;
            uint32_t v = sc + (channel(d, k) * (255 - sa) + 127) / 255;
            out |= std::min<uint32_t>(v, 255) << (8 * k);
        }
        d = out & keep;
    });
}

BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int srcX, int srcY,
                      int srcWidth, int srcHeight, COLORREF transparent) {
    // The source may be a DC or a bitmap.
    HDC srcDc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(platform::win::gdiMutex());
        if (platform::win::findDC((HDC)src))
            srcDc = (HDC)src;
    }
    DrawScope scope(dst, srcDc);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc)
        return FALSE;
    Source source;
    if (srcDc) {
        if (!sourceOf(scope.target(1), source))
            return FALSE;
    } else {
        Bitmap* b = findBitmap(src);
        if (!b)
            return FALSE;
        source.surface = *b->surface();
    }
    const uint32_t key = pixelOf(transparent, Surface{}) & 0xFFFFFF, opaque = t.surface.opaque;
    return blit(t, x, y, width, height, source, srcX, srcY, srcWidth, srcHeight,
                [&](uint32_t& d, uint32_t s) {
                    if ((s & 0xFFFFFF) != key)
                        d = (s & 0xFFFFFF) | opaque;
                });
}
