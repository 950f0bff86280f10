// The menu bars: a window per bar at the foot of the screen with its soft keys, made from an RCDATA
// template, and the hardware soft keys that act on the foreground window's bar.
#include <string>
#include <vector>

#include "bars.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resources.h"

namespace platform::shell {

namespace {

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

// The hardware soft keys act on the menu bar of the foreground window (or of the window that owns it),
// unless the bar was told to leave them to the window. A modal window disables its owner: the keys pressed
// under it are its own, never those of the screen behind it.
bool softKeyFilter(UINT vk, bool down) {
    if (vk != VK_TSOFT1 && vk != VK_TSOFT2) {
        return false;
    }
    HWND foreground = GetForegroundWindow();
    HWND bar = nullptr;
    for (HWND w = foreground; w && !bar; w = GetWindow(w, GW_OWNER)) {
        if (w != foreground && !IsWindowEnabled(w)) {
            break;
        }
        bar = SHFindMenuBar(w);
    }
    if (!bar) {
        return false;
    }
    HWND parent = nullptr;
    int command = 0;
    {
        std::lock_guard<std::mutex> g(bars().mu);
        auto it = bars().menuBars.find(bar);
        if (it == bars().menuBars.end() ||
            (it->second.overrides[vk == VK_TSOFT1 ? 0 : 1] & SHMBOF_NODEFAULT)) {
            return false;
        }
        const std::vector<Button>& buttons = it->second.buttons;
        if (!down && !buttons.empty()) {
            const Button& b = vk == VK_TSOFT1 ? buttons.front() : buttons.back();
            if (b.state & TBSTATE_ENABLED) {
                parent = it->second.parent;
                command = b.command;
            }
        }
    }
    if (parent) {
        PostMessageW(parent, WM_COMMAND, MAKEWPARAM(command, 0), (LPARAM)bar);
    }
    return true;
}

} // namespace platform::shell

using namespace platform::shell;

namespace platform {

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
        !readTemplate(info->hInstRes ? info->hInstRes : platform::mainModule(), info->nToolBarId,
                      bar.buttons)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
    HWND hwnd = CreateWindowExW(WS_EX_NOACTIVATE, kMenuBarClass, L"", style & ~WS_VISIBLE, 0, h - kBarHeight,
                                w, kBarHeight, info->hwndParent, nullptr, nullptr, nullptr);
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
