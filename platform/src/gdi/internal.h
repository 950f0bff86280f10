// GDI objects beyond the brush (bitmaps, fonts, pens), built on the window system's DC records and
// DrawScope (../win/dc.h). Everything here runs with the GDI lock held unless it says otherwise.
#pragma once

#include <memory>
#include <vector>

#include "../win/dc.h"
#include "fontengine/FontEngine.h"
#include "platform/gdi.h"

namespace platform::gdi {

using win::DcKind;
using win::DeviceContext;
using win::DrawScope;
using win::DrawTarget;
using win::GdiObject;
using win::Surface;

constexpr uint32_t kOpaque = 0xFF000000;
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(64) * 1024 * 1024;

// A bitmap: a compatible bitmap (32-bit pixels of our own) or a DIB section (the caller's bits). A DIB
// section whose layout is not 32-bit B G R A keeps a 32-bit shadow to draw on, refreshed from its bits
// before each drawing call and written back after it.
struct Bitmap : GdiObject {
    Bitmap() : GdiObject(Type::Bitmap) {}
    Surface* surface() override;
    void endAccess() override;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // compatible bitmaps and shadows, top row first
    Surface surf;
    HDC selectedInto = nullptr;

    // DIB sections only
    bool dib = false;
    bool direct = false; // the surface is the bits themselves
    int bitCount = 32;
    DWORD compression = BI_RGB;
    bool topDown = false;
    DWORD masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    int strideBytes = 0;
    std::unique_ptr<uint8_t[]> bits;
    BITMAPINFOHEADER header{};

    uint8_t* bitsRow(int y) {
        return bits.get() + size_t(topDown ? y : height - 1 - y) * size_t(strideBytes);
    }
    void importBits();
    void exportBits();
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(Type::Font) {}
    LOGFONTW logFont{};
    std::shared_ptr<const fontengine::Font> font; // null when no face file can be opened
};

struct Pen : GdiObject {
    Pen() : GdiObject(Type::Pen) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// The stock objects of this area (made on first use).
HGDIOBJ stockObject(int index);
HBITMAP defaultBitmap(); // the 1 x 1 bitmap a memory DC starts with

Bitmap* findBitmap(HGDIOBJ handle);
// A new compatible bitmap of w x h (opaque black), or null for a refused size.
HBITMAP newBitmap(int width, int height);
bool sizeAllowed(int64_t width, int64_t height);

// The DC's font and pen (the stock ones when none was selected).
FontObject* dcFont(DeviceContext* dc);
Pen* dcPen(DeviceContext* dc);

// COLORREF to the pixel drawn on a surface.
inline uint32_t pixelOf(COLORREF c, const Surface& s) {
    return (((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)) | s.opaque;
}

} // namespace platform::gdi
