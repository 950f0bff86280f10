// Device contexts and GDI objects: the one place that knows how a DC reaches its pixels.
//
// A DC is a record in a handle table (handles never reused). Drawing code (this area's fills, the GDI area's
// blits and text) goes through DrawScope, which resolves one or two DCs into DrawTargets: the pixels, where
// the DC's device origin lies on them, and the clip rectangles, all in surface pixels. While a DrawScope
// lives, the GDI lock is held (objects and DCs stay valid) and, when a target is the screen, the screen lock.
//
// Coordinates: logical (what the caller passes) + viewportOrg = device (client pixels for a window DC,
// screen pixels for the screen DC, bitmap pixels for a memory DC); device + DrawTarget::origin = surface.
//
// Extending (the GDI area): derive objects from GdiObject; a bitmap object answers surface(), and a memory
// DC (DcKind::Memory, made by createDC) draws on the surface of the object in `bitmap`. userClip is the
// DC's own clip region (SelectClipRgn, IntersectClipRect), in device coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi.h"
#include "platform/win.h"
#include "region.h"

namespace platform::win {

struct Surface {
    uint32_t* pixels = nullptr; // 0x00RRGGBB; row 0 is the top row
    int width = 0;
    int height = 0;
    int stride = 0; // pixels from one row to the next (negative for bottom-up DIB sections)
    uint32_t opaque =
        0; // OR-ed into every pixel drawn: 0xFF000000 for bitmaps (opaque alpha), 0 for the screen
};

struct GdiObject {
    enum class Type { Brush, Pen, Font, Bitmap, Region, Palette };
    explicit GdiObject(Type t) : type(t) {}
    virtual ~GdiObject() = default;
    // The pixels to draw on; a bitmap whose caller-visible bits are in another layout brings its drawing
    // surface up to date here, and endAccess writes what was drawn back into those bits.
    virtual Surface* surface() { return nullptr; }
    virtual void endAccess() {}
    Type type;
    bool stock = false;
};

struct Brush : GdiObject {
    Brush(COLORREF c, bool isHollow) : GdiObject(Type::Brush), color(c), hollow(isHollow) {}
    COLORREF color;
    bool hollow;
};

enum class DcKind { Window, Screen, Memory };

struct DeviceContext {
    DcKind kind = DcKind::Window;
    HWND hwnd = nullptr;
    bool paint = false; // made by BeginPaint: also clipped to the update region
    Region paintClip;   // screen coordinates
    bool hasUserClip = false;
    Region userClip; // device coordinates
    POINT viewportOrg{0, 0};
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
    UINT textAlign = 0;  // TA_*
    POINT penPos{0, 0};  // MoveToEx / LineTo, logical coordinates
    int stretchMode = 1; // kept for GetStretchBltMode; stretching is always nearest-neighbour
    // window DCs: the visible region, recomputed when the window layout changes
    uint64_t layoutSerial = 0;
    Region visible; // screen coordinates
    POINT origin{0, 0};
};

struct DrawTarget {
    DeviceContext* dc = nullptr;
    Surface surface;
    POINT origin{0, 0};     // device (0,0) on the surface
    std::vector<RECT> clip; // surface coordinates, disjoint
    bool onScreen = false;
    GdiObject* bitmap = nullptr; // memory DCs: the selected bitmap

    // Logical coordinates to surface coordinates.
    LONG sx(LONG x) const { return x + dc->viewportOrg.x + origin.x; }
    LONG sy(LONG y) const { return y + dc->viewportOrg.y + origin.y; }
    uint32_t* row(LONG y) { return surface.pixels + (ptrdiff_t)y * surface.stride; }
    bool inClip(LONG x, LONG y) const;
    // Fills a surface rectangle with a 0x00RRGGBB pixel inside the clip.
    void fill(const RECT& surfaceRect, uint32_t pixel);
};

class DrawScope {
public:
    explicit DrawScope(HDC a, HDC b = nullptr);
    ~DrawScope();
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    bool ok() const { return _ok; }
    DrawTarget& target(int i = 0) { return _targets[i]; }

private:
    std::unique_lock<std::recursive_mutex> _gdi;
    std::unique_lock<std::mutex> _screen;
    DrawTarget _targets[2];
    bool _ok = true;
};

std::recursive_mutex& gdiMutex();
// Handle tables (call with gdiMutex held).
HGDIOBJ addObject(std::unique_ptr<GdiObject> object);
GdiObject* findObject(HGDIOBJ handle);
Brush* findBrush(HBRUSH brush); // resolves (HBRUSH)(COLOR_x + 1) too
HGDIOBJ stockBrush(int index);  // WHITE_BRUSH .. NULL_BRUSH
HDC createDC(DcKind kind, HWND hwnd, const Region* paintClip);
DeviceContext* findDC(HDC dc);
bool deleteDCRecord(HDC dc);

// The screen (screen.cpp).
std::mutex& screenMutex();
Surface screenSurface(); // call with screenMutex held
void screenChanged();

} // namespace platform::win
