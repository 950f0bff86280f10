// The drawing kit every own window and control draws itself with: scoped holders for a bitmap resource
// in a memory DC, a font and a double buffer; rectangle fills and a one-pixel 3-D frame; the stretchable
// button images made of bitmap resources; and PNG resources drawn with their alpha. Bitmaps and PNGs are
// resources of the program's module (classlibResourceInstance()). UI thread only.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/win.h"

// Frees a memory DC and the bitmap drawn in it (either may be null), putting the DC's previous object back
// first; all three are null afterwards.
void releaseMemoryBitmap(HDC& dc, HBITMAP& bitmap, HGDIOBJ& previous);

// A bitmap resource selected into a memory DC compatible with a target DC.
class BitmapDC {
public:
    BitmapDC() = default;
    ~BitmapDC() { release(); }
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;

    // A missing resource leaves size 0; every draw then does nothing.
    void load(HDC target, UINT bitmapId);
    void draw(int x, int y);
    void drawPart(int x, int y, int width, int height, int srcX, int srcY);
    // A source width or height of 0 means the bitmap's own.
    void stretch(int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight);
    int width() const { return _info.bmWidth; }
    int height() const { return _info.bmHeight; }
    void release();

private:
    HBITMAP _bitmap = nullptr;
    HGDIOBJ _previous = nullptr;
    HDC _memory = nullptr;
    HDC _target = nullptr;
    BITMAP _info{};
};

// The stock font at a character height in pixels and a weight, as every text of the kit is drawn; face
// null keeps the stock face. The caller deletes it.
HFONT createKitFont(int height, int weight, const wchar_t* face = nullptr);

// A font created and selected into one DC; the DC draws text without background from then on.
class FontSelector {
public:
    explicit FontSelector(HDC dc);
    ~FontSelector() { release(); }
    FontSelector(const FontSelector&) = delete;
    FontSelector& operator=(const FontSelector&) = delete;

    // Character height in pixels; face null keeps the stock font's face.
    void select(int height, int weight, const wchar_t* face = nullptr);
    void release();

private:
    HFONT _font = nullptr;
    HGDIOBJ _previous = nullptr;
    HDC _dc;
};

// A double buffer: draw into dc(), then copy it out with one BitBlt.
class OffscreenBuffer {
public:
    OffscreenBuffer() = default;
    virtual ~OffscreenBuffer() { release(); }
    OffscreenBuffer(const OffscreenBuffer&) = delete;
    OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;

    int create(HWND window, int width, int height);
    void release();
    HDC dc() const { return _dc; }

private:
    HBITMAP _bitmap = nullptr;
    HGDIOBJ _previous = nullptr;
    HDC _dc = nullptr;
};

void fillRect(HDC dc, const RECT& rect, COLORREF color);
void fillRectXYWH(HDC dc, int x, int y, int width, int height, COLORREF color);
void setRectXYWH(RECT& rect, int x, int y, int width, int height);
void drawFrame3D(HDC dc, const RECT& rect, COLORREF topLeftColour, COLORREF bottomRightColour);

// Caps in their own size, the middle stretched between them at its own height; then the text, when
// given, with DrawText(format | DT_NOPREFIX) in textRect.
void drawThreePartImage(HDC dc, const RECT& area, const RECT& textRect, const wchar_t* text, UINT format,
                        UINT leftId, UINT middleId, UINT rightId);
// The same with all three parts stretched to the area's height.
void drawThreePartImageStretched(HDC dc, const RECT& area, const RECT& textRect, const wchar_t* text,
                                 UINT format, UINT leftId, UINT middleId, UINT rightId);
// One bitmap for all three parts: its left and right halves as caps, its middle column stretched.
void drawCappedImage(HDC dc, UINT bitmapId, const RECT& area);

void drawPngResource(HDC dc, UINT pngId);
// A right or bottom of 0 is completed from the image's size (the caller sees the completed rectangle).
void drawPngInRect(HDC dc, RECT& rect, UINT pngId);
