// Device contexts, brushes and the solid fills.
#include "dc.h"

#include <unordered_map>

#include "core.h"
#include "platform/display.h"

namespace platform::win {

namespace {

struct GdiTables {
    std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    std::unordered_map<uintptr_t, std::unique_ptr<DeviceContext>> dcs;
    uintptr_t next = 0x1000000; // steps of 4, never reused
    HGDIOBJ stock[6] = {};
    HGDIOBJ sysBrush[32] = {};
};

GdiTables& tables() {
    static GdiTables* t = new GdiTables;
    return *t;
}

const COLORREF kSysColors[32] = {
    0xC0C0C0, 0x000000, 0x800000, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, // 0-7
    0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, // 8-15
    0x808080, 0x808080, 0x000000, 0x808080, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000, // 16-23
    0xE1FFFF, 0xC0C0C0, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, // 24-31
};

} // namespace

HGDIOBJ stockBrush(int index) {
    static const COLORREF colors[6] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0};
    GdiTables& t = tables();
    if (!t.stock[index]) {
        auto b = std::make_unique<Brush>(colors[index], index == NULL_BRUSH);
        b->stock = true;
        t.stock[index] = addObject(std::move(b));
    }
    return t.stock[index];
}

std::recursive_mutex& gdiMutex() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

static uintptr_t nextGdiHandle() {
    uintptr_t h = tables().next;
    tables().next += 4;
    return h;
}

HGDIOBJ addObject(std::unique_ptr<GdiObject> object) {
    uintptr_t h = nextGdiHandle();
    tables().objects[h] = std::move(object);
    return (HGDIOBJ)h;
}

GdiObject* findObject(HGDIOBJ handle) {
    auto& objects = tables().objects;
    auto it = objects.find((uintptr_t)handle);
    return it == objects.end() ? nullptr : it->second.get();
}

Brush* findBrush(HBRUSH brush) {
    uintptr_t v = (uintptr_t)brush;
    if (v >= 1 && v <= 32) {
        brush = GetSysColorBrush((int)v - 1);
    }
    GdiObject* o = findObject(brush);
    return o && o->type == GdiObject::Type::Brush ? static_cast<Brush*>(o) : nullptr;
}

HDC createDC(DcKind kind, HWND hwnd, const Region* paintClip) {
    GdiTables& t = tables();
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = kind;
    dc->hwnd = hwnd;
    if (paintClip) {
        dc->paint = true;
        dc->paintClip = *paintClip;
    }
    dc->brush = stockBrush(WHITE_BRUSH);
    uintptr_t h = nextGdiHandle();
    t.dcs[h] = std::move(dc);
    return (HDC)h;
}

DeviceContext* findDC(HDC dc) {
    auto& dcs = tables().dcs;
    auto it = dcs.find((uintptr_t)dc);
    return it == dcs.end() ? nullptr : it->second.get();
}

bool deleteDCRecord(HDC dc) {
    return tables().dcs.erase((uintptr_t)dc) > 0;
}

bool DrawTarget::inClip(LONG x, LONG y) const {
    for (const RECT& r : clip) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return true;
        }
    }
    return false;
}

void DrawTarget::fill(const RECT& area, uint32_t pixel) {
    for (const RECT& c : clip) {
        RECT r = rectIntersect(area, c);
        if (rectEmpty(r)) {
            continue;
        }
        for (LONG y = r.top; y < r.bottom; ++y) {
            uint32_t* p = row(y);
            std::fill(p + r.left, p + r.right, pixel | surface.opaque);
        }
    }
}

DrawScope::DrawScope(HDC a, HDC b) : _gdi(gdiMutex()) {
    HDC dcs[2] = {a, b};
    bool needScreen = false;
    for (int i = 0; i < 2; ++i) {
        if (!dcs[i]) {
            continue;
        }
        DeviceContext* dc = findDC(dcs[i]);
        if (!dc) {
            _ok = false;
            continue;
        }
        DrawTarget& t = _targets[i];
        t.dc = dc;
        Region clip;
        if (dc->kind == DcKind::Memory) {
            GdiObject* bm = findObject(dc->bitmap);
            Surface* sf = bm ? bm->surface() : nullptr;
            if (sf) {
                t.surface = *sf;
                t.bitmap = bm;
            }
            clip = Region(RECT{0, 0, t.surface.width, t.surface.height});
        } else {
            needScreen = true;
            t.onScreen = true;
            RECT screen{0, 0, platform::screenWidth(), platform::screenHeight()};
            if (dc->kind == DcKind::Screen) {
                clip = Region(screen);
            } else {
                State& s = state();
                Lock lock(s.mu);
                Window* w = find(s, dc->hwnd);
                if (!w) {
                    dc->visible.clear();
                } else if (dc->layoutSerial != s.layoutSerial) {
                    dc->visible = visibleRegion(s, w, (w->style & WS_CLIPCHILDREN) != 0);
                    dc->origin = clientOrigin(w);
                    dc->layoutSerial = s.layoutSerial;
                }
                clip = dc->visible;
                t.origin = dc->origin;
                if (dc->paint) {
                    clip.intersect(dc->paintClip);
                }
                clip.intersect(screen);
            }
        }
        if (dc->hasUserClip) {
            Region user = dc->userClip;
            user.offset(t.origin.x, t.origin.y);
            clip.intersect(user);
        }
        t.clip = clip.rects();
    }
    if (needScreen) {
        _screen = std::unique_lock<std::mutex>(screenMutex());
        Surface sf = screenSurface();
        for (DrawTarget& t : _targets) {
            if (t.onScreen) {
                t.surface = sf;
            }
        }
    }
    for (DrawTarget& t : _targets) {
        if (!t.surface.pixels) {
            t.clip.clear();
        }
    }
}

DrawScope::~DrawScope() {
    if (_targets[0].bitmap) {
        _targets[0].bitmap->endAccess();
    }
    if (_screen.owns_lock()) {
        screenChanged();
        _screen.unlock();
    }
}

} // namespace platform::win

using namespace platform::win;

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= 32) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    GdiTables& t = tables();
    if (!t.sysBrush[index]) {
        auto b = std::make_unique<Brush>(kSysColors[index], false);
        b->stock = true;
        t.sysBrush[index] = addObject(std::move(b));
    }
    return (HBRUSH)t.sysBrush[index];
}

DWORD GetSysColor(int index) {
    return index >= 0 && index < 32 ? kSysColors[index] : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    return (HBRUSH)addObject(std::make_unique<Brush>(color & 0xFFFFFF, false));
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    GdiObject* o = findObject(object);
    if (!o) {
        return FALSE;
    }
    if (o->stock) {
        return TRUE;
    }
    // An object still selected into a DC stays: the DC would otherwise draw with a dead object.
    for (auto& [h, dc] : tables().dcs) {
        if (dc->brush == object || dc->pen == object || dc->font == object || dc->bitmap == object) {
            return FALSE;
        }
    }
    tables().objects.erase((uintptr_t)object);
    return TRUE;
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    DeviceContext* d = findDC(dc);
    if (!d || d->kind != DcKind::Memory) {
        return FALSE;
    }
    return deleteDCRecord(dc);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) {
        return 0;
    }
    DrawScope scope(dc);
    Brush* b = findBrush(brush);
    if (!scope.ok() || !b) {
        return 0;
    }
    if (b->hollow) {
        return 1;
    }
    DrawTarget& t = scope.target();
    RECT r{t.sx(rect->left), t.sy(rect->top), t.sx(rect->right), t.sy(rect->bottom)};
    t.fill(r, platform::screenPixel(b->color));
    return 1;
}

// Reads the pixel at (x, y), writing `color` first when it is given; CLR_INVALID outside the clip.
static COLORREF pixelAt(HDC dc, int x, int y, const COLORREF* color) {
    DrawScope scope(dc);
    if (!scope.ok()) {
        return CLR_INVALID;
    }
    DrawTarget& t = scope.target();
    LONG sx = t.sx(x), sy = t.sy(y);
    if (!t.inClip(sx, sy)) {
        return CLR_INVALID;
    }
    if (color) {
        t.row(sy)[sx] = platform::screenPixel(*color) | t.surface.opaque;
    }
    uint32_t p = t.row(sy)[sx];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    return pixelAt(dc, x, y, &color);
}
COLORREF GetPixel(HDC dc, int x, int y) {
    return pixelAt(dc, x, y, nullptr);
}

int GetClipBox(HDC dc, LPRECT rect) {
    DrawScope scope(dc);
    if (!scope.ok() || !rect) {
        return 0;
    }
    DrawTarget& t = scope.target();
    Region r;
    for (const RECT& c : t.clip) {
        r.add(c);
    }
    RECT b = r.bounds();
    LONG dx = t.origin.x + t.dc->viewportOrg.x, dy = t.origin.y + t.dc->viewportOrg.y;
    *rect = rectOffset(b, -dx, -dy);
    if (r.empty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int GetDeviceCaps(HDC dc, int index) {
    switch (index) {
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case HORZRES:
        return platform::screenWidth();
    case VERTRES:
        return platform::screenHeight();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 192;
    }
    (void)dc;
    return 0;
}

HWND WindowFromDC(HDC dc) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    DeviceContext* d = findDC(dc);
    return d ? d->hwnd : nullptr;
}
