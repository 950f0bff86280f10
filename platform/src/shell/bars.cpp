// The shell's bars: the task bar, the input-panel button and the menu bars with their soft keys, and
// full screen and dialog sizing, which move and hide them.
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resources.h"

namespace platform::shell {

namespace {

constexpr wchar_t kTaskBarClass[] = L"HHTaskBar";
constexpr wchar_t kSipButtonClass[] = L"MS_SIPBUTTON";
constexpr wchar_t kMenuBarClass[] = L"menu_worker";
constexpr UINT_PTR kTaskBarTimer = 1;

struct Button {
    int command = 0;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_AUTOSIZE;
    std::wstring text;
    DWORD_PTR lParam = 0;
};

struct MenuBar {
    HWND parent = nullptr;
    bool sipButton = true; // room is left in the middle for the input-panel button
    std::vector<Button> buttons;
    DWORD overrides[2] = {0, 0};
    int pressed = -1;
};

struct Bars {
    std::mutex mu;
    HWND taskBar = nullptr;
    HWND sipButton = nullptr;
    std::map<HWND, MenuBar> menuBars;
    std::wstring shownTitle;
};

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
std::vector<RECT> buttonRects(const MenuBar& bar, int width) {
    std::vector<RECT> out;
    int n = (int)bar.buttons.size();
    if (n == 0) {
        return out;
    }
    int gap = bar.sipButton ? kSipButtonWidth : 0;
    int each = (width - gap) / n;
    for (int i = 0; i < n; ++i) {
        int left = i * each + (i >= (n + 1) / 2 ? gap : 0);
        out.push_back(RECT{left, 0, left + each, kBarHeight});
    }
    return out;
}

int buttonIndex(const MenuBar& bar, int command) {
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        if (bar.buttons[i].command == command) {
            return (int)i;
        }
    }
    return -1;
}

LRESULT buttonInfo(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* info = reinterpret_cast<LPTBBUTTONINFOW>(lp);
    std::lock_guard<std::mutex> g(bars().mu);
    auto it = bars().menuBars.find(hwnd);
    if (it == bars().menuBars.end() || !info) {
        return msg == TB_GETBUTTONINFOW ? -1 : FALSE;
    }
    int i = buttonIndex(it->second, (int)wp);
    if (i < 0) {
        return msg == TB_GETBUTTONINFOW ? -1 : FALSE;
    }
    Button& b = it->second.buttons[(size_t)i];
    if (msg == TB_GETBUTTONINFOW) {
        if (info->dwMask & TBIF_COMMAND) {
            info->idCommand = b.command;
        }
        if (info->dwMask & TBIF_STATE) {
            info->fsState = b.state;
        }
        if (info->dwMask & TBIF_STYLE) {
            info->fsStyle = b.style;
        }
        if (info->dwMask & TBIF_LPARAM) {
            info->lParam = b.lParam;
        }
        if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
            std::wcsncpy(info->pszText, b.text.c_str(), (size_t)info->cchText - 1);
            info->pszText[info->cchText - 1] = 0;
        }
        return i;
    }
    if (info->dwMask & TBIF_COMMAND) {
        b.command = info->idCommand;
    }
    if (info->dwMask & TBIF_STATE) {
        b.state = info->fsState;
    }
    if (info->dwMask & TBIF_STYLE) {
        b.style = info->fsStyle;
    }
    if (info->dwMask & TBIF_LPARAM) {
        b.lParam = info->lParam;
    }
    if (info->dwMask & TBIF_TEXT) {
        b.text = info->pszText ? info->pszText : L"";
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
}

void paintMenuBar(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    fill(dc, r, RGB(32, 32, 32));
    fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, RGB(96, 96, 96));
    MenuBar copy;
    {
        std::lock_guard<std::mutex> g(bars().mu);
        auto it = bars().menuBars.find(hwnd);
        if (it != bars().menuBars.end()) {
            copy = it->second;
        }
    }
    std::vector<RECT> rects = buttonRects(copy, r.right - r.left);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Button& b = copy.buttons[i];
        bool enabled = (b.state & TBSTATE_ENABLED) != 0;
        if (enabled && copy.pressed == (int)i) {
            fill(dc, rects[i], RGB(64, 96, 160));
        }
        drawText(dc, b.text, rects[i], DT_CENTER, enabled ? RGB(255, 255, 255) : RGB(110, 110, 110), 26,
                 FW_BOLD);
    }
    EndPaint(hwnd, &ps);
}

int hitButton(HWND hwnd, LPARAM lp) {
    RECT r;
    GetClientRect(hwnd, &r);
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    std::lock_guard<std::mutex> g(bars().mu);
    auto it = bars().menuBars.find(hwnd);
    if (it == bars().menuBars.end()) {
        return -1;
    }
    std::vector<RECT> rects = buttonRects(it->second, r.right - r.left);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (PtInRect(&rects[i], p)) {
            return (int)i;
        }
    }
    return -1;
}

LRESULT menuBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW:
        return buttonInfo(hwnd, msg, wp, lp);
    case SHCMBM_OVERRIDEKEY: {
        std::lock_guard<std::mutex> g(bars().mu);
        auto it = bars().menuBars.find(hwnd);
        if (it == bars().menuBars.end() || (wp != VK_TSOFT1 && wp != VK_TSOFT2)) {
            return FALSE;
        }
        DWORD& o = it->second.overrides[wp == VK_TSOFT1 ? 0 : 1];
        DWORD mask = LOWORD(lp), flags = HIWORD(lp);
        o = (o & ~mask) | (flags & mask);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        int i = hitButton(hwnd, lp);
        {
            std::lock_guard<std::mutex> g(bars().mu);
            bars().menuBars[hwnd].pressed = i;
        }
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_LBUTTONUP: {
        ReleaseCapture();
        int i = hitButton(hwnd, lp);
        HWND parent = nullptr;
        int command = 0;
        {
            std::lock_guard<std::mutex> g(bars().mu);
            MenuBar& bar = bars().menuBars[hwnd];
            if (i >= 0 && i == bar.pressed && (bar.buttons[(size_t)i].state & TBSTATE_ENABLED)) {
                parent = bar.parent;
                command = bar.buttons[(size_t)i].command;
            }
            bar.pressed = -1;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        if (parent) {
            PostMessageW(parent, WM_COMMAND, MAKEWPARAM(command, 0), (LPARAM)hwnd);
        }
        return 0;
    }
    case WM_PAINT:
        paintMenuBar(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCDESTROY: {
        std::lock_guard<std::mutex> g(bars().mu);
        bars().menuBars.erase(hwnd);
        break;
    }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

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

// Reads an RCDATA menu-bar template into buttons; false when it is missing or cut short.
bool readTemplate(HINSTANCE instance, UINT id, std::vector<Button>& out) {
    HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    HGLOBAL mem = res ? LoadResource(instance, res) : nullptr;
    if (!mem) {
        return false;
    }
    size_t words = SizeofResource(instance, res) / 2;
    const WORD* w = static_cast<const WORD*>(LockResource(mem));
    if (words < 2 || words < 2 + size_t(w[1]) * 6) {
        return false;
    }
    for (WORD i = 0; i < w[1]; ++i) {
        const WORD* b = w + 2 + i * 6;
        Button button;
        button.command = b[1];
        button.state = (BYTE)b[2];
        button.style = (BYTE)b[3];
        const wchar_t* text = nullptr;
        int n = LoadStringW(instance, b[4], (LPWSTR)&text, 0);
        button.text = text && n > 0 ? std::wstring(text, (size_t)n) : L"";
        out.push_back(button);
    }
    return true;
}

} // namespace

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
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HWND task, sip;
    {
        std::lock_guard<std::mutex> g(bars().mu);
        task = bars().taskBar;
        sip = bars().sipButton;
    }
    if (!IsWindow(task)) {
        resetSip(); // a new window system starts with the panel down
        task = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTaskBarClass, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                               w, kBarHeight, nullptr, nullptr, nullptr, nullptr);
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

DWORD menuBarKeyOverride(HWND menuBar, UINT key) {
    std::lock_guard<std::mutex> g(bars().mu);
    auto it = bars().menuBars.find(menuBar);
    if (it == bars().menuBars.end() || (key != VK_TSOFT1 && key != VK_TSOFT2)) {
        return 0;
    }
    return it->second.overrides[key == VK_TSOFT1 ? 0 : 1];
}

} // namespace platform

BOOL SHCreateMenuBar(PSHMENUBARINFO info) {
    if (!info || info->cbSize < sizeof(SHMENUBARINFO) || !IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::startShell();
    MenuBar bar;
    bar.parent = info->hwndParent;
    bar.sipButton = !(info->dwFlags & SHCMBF_HIDESIPBUTTON);
    if (!(info->dwFlags & SHCMBF_EMPTYBAR) &&
        !readTemplate(info->hInstRes ? info->hInstRes : platform::mainModule(), info->nToolBarId, bar.buttons)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
    HWND hwnd = CreateWindowExW(WS_EX_NOACTIVATE, kMenuBarClass, L"", style & ~WS_VISIBLE, 0, h - kBarHeight, w,
                                kBarHeight, info->hwndParent, nullptr, nullptr, nullptr);
    if (!hwnd) {
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> g(bars().mu);
        bars().menuBars[hwnd] = bar;
    }
    if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOWNA);
    }
    SHFullScreen(nullptr, bar.sipButton ? SHFS_SHOWSIPBUTTON : SHFS_HIDESIPBUTTON);
    info->hwndMB = hwnd;
    return TRUE;
}

HWND SHFindMenuBar(HWND hwnd) {
    std::lock_guard<std::mutex> g(bars().mu);
    for (auto& [bar, data] : bars().menuBars) {
        if (data.parent == hwnd && hwnd) {
            return bar;
        }
    }
    return nullptr;
}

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
