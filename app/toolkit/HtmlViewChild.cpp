/*
 * Creates an HTML control window and steers it by messages; create stores the handle that navigate
 * and stop send to, so it has to come first.
 */
#include "toolkit/HtmlViewChild.h"

#include "platform/classlib.h"
#include "platform/controls.h"

HWND HtmlViewChild::create(HWND parent, int x, int y, int width, int height, DWORD style) {
    m_hWnd = CreateWindowExW(0, WC_HTML, nullptr, style, x, y, width, height, parent, nullptr,
                             classlibResourceInstance(), nullptr);
    return m_hWnd;
}

void HtmlViewChild::navigate(const wchar_t* url) {
    SendMessageW(m_hWnd, DTM_NAVIGATE, 0, (LPARAM)url);
}

void HtmlViewChild::stop() {
    SendMessageW(m_hWnd, DTM_STOP, 0, 0);
}
