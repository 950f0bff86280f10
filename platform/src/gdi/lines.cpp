// Lines and rectangles with the DC's pen and brush.
#include <cstdlib>

#include "internal.h"

namespace platform::gdi {

namespace {

// Plots the pen's square at each point of the line from a to b (logical), b excluded.
void line(DrawTarget& t, const Pen& pen, POINT a, POINT b) {
    if (pen.style == PS_NULL) {
        return;
    }
    const uint32_t colour = pixelOf(pen.color, t.surface);
    const int half = (pen.width - 1) / 2;
    auto plot = [&](LONG x, LONG y) {
        RECT dot{t.sx(x - half), t.sy(y - half), t.sx(x - half + pen.width), t.sy(y - half + pen.width)};
        for (const RECT& c : t.clip) {
            RECT r = win::rectIntersect(dot, c);
            for (LONG py = r.top; py < r.bottom; ++py) {
                for (LONG px = r.left; px < r.right; ++px) {
                    t.row(py)[px] = colour;
                }
            }
        }
    };
    LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    LONG stepX = a.x < b.x ? 1 : -1, stepY = a.y < b.y ? 1 : -1;
    LONG err = dx + dy, x = a.x, y = a.y;
    while (x != b.x || y != b.y) {
        plot(x, y);
        LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepY;
        }
    }
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    std::lock_guard<std::recursive_mutex> g(platform::win::gdiMutex());
    DeviceContext* d = platform::win::findDC(dc);
    if (!d) {
        return FALSE;
    }
    if (previous) {
        *previous = d->penPos;
    }
    d->penPos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DrawScope scope(dc);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc) {
        return FALSE;
    }
    line(t, *dcPen(t.dc), t.dc->penPos, POINT{x, y});
    t.dc->penPos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!points || count < 2) {
        return FALSE;
    }
    DrawScope scope(dc);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc) {
        return FALSE;
    }
    for (int i = 1; i < count; ++i) {
        line(t, *dcPen(t.dc), points[i - 1], points[i]);
    }
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DrawScope scope(dc);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc || right <= left || bottom <= top) {
        return FALSE;
    }
    const Pen& pen = *dcPen(t.dc);
    const bool outline = pen.style != PS_NULL;
    // Without a pen the filled area is one pixel smaller, as the outline would have covered it.
    RECT inside =
        outline ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right - 1, bottom - 1};
    platform::win::Brush* brush = platform::win::findBrush((HBRUSH)t.dc->brush);
    if (brush && !brush->hollow) {
        t.fill(RECT{t.sx(inside.left), t.sy(inside.top), t.sx(inside.right), t.sy(inside.bottom)},
               pixelOf(brush->color, Surface{}));
    }
    if (outline) {
        POINT c[5] = {
            {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        for (int i = 1; i < 5; ++i) {
            line(t, pen, c[i - 1], c[i]);
        }
    }
    return TRUE;
}
