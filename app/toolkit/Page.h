// What a screen host asks of the page it shows: a caption, tab titles, the two soft-key texts, and the
// handling of list taps, tab changes and soft keys. The pages themselves derive from it; a page owns no
// window. The caption is a child window object that the host creates at its top and deletes with itself.
#pragma once

#include <string>

#include "platform/win.h"

class ScreenHost;

class Caption {
public:
    virtual ~Caption() = default;
    // Creates the caption's window as a child of parent; null on failure.
    virtual HWND createWindow(HWND parent, const RECT& rect, DWORD style) = 0;
    virtual HWND window() const = 0;
    virtual int captionHeight() const = 0;
};

class Page {
public:
    virtual ~Page() = default;
    // A new caption (owned by the host), or null for none.
    virtual Caption* createCaption() { return nullptr; }
    virtual int tabCount() { return 1; }
    virtual int currentTab() { return 0; }
    virtual std::wstring tabTitle(int index) { return L""; }
    virtual void reserved1() {}
    virtual void onLeftCommand(WORD word, WORD commandId) {}
    virtual void reserved2() {}
    virtual void onRightCommand(WORD word, WORD commandId) {}
    virtual std::wstring leftButtonText() { return L""; }
    virtual std::wstring rightButtonText() { return L""; }
    // Row taps (row, the list control, 1024 or 1025) and the page's own 1125 (lParam, 1125, 0).
    virtual void onListNotify(LPARAM first, LPARAM second, LPARAM third) {}
    virtual void attachHost(ScreenHost* host) {}
    virtual void onTabChanged(int newTab, int oldTab) {}
    virtual void onFirstActivate() {}
};
