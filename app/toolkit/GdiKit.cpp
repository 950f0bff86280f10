/*
 * Wraps GDI drawing in holders that select a bitmap or font into a DC, remember what it displaced
 * and put that back before deleting their own object. Bitmap drawing goes through load first,
 * which fills the memory DC and size that draw, drawPart and stretch copy from. The multi-part
 * images build on these holders, taking cap widths from the loaded bitmaps to place the middle,
 * while solid fills and frames go through fillRect and PNGs through ImageUtil.
 */
#include "toolkit/GdiKit.h"

#include <cwchar>

#include "platform/classlib.h"
#include "toolkit/tableview/ImageUtil.h"

// The target DC is only remembered, not owned, so it must outlive the draws that follow. Releasing
// first lets one holder load several bitmaps in turn.
void BitmapDC::load(HDC target, UINT bitmapId) {
    release();
    _target = target;
    _memory = CreateCompatibleDC(target);
    _bitmap = LoadBitmapW(classlibResourceInstance(), MAKEINTRESOURCEW(bitmapId));
    if (_bitmap) {
        GetObjectW(_bitmap, sizeof _info, &_info);
        _previous = SelectObject(_memory, _bitmap);
    }
}

void BitmapDC::draw(int x, int y) {
    if (_bitmap) {
        BitBlt(_target, x, y, _info.bmWidth, _info.bmHeight, _memory, 0, 0, SRCCOPY);
    }
}

void BitmapDC::drawPart(int x, int y, int width, int height, int srcX, int srcY) {
    if (_bitmap) {
        BitBlt(_target, x, y, width, height, _memory, srcX, srcY, SRCCOPY);
    }
}

void BitmapDC::stretch(int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight) {
    if (!_bitmap) {
        return;
    }
    StretchBlt(_target, x, y, width, height, _memory, srcX, srcY, srcWidth ? srcWidth : _info.bmWidth,
               srcHeight ? srcHeight : _info.bmHeight, SRCCOPY);
}

void releaseMemoryBitmap(HDC& dc, HBITMAP& bitmap, HGDIOBJ& previous) {
    if (dc) {
        // A bitmap still selected into a DC cannot be deleted, so the old object goes back before
        // the DC and the bitmap are freed.
        if (previous) {
            SelectObject(dc, previous);
        }
        DeleteDC(dc);
    }
    if (bitmap) {
        DeleteObject(bitmap);
    }
    // Cleared handles make a second release harmless, such as a destructor running after an
    // explicit one.
    bitmap = nullptr;
    previous = nullptr;
    dc = nullptr;
}

void BitmapDC::release() {
    releaseMemoryBitmap(_memory, _bitmap, _previous);
    // Zeroing the size makes width() and height() give 0 if the next load finds no bitmap.
    _info = BITMAP{};
}

FontSelector::FontSelector(HDC dc) : _dc(dc) {
    SetBkMode(dc, TRANSPARENT);
}

HFONT createKitFont(int height, int weight, const wchar_t* face) {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    // A negative height asks for character height instead of cell height: 20 becomes -20.
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    if (face) {
        // wcsncpy leaves the name unterminated when it fills the count, so the last element is set
        // by hand.
        std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return CreateFontIndirectW(&lf);
}

void FontSelector::select(int height, int weight, const wchar_t* face) {
    // The earlier font must leave the DC first; otherwise _previous would record that font instead
    // of the DC's own.
    release();
    _font = createKitFont(height, weight, face);
    _previous = SelectObject(_dc, _font);
}

void FontSelector::release() {
    if (_font) {
        SelectObject(_dc, _previous);
        DeleteObject(_font);
    }
    _font = nullptr;
    _previous = nullptr;
}

int OffscreenBuffer::create(HWND window, int width, int height) {
    release();
    HDC windowDC = GetDC(window);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with it would have no colours.
    _bitmap = CreateCompatibleBitmap(windowDC, width, height);
    ReleaseDC(window, windowDC);
    _dc = CreateCompatibleDC(nullptr);
    _previous = SelectObject(_dc, _bitmap);
    return 1;
}

void OffscreenBuffer::release() {
    releaseMemoryBitmap(_dc, _bitmap, _previous);
}

// Opaque text output with an empty string paints just the rectangle in the background colour, so
// no brush has to be made and freed.
void fillRect(HDC dc, const RECT& rect, COLORREF color) {
    COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void fillRectXYWH(HDC dc, int x, int y, int width, int height, COLORREF color) {
    RECT r{x, y, x + width, y + height};
    fillRect(dc, r, color);
}

void setRectXYWH(RECT& rect, int x, int y, int width, int height) {
    SetRect(&rect, x, y, x + width, y + height);
}

// The top and left lines stop one pixel short, leaving the top-right and bottom-left corners to
// the second colour. For a 10 by 6 frame at 0,0 the top line covers x 0 to 8 and the right line is
// x 9.
void drawFrame3D(HDC dc, const RECT& r, COLORREF topLeftColour, COLORREF bottomRightColour) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    fillRectXYWH(dc, r.left, r.top, w - 1, 1, topLeftColour);
    fillRectXYWH(dc, r.left, r.top, 1, h - 1, topLeftColour);
    fillRectXYWH(dc, r.right - 1, r.top, 1, h, bottomRightColour);
    fillRectXYWH(dc, r.left, r.bottom - 1, w, 1, bottomRightColour);
}

namespace {

// The caps are drawn first because their widths decide the middle: an area 100 wide with caps of 8
// leaves 84. A missing cap counts as width 0, so the middle reaches the edge. Each block frees its
// bitmap before the next is loaded.
void drawThreeParts(HDC dc, const RECT& area, const RECT& textRect, const wchar_t* text, UINT format,
                    UINT leftId, UINT middleId, UINT rightId, bool stretched) {
    const int areaHeight = area.bottom - area.top;
    int leftWidth = 0;
    int rightWidth = 0;
    {
        BitmapDC left;
        left.load(dc, leftId);
        leftWidth = left.width();
        if (stretched) {
            left.stretch(area.left, area.top, leftWidth, areaHeight, 0, 0, 0, 0);
        } else {
            left.draw(area.left, area.top);
        }
    }
    {
        BitmapDC right;
        right.load(dc, rightId);
        rightWidth = right.width();
        if (stretched) {
            right.stretch(area.right - rightWidth, area.top, rightWidth, areaHeight, 0, 0, 0, 0);
        } else {
            right.draw(area.right - rightWidth, area.top);
        }
    }
    {
        BitmapDC middle;
        middle.load(dc, middleId);
        const int width = area.right - area.left - rightWidth - leftWidth;
        middle.stretch(area.left + leftWidth, area.top, width, stretched ? areaHeight : middle.height(), 0, 0,
                       0, 0);
    }
    if (text) {
        RECT r = textRect;
        DrawTextW(dc, text, -1, &r, format | DT_NOPREFIX);
    }
}

} // namespace

void drawThreePartImage(HDC dc, const RECT& area, const RECT& textRect, const wchar_t* text, UINT format,
                        UINT leftId, UINT middleId, UINT rightId) {
    drawThreeParts(dc, area, textRect, text, format, leftId, middleId, rightId, false);
}

void drawThreePartImageStretched(HDC dc, const RECT& area, const RECT& textRect, const wchar_t* text,
                                 UINT format, UINT leftId, UINT middleId, UINT rightId) {
    drawThreeParts(dc, area, textRect, text, format, leftId, middleId, rightId, true);
}

void drawCappedImage(HDC dc, UINT bitmapId, const RECT& area) {
    BitmapDC image;
    image.load(dc, bitmapId);
    // For a width of 21, half is 10: the caps take columns 0 to 9 and 11 to 20, and column 10 is
    // stretched. In an area 100 wide it fills 80.
    const int half = image.width() / 2;
    const int h = image.height();
    image.drawPart(area.left, area.top, half, h, 0, 0);
    image.drawPart(area.right - half, area.top, half, h, image.width() - half, 0);
    image.stretch(area.left + half, area.top, area.right - 2 * half - area.left, h, half, 0, 1, h);
}

void drawPngResource(HDC dc, UINT pngId) {
    RECT r{0, 0, 0, 0};
    drawPngInRect(dc, r, pngId);
}

// The image is loaded and freed on each call. Only a right or bottom of exactly 0 is completed:
// left 30, right 0 and an image 48 wide give right 78.
void drawPngInRect(HDC dc, RECT& rect, UINT pngId) {
    ItemImageBMP* cell = ImageUtil::loadImageResource(classlibResourceInstance(), pngId, ImageUtil::kPng);
    if (!cell) {
        return;
    }
    if (rect.right == 0) {
        rect.right = rect.left + cell->width;
    }
    if (rect.bottom == 0) {
        rect.bottom = rect.top + cell->height;
    }
    ImageUtil::DrawPNG(dc, cell, rect);
    delete cell;
}
