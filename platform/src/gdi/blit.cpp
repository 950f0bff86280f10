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
    if (src.surface.pixels != dst.pixels) {
        return;
    }
    LONG x0 = std::max<LONG>(0, sx), y0 = std::max<LONG>(0, sy);
    LONG x1 = std::min<LONG>(src.surface.width, sx + sw), y1 = std::min<LONG>(src.surface.height, sy + sh);
    const int width = src.surface.width;
    src.copy.assign(size_t(width) * size_t(src.surface.height), 0);
    for (LONG y = y0; y < y1 && x0 < x1; ++y) {
        memcpy(src.copy.data() + size_t(y) * size_t(width) + x0,
               src.surface.pixels + ptrdiff_t(y) * src.surface.stride + x0, size_t(x1 - x0) * 4);
    }
    src.surface = Surface{src.copy.data(), width, src.surface.height, width, src.surface.opaque};
}

// Calls op(destination pixel, source pixel) for every destination pixel of (x, y, w, h) (logical) inside
// the clip whose nearest source pixel (of sx, sy, sw, sh, source logical) lies on the source surface.
template <class Op>
bool blit(DrawTarget& t, LONG x, LONG y, LONG w, LONG h, Source& src, LONG sx, LONG sy, LONG sw, LONG sh,
          Op op) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) {
        return false;
    }
    const int64_t dx = int64_t(x) + t.dc->viewportOrg.x + t.origin.x;
    const int64_t dy = int64_t(y) + t.dc->viewportOrg.y + t.origin.y;
    // Only the part inside the clip is worked on, so a huge or far-off rectangle costs nothing.
    RECT area{0, 0, 0, 0};
    for (const RECT& c : t.clip) {
        RECT r{LONG(std::max<int64_t>(dx, c.left)), LONG(std::max<int64_t>(dy, c.top)),
               LONG(std::min<int64_t>(dx + w, c.right)), LONG(std::min<int64_t>(dy + h, c.bottom))};
        if (r.left < r.right && r.top < r.bottom) {
            area = win::rectEmpty(area)
                       ? r
                       : RECT{std::min(area.left, r.left), std::min(area.top, r.top),
                              std::max(area.right, r.right), std::max(area.bottom, r.bottom)};
        }
    }
    if (win::rectEmpty(area)) {
        return true;
    }
    const int64_t srcX = int64_t(sx) + src.dx, srcY = int64_t(sy) + src.dy;
    // nearest source column and row of each destination column and row of the area (-1: off the source)
    auto nearest = [](int64_t first, int64_t i, int64_t from, int64_t to, int64_t limit) {
        int64_t v = first + ((2 * i + 1) * from) / (2 * to);
        return v >= 0 && v < limit ? LONG(v) : LONG(-1);
    };
    std::vector<LONG> cols(size_t(area.right - area.left)), rows(size_t(area.bottom - area.top));
    for (LONG px = area.left; px < area.right; ++px) {
        cols[size_t(px - area.left)] = nearest(srcX, px - dx, sw, w, src.surface.width);
    }
    for (LONG py = area.top; py < area.bottom; ++py) {
        rows[size_t(py - area.top)] = nearest(srcY, py - dy, sh, h, src.surface.height);
    }
    LONG x0 = src.surface.width, x1 = 0, y0 = src.surface.height, y1 = 0; // the source pixels read
    for (LONG c : cols) {
        if (c >= 0) {
            x0 = std::min(x0, c), x1 = std::max(x1, c + 1);
        }
    }
    for (LONG r : rows) {
        if (r >= 0) {
            y0 = std::min(y0, r), y1 = std::max(y1, r + 1);
        }
    }
    if (x0 >= x1 || y0 >= y1) {
        return true;
    }
    detach(src, t.surface, x0, y0, x1 - x0, y1 - y0);
    for (const RECT& c : t.clip) {
        RECT r = win::rectIntersect(area, c);
        for (LONG py = r.top; py < r.bottom; ++py) {
            LONG srow = rows[size_t(py - area.top)];
            if (srow < 0) {
                continue;
            }
            const uint32_t* s = src.surface.pixels + ptrdiff_t(srow) * src.surface.stride;
            uint32_t* d = t.row(py);
            for (LONG px = r.left; px < r.right; ++px) {
                LONG scol = cols[size_t(px - area.left)];
                if (scol >= 0) {
                    op(d[px], s[scol]);
                }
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
    if (!st.dc || !st.surface.pixels) {
        return false;
    }
    src.surface = st.surface;
    src.dx = st.origin.x + st.dc->viewportOrg.x;
    src.dy = st.origin.y + st.dc->viewportOrg.y;
    return true;
}

BOOL rasterOp(HDC dst, int x, int y, int w, int h, HDC srcDc, int sx, int sy, int sw, int sh, DWORD rop) {
    uint32_t (*f)(uint32_t, uint32_t, uint32_t) = nullptr;
    bool needsSource = false;
    if (!ropFunction(rop, f, needsSource)) {
        return FALSE;
    }
    DrawScope scope(dst, needsSource ? srcDc : nullptr);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc) {
        return FALSE;
    }
    const uint32_t opaque = t.surface.opaque, pattern = brushPixel(t);
    if (!needsSource) {
        if (w <= 0 || h <= 0) {
            return FALSE;
        }
        const int64_t ax = int64_t(x) + t.dc->viewportOrg.x + t.origin.x;
        const int64_t ay = int64_t(y) + t.dc->viewportOrg.y + t.origin.y;
        auto clamp = [](int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        RECT area{clamp(ax), clamp(ay), clamp(ax + w), clamp(ay + h)};
        for (const RECT& c : t.clip) {
            RECT r = win::rectIntersect(area, c);
            for (LONG py = r.top; py < r.bottom; ++py) {
                for (uint32_t *d = t.row(py) + r.left, *e = t.row(py) + r.right; d < e; ++d) {
                    *d = (f(0, *d, pattern) & 0xFFFFFF) | opaque;
                }
            }
        }
        return TRUE;
    }
    Source src;
    if (!sourceOf(scope.target(1), src)) {
        return FALSE;
    }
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
    if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) {
        return FALSE;
    }
    return rasterOp(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC srcDc, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0) {
        return FALSE;
    }
    DrawScope scope(dst, srcDc);
    DrawTarget& t = scope.target();
    Source src;
    if (!scope.ok() || !t.dc || !sourceOf(scope.target(1), src)) {
        return FALSE;
    }
    // As documented for AlphaBlend, a source rectangle that leaves the source bitmap fails the call.
    if (scope.target(1).dc->kind == platform::win::DcKind::Memory) {
        const int64_t left = int64_t(srcX) + src.dx, top = int64_t(srcY) + src.dy;
        if (left < 0 || top < 0 || left + srcWidth > src.surface.width ||
            top + srcHeight > src.surface.height) {
            return FALSE;
        }
    }
    const uint32_t a = blend.SourceConstantAlpha;
    // The screen has no alpha channel: its top byte stays 0.
    const uint32_t keep = t.surface.opaque ? 0xFFFFFFFF : 0x00FFFFFF;
    if (!(blend.AlphaFormat & AC_SRC_ALPHA)) {
        return blit(t, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight,
                    [&](uint32_t& d, uint32_t s) {
                        uint32_t out = 0;
                        for (int k = 0; k < 4; ++k) {
                            out |= ((channel(s, k) * a + channel(d, k) * (255 - a) + 127) / 255) << (8 * k);
                        }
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
        if (platform::win::findDC((HDC)src)) {
            srcDc = (HDC)src;
        }
    }
    DrawScope scope(dst, srcDc);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc) {
        return FALSE;
    }
    Source source;
    if (srcDc) {
        if (!sourceOf(scope.target(1), source)) {
            return FALSE;
        }
    } else {
        Bitmap* b = findBitmap(src);
        if (!b) {
            return FALSE;
        }
        source.surface = *b->surface();
    }
    const uint32_t key = pixelOf(transparent, Surface{}) & 0xFFFFFF, opaque = t.surface.opaque;
    return blit(t, x, y, width, height, source, srcX, srcY, srcWidth, srcHeight,
                [&](uint32_t& d, uint32_t s) {
                    if ((s & 0xFFFFFF) != key) {
                        d = (s & 0xFFFFFF) | opaque;
                    }
                });
}
