// The base of the full-screen pop-up windows that show a list under a title: the favourites list, the
// e-mail account list and the map-type window. It keeps the soft keys' menu bar and the list (a list
// control with one page, below the 47-pixel title band, fitted to the window while it shows), paints the
// title once into a kept buffer, and tears all of it down when the window goes. Activation and setting
// changes are not the shell's business here: they are taken and dropped.
#pragma once

#include <memory>

#include "toolkit/BaseWindow.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ListControl.h"

class PopupListWindow : public BaseWindow {
public:
    // The list's top: the title band's height and the frame's line under it.
    static constexpr int kListTop = 50;

    ListControl* list() const { return m_listControl.get(); }
    TableViewWindow* table() const { return m_table; }

    BEGIN_MSG_MAP(PopupListWindow)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_ACTIVATE, onIgnored)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onIgnored)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

protected:
    explicit PopupListWindow(WORD templateId) : BaseWindow(templateId) {}

    // Keeps the menu bar made from the window's resource and gives its two keys their texts.
    void setSoftKeys(HWND menuBar, UINT leftKey, const wchar_t* leftText, UINT rightKey,
                     const wchar_t* rightText);
    // The list below the title band with its one page in the style, its row taps sent to the window; the
    // page, or null.
    TableViewWindow* createList(int style);
    // Draws the pop-up frame with the title into the kept buffer the first time, then copies the buffer.
    void paintKeptTitle(HDC dc, const wchar_t* title);
    // After the buffer, the list and the menu bar have gone with the window.
    virtual void afterTearDown() {}

    std::unique_ptr<ListControl> m_listControl;
    TableViewWindow* m_table = nullptr;
    HWND m_menuBar = nullptr;

private:
    LRESULT onSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);

    std::unique_ptr<OffscreenBuffer> m_buffer;
};
