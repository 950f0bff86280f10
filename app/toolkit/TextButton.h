// A button without a window of its own: its owner window paints it and forwards its stylus messages; a
// release inside after a press inside posts WM_COMMAND with the button's id to the owner.
#pragma once

#include <string>

#include "platform/win.h"

class TextButton {
public:
    // bitmapIds: left cap, middle, right cap of the normal look, then of the pressed look.
    void init(HWND owner, const wchar_t* caption, int x, int y, int width, int height, UINT commandId,
              const UINT bitmapIds[6]);
    void paint(HDC dc);
    LRESULT onPaint(HDC dc);
    LRESULT onLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT onLButtonUp(WPARAM wParam, LPARAM lParam);

    bool pressed = false;
    HWND owner = nullptr;
    UINT commandId = 0;
    RECT bounds{};
    std::wstring caption;
    UINT bitmapIds[6] = {};

private:
    void repaint();
};
