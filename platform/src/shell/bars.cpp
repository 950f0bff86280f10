// The shell's bars: the task bar and the input-panel button, the start of the shell, and full screen and
// dialog sizing, which move and hide the bars. The menu bars are in menubar.cpp.
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "bars.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resources.h"

namespace platform::shell {

Bars& bars() {
    static Bars* b = new Bars;
    return *b;
}

HFONT barFont(int height, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    lf.lfQuality = CLEARTYPE_QUALITY;
    return CreateFontIndirectW(&lf);
}

void drawText(HDC dc, const std::wstring& text, RECT r, UINT format, COLORREF color, int height, int weight) {
    HFONT font = barFont(height, weight);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
}

void fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

namespace {

std::wstring foregroundTitle() {
    wchar_t title[128] = L"";
    HWND fg = GetForegroundWindow();
    if (fg) {
        GetWindowTextW(GetAncestor(fg, GA_ROOTOWNER), title, 128);
    }
    return title;
}

LRESULT taskBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER: {
        // The title shown follows the foreground window.
        std::wstring title = foregroundTitle();
        std::lock_guard<std::mutex> g(bars().mu);
        if (title != bars().shownTitle) {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        fill(dc, r, RGB(16, 32, 64));
        std::wstring title = foregroundTitle();
        {
            std::lock_guard<std::mutex> g(bars().mu);
            bars().shownTitle = title;
        }
        RECT text{r.left + 14, r.top, r.right - 120, r.bottom};
        drawText(dc, title, text, DT_LEFT | DT_END_ELLIPSIS, RGB(255, 255, 255), 24, FW_BOLD);
        // Signal bars and a battery, as the handset's own task bar shows them.
        for (int i = 0; i < 4; ++i) {
            fill(dc, RECT{r.right - 108 + i * 9, r.bottom - 14 - i * 6, r.right - 102 + i * 9, r.bottom - 12},
                 RGB(255, 255, 255));
        }
        fill(dc, RECT{r.right - 56, 18, r.right - 18, 34}, RGB(255, 255, 255));
        fill(dc, RECT{r.right - 53, 21, r.right - 21, 31}, RGB(90, 200, 90));
        fill(dc, RECT{r.right - 18, 22, r.right - 14, 30}, RGB(255, 255, 255));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT sipButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONUP: {
        SIPINFO info{};
        info.cbSize = sizeof info;
        SipGetInfo(&info);
        SipShowIM((info.fdwFlags & SIPF_ON) ? SIPF_OFF : SIPF_ON);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        fill(dc, r, RGB(48, 48, 48));
        // A small keyboard: an outline with two rows of keys.
        int cx = (r.right - r.left) / 2, cy = (r.bottom - r.top) / 2;
        fill(dc, RECT{cx - 22, cy - 13, cx + 22, cy + 13}, RGB(220, 220, 220));
        fill(dc, RECT{cx - 20, cy - 11, cx + 20, cy + 11}, RGB(48, 48, 48));
        for (int row = 0; row < 2; ++row) {
            for (int k = 0; k < 5; ++k) {
                int x = cx - 17 + k * 7, y = cy - 8 + row * 7;
                fill(dc, RECT{x, y, x + 5, y + 5}, RGB(220, 220, 220));
            }
        }
        fill(dc, RECT{cx - 12, cy + 6, cx + 12, cy + 9}, RGB(220, 220, 220));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The rectangles of a menu bar's buttons, in its client coordinates.
} // namespace

void registerClass(const wchar_t* name, WNDPROC proc) {
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, name, &wc)) {
        return;
    }
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
}

void layoutBars() {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    std::vector<HWND> menus;
    HWND task, sip;
    {
        std::lock_guard<std::mutex> g(bars().mu);
        task = bars().taskBar;
        sip = bars().sipButton;
        for (auto& [hwnd, bar] : bars().menuBars) {
            menus.push_back(hwnd);
        }
    }
    SetWindowPos(task, nullptr, 0, 0, w, kBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(sip, nullptr, (w - kSipButtonWidth) / 2, h - kBarHeight, kSipButtonWidth, kBarHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND m : menus) {
        SetWindowPos(m, nullptr, 0, h - kBarHeight, w, kBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace platform::shell

using namespace platform::shell;

namespace platform {

void startShell() {
    registerClass(kTaskBarClass, taskBarProc);
    registerClass(kSipButtonClass, sipButtonProc);
    registerClass(kMenuBarClass, menuBarProc);
    setKeyFilter(softKeyFilter);
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HWND task, sip;
    {
        std::lock_guard<std::mutex> g(bars().mu);
        task = bars().taskBar;
        sip = bars().sipButton;
    }
    if (!IsWindow(task)) {
        resetSip(); // a new window system starts with the panel down
        task = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTaskBarClass, L"", WS_POPUP | WS_VISIBLE, 0,
                               0, w, kBarHeight, nullptr, nullptr, nullptr, nullptr);
        SetTimer(task, kTaskBarTimer, 1000, nullptr);
    }
    if (!IsWindow(sip)) {
        sip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kSipButtonClass, L"", WS_POPUP | WS_VISIBLE,
                              (w - kSipButtonWidth) / 2, h - kBarHeight, kSipButtonWidth, kBarHeight, nullptr,
                              nullptr, nullptr, nullptr);
    }
    std::lock_guard<std::mutex> g(bars().mu);
    bars().taskBar = task;
    bars().sipButton = sip;
}

RECT workArea() {
    return RECT{0, kBarHeight, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - kBarHeight};
}

} // namespace platform

BOOL SHFullScreen(HWND, DWORD state) {
    HWND task, sip;
    {
        std::lock_guard<std::mutex> g(bars().mu);
        task = bars().taskBar;
        sip = bars().sipButton;
    }
    if (state & SHFS_HIDETASKBAR) {
        ShowWindow(task, SW_HIDE);
    } else if (state & SHFS_SHOWTASKBAR) {
        ShowWindow(task, SW_SHOWNA);
    }
    if (state & SHFS_HIDESIPBUTTON) {
        ShowWindow(sip, SW_HIDE);
    } else if (state & SHFS_SHOWSIPBUTTON) {
        ShowWindow(sip, SW_SHOWNA);
    }
    return TRUE;
}

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) {
        return FALSE;
    }
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    RECT r;
    if (info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN) {
        r = RECT{0, kBarHeight, w, (info->dwFlags & SHIDIF_FULLSCREENNOMENUBAR) ? h : h - kBarHeight};
    } else if (info->dwFlags & SHIDIF_SIZEDLG) {
        SIPINFO sip{};
        sip.cbSize = sizeof sip;
        SipGetInfo(&sip);
        r = sip.rcVisibleDesktop;
    } else {
        return TRUE;
    }
    MoveWindow(info->hDlg, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return TRUE;
}

BOOL SHDoneButton(HWND hwnd, DWORD) {
    return IsWindow(hwnd);
}
