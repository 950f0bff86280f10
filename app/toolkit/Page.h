// What a screen host asks of the page it shows: a caption, tab titles, the two soft-key texts, and the
// handling of list taps, tab changes and soft keys. The pages themselves derive from it (the shared
// standard behaviour is in screens/common/PageBase.h); a page owns no window. The caption is a child
// window object (a ListPage with one row) that the host creates at its top and deletes with itself.
#pragma once

#include <string>

#include "platform/win.h"

class ScreenHost;

// The host's view of a caption window object.
class Caption {
public:
    virtual ~Caption() = default;
    // Creates the caption's window as a child of parent; null on failure.
    virtual HWND createWindow(HWND parent, const RECT& rect, DWORD style) = 0;
    virtual HWND window() const = 0;
    virtual int captionHeight() const = 0;
};

// The operations in the order the pages' tables give them. Texts are owned strings: a text the host
// keeps (a tab title, a soft key) never points into a page's or a pool's buffer.
class Page {
public:
    virtual ~Page() = default;
    // A new caption (owned by the host), or null for none.
    virtual Caption* createCaption() = 0;
    virtual int tabCount() = 0;
    virtual int currentTab() = 0;
    virtual std::wstring tabTitle(int index) = 0;
    virtual void reserved1() {} // nothing calls it
    virtual void onLeftCommand(WORD word, WORD commandId) = 0;
    virtual void reserved2() {} // nothing calls it
    virtual void onRightCommand(WORD word, WORD commandId) = 0;
    // An empty text disables its soft key.
    virtual std::wstring leftButtonText() = 0;
    virtual std::wstring rightButtonText() = 0;
    // Row taps (row, the list control, 1024 or 1025) and the caption's buttons (0 or 1, 1125, 0).
    virtual void onListNotify(LPARAM first, LPARAM second, LPARAM third) = 0;
    // The bars exist: the page fills its lists here.
    virtual void attachHost(ScreenHost* host) {}
    virtual void onTabChanged(int newTab, int oldTab) {}
    virtual void onFirstActivate() {}
};
