// A thin holder of a window of the HTML control ("DISPLAYCLASS"), for list rows that show web content.
// The program initialises the control (InitHTMLControl) before creating one.
#pragma once

#include "platform/win.h"

class HtmlViewChild {
public:
    HWND create(HWND parent, int x, int y, int width, int height, DWORD style);
    void navigate(const wchar_t* url);
    void stop();
    HWND handle() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};
