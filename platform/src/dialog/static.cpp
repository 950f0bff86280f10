// The STATIC control: a text painted in the colours its parent gives through WM_CTLCOLORSTATIC.
#include "internal.h"
#include "platform/dialog.h"

namespace platform::dialog {

namespace {

constexpr int kFontSlot = 0; // the window's extra bytes: the font set with WM_SETFONT

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        return;
    }
    HWND parent = GetParent(hwnd);
    HBRUSH brush =
        parent ? (HBRUSH)SendMessageW(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)hwnd) : nullptr;
    if (!brush) {
        SetTextColor(dc, GetSysColor(COLOR_STATICTEXT));
        SetBkColor(dc, GetSysColor(COLOR_STATIC));
        brush = GetSysColorBrush(COLOR_STATIC);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    UINT format = 0;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFT:
        format = DT_LEFT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        format = DT_LEFT | DT_SINGLELINE;
        break;
    default:
        EndPaint(hwnd, &ps);
        return; // the image and frame kinds draw no text
    }
    if (style & SS_NOPREFIX) {
        format |= DT_NOPREFIX;
    }
    if (style & SS_CENTERIMAGE) {
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    }
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(length) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), length + 1);
    HGDIOBJ font = (HGDIOBJ)GetWindowLongPtrW(hwnd, kFontSlot);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    DrawTextW(dc, text.c_str(), length, &client, format);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        SetWindowLongPtrW(hwnd, kFontSlot, (LONG_PTR)wParam);
        if (LOWORD(lParam)) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, kFontSlot);
    case WM_ERASEBKGND:
        return 1; // painting fills the background
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOTIFY) {
            SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                         (LPARAM)hwnd);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

void registerStaticClass() {
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, L"STATIC", &wc)) {
        return;
    }
    wc = WNDCLASSW{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = staticProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = L"STATIC";
    RegisterClassW(&wc);
}

} // namespace platform::dialog
