#include "map/image/Dither.h"

#include <algorithm>
#include <vector>

#include "foundation/core/Log.h"
#include "foundation/engine/EngineGlobals.h"

const DisplayColourTables& displayColourTables() {
    static const DisplayColourTables tables = [] {
        DisplayColourTables t{};
        // The map view window's context has the display's format; without it every value shows as it is.
        HDC screen = mapViewWindowDC();
        HDC probe = screen ? CreateCompatibleDC(screen) : nullptr;
        HBITMAP pixel = screen ? CreateCompatibleBitmap(screen, 1, 1) : nullptr;
        HGDIOBJ old = probe && pixel ? SelectObject(probe, pixel) : nullptr;
        for (int v = 0; v < 256; ++v) {
            if (!old) {
                t.channel[0][v] = t.channel[1][v] = t.channel[2][v] = static_cast<uint8_t>(v);
                continue;
            }
            COLORREF r = SetPixel(probe, 0, 0, RGB(v, 0, 0));
            COLORREF g = SetPixel(probe, 0, 0, RGB(0, v, 0));
            COLORREF b = SetPixel(probe, 0, 0, RGB(0, 0, v));
            t.channel[2][v] = GetRValue(r);
            t.channel[1][v] = GetGValue(g);
            t.channel[0][v] = GetBValue(b);
        }
        if (old) {
            SelectObject(probe, old);
        }
        if (pixel) {
            DeleteObject(pixel);
        }
        if (probe) {
            DeleteDC(probe);
        }
        return t;
    }();
    return tables;
}

void ditherPixels(uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                  const DisplayColourTables& tables) {
    if (!bits || width <= 0 || height <= 0 || bytesPerPixel < 3 || stride < width * bytesPerPixel) {
        return;
    }
    // One error row per channel, with a guard pixel on each side; the row below is filled while this one
    // is read.
    const size_t rowLength = static_cast<size_t>(width) + 2;
    std::vector<int16_t> current(rowLength * 3, 0), next(rowLength * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
        bool leftToRight = (y % 2) == 0;
        uint8_t* row = bits + static_cast<size_t>(y) * stride;
        std::fill(next.begin(), next.end(), 0);
        for (int c = 0; c < 3; ++c) {
            int16_t* here = &current[rowLength * c];
            int16_t* below = &next[rowLength * c];
            int carried = 0;
            for (int32_t i = 0; i < width; ++i) {
                int32_t x = leftToRight ? i : width - 1 - i;
                int step = leftToRight ? 1 : -1;
                size_t slot = static_cast<size_t>(x) + 1;
                uint8_t* p = row + static_cast<size_t>(x) * bytesPerPixel + c;
                int e = (here[slot] + carried + 8) >> 4;
                int v = std::clamp(*p + e, 0, 255);
                uint8_t shown = tables.channel[c][v];
                *p = shown;
                int q = v - shown;
                carried = 7 * q;
                below[slot - step] = static_cast<int16_t>(below[slot - step] + 3 * q);
                below[slot] = static_cast<int16_t>(below[slot] + 5 * q);
                below[slot + step] = static_cast<int16_t>(below[slot + step] + q);
            }
        }
        current.swap(next);
    }
}

void ditherToDisplay(HBITMAP dibSection) {
    DIBSECTION ds{};
    if (!dibSection || GetObjectW(dibSection, sizeof ds, &ds) != static_cast<int>(sizeof ds) ||
        !ds.dsBm.bmBits) {
        logError(L"ditherToDisplay: not a DIB section");
        return;
    }
    int32_t bpp = ds.dsBm.bmBitsPixel;
    if (bpp != 24 && bpp != 32) {
        return;
    }
    int32_t stride = ((bpp * ds.dsBm.bmWidth + 7) / 8 + 3) & ~3;
    ditherPixels(static_cast<uint8_t*>(ds.dsBm.bmBits), ds.dsBm.bmWidth, std::abs(ds.dsBm.bmHeight), bpp / 8,
                 stride, displayColourTables());
}
