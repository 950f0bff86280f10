// Shared by the shell's bars: the task bar and input-panel button (bars.cpp) and the menu bars with their
// soft keys (menubar.cpp). All their state is one record under one lock.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"

namespace platform::shell {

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

Bars& bars();
HFONT barFont(int height, int weight);
void drawText(HDC dc, const std::wstring& text, RECT r, UINT format, COLORREF color, int height, int weight);
void fill(HDC dc, RECT r, COLORREF color);
void registerClass(const wchar_t* name, WNDPROC proc);

// The menu bars (menubar.cpp): their window procedure and the soft keys' key filter.
LRESULT menuBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
bool softKeyFilter(UINT vk, bool down);

} // namespace platform::shell
