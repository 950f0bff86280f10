/*
 * Draws a three-part image button into its owner's window and follows one press from down to up.
 * The pressed flag links the two handlers and selects the look in paint, so each handler changes
 * it before it calls repaint. init has to run first, because painting, capture and the posted
 * command all use owner.
 */
#include "toolkit/TextButton.h"

#include "toolkit/GdiKit.h"

namespace {
POINT pointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}
} // namespace

void TextButton::init(HWND ownerWindow, const wchar_t* text, int x, int y, int width, int height, UINT id,
                      const UINT ids[6]) {
    owner = ownerWindow;
    caption = text ? text : L"";
    setRectXYWH(bounds, x, y, width, height);
    commandId = id;
    for (int i = 0; i < 6; ++i) {
        bitmapIds[i] = ids ? ids[i] : 0;
    }
}

void TextButton::paint(HDC dc) {
    const int w = bounds.right - bounds.left;
    const int h = bounds.bottom - bounds.top;
    OffscreenBuffer buffer;
    buffer.create(owner, w, h);
    // The pressed look is the second half of the array, entries 3 to 5.
    const UINT* ids = pressed ? bitmapIds + 3 : bitmapIds;
    {
        FontSelector font(buffer.dc());
        font.select(24, 700);
        SetTextColor(buffer.dc(), pressed ? 0xFFFFFF : 0x000000);
        RECT area{0, 0, w, h};
        drawThreePartImage(buffer.dc(), area, area, caption.c_str(), DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                           ids[0], ids[1], ids[2]);
        BitBlt(dc, bounds.left, bounds.top, w, h, buffer.dc(), 0, 0, SRCCOPY);
    }
}

LRESULT TextButton::onPaint(HDC dc) {
    paint(dc);
    return 0;
}

void TextButton::repaint() {
    HDC dc = GetDC(owner);
    paint(dc);
    ReleaseDC(owner, dc);
}

LRESULT TextButton::onLButtonDown(WPARAM, LPARAM lParam) {
    POINT p = pointOf(lParam);
    if (PtInRect(&bounds, p)) {
        pressed = true;
        repaint();
        // With the capture, a release outside the window still arrives and the button cannot stay
        // pressed.
        SetCapture(owner);
    }
    return 0;
}

LRESULT TextButton::onLButtonUp(WPARAM, LPARAM lParam) {
    // Ignores a release whose press began elsewhere.
    if (!pressed) {
        return 0;
    }
    ReleaseCapture();
    pressed = false;
    repaint();
    POINT p = pointOf(lParam);
    if (PtInRect(&bounds, p)) {
        PostMessageW(owner, WM_COMMAND, commandId, 0);
    }
    return 0;
}
