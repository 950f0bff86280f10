// A memory DC on a top-down 32-bit DIB section whose pixels the tests read directly; shared by the
// drawing tests of the platform and of the toolkit.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gdi.h"

namespace testsupport {

struct DibCanvas {
    DibCanvas(int w, int h, COLORREF fill = 0xFFFFFF) : width(w), height(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bitsVoid, nullptr, 0);
        old = SelectObject(dc, bitmap);
        clear(fill);
    }
    ~DibCanvas() {
        deselectFont();
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, width, height};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // 0x00RRGGBB
    uint32_t at(int x, int y) const { return bits()[y * width + x] & 0xFFFFFF; }
    const uint32_t* bits() const { return static_cast<const uint32_t*>(bitsVoid); }
    // The box of pixels within the rectangle that differ from the colour (0x00RRGGBB); empty when none do.
    RECT inkBox(uint32_t background, RECT within) const {
        RECT r{within.right, within.bottom, within.left, within.top};
        for (int y = within.top; y < within.bottom; ++y) {
            for (int x = within.left; x < within.right; ++x) {
                if (at(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
            }
        }
        if (r.right <= r.left) {
            r = RECT{0, 0, 0, 0};
        }
        return r;
    }
    RECT inkBox(uint32_t background) const { return inkBox(background, RECT{0, 0, width, height}); }
    // Selects a fresh font of the system face at the height, until deselectFont() or the canvas goes.
    HFONT select(int height, int weight = FW_NORMAL) {
        LOGFONTW lf{};
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
        lf.lfHeight = -height;
        lf.lfWeight = weight;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = CLEARTYPE_QUALITY;
        font = CreateFontIndirectW(&lf);
        oldFont = SelectObject(dc, font);
        return font;
    }
    void deselectFont() {
        if (font) {
            SelectObject(dc, oldFont);
            DeleteObject(font);
            font = nullptr;
        }
    }

    int width;
    int height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    void* bitsVoid = nullptr;
};

} // namespace testsupport
