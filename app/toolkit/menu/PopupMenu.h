// A menu shown as a borderless column of rows in a top-level popup window. It is not modal: show returns
// once the window is up. A press highlights a row (a radio row moves its check at once), a release on the
// same row chooses it: the window hides, a short-lived thread destroys it, and the destruction sends the
// row's command to the owner as WM_COMMAND (id, 0). Losing the focus to a tap outside the anchor closes
// the menu without a command. The popup owns its model and deletes itself with its window.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/BaseWindow.h"
#include "toolkit/menu/MenuModel.h"

constexpr WORD kPopupMenuTemplate = 324;
constexpr int kPopupMenuFontHeight = 22;
// A menu taller than the screen is this much shorter than it, and its rows start this far down.
constexpr int kPopupMenuTallMargin = 200;
constexpr int kPopupMenuTallTop = 50;

// Draws one row of a menu.
class MenuItemDrawer {
public:
    virtual ~MenuItemDrawer() = default;
    virtual void draw(MenuModel* item, HDC dc, const RECT& rect) = 0;
};
// The drawer for an item by its kind (check, radio, separator, header, undrawn, plain).
std::unique_ptr<MenuItemDrawer> createMenuItemDrawer(MenuModel* item);

class PopupMenu : public BaseWindow {
public:
    // Takes ownership of the model.
    explicit PopupMenu(MenuModel* model);
    ~PopupMenu() override;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Shows the menu with its top-left corner at the screen point (x, y), moved to fit the screen; the
    // window, or null (and the popup already deleted) when the model has no rows.
    HWND show(HWND owner, int x, int y);
    // The screen area of the control that opened the menu: a tap there does not close it.
    void setAnchorRect(const RECT& rect) { m_anchorRect = rect; }

    BEGIN_MSG_MAP(PopupMenu)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onLButtonDownMessage)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, onLButtonDownMessage) // a quick second tap on a row is a press too
    MESSAGE_HANDLER(WM_LBUTTONUP, onLButtonUpMessage)
    MESSAGE_HANDLER(WM_KILLFOCUS, onKillFocusMessage)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()
    void onPaint(HDC dc) override;

    // Where a menu of size w x h asked for at (x, y) goes: flipped left of or above the point when it
    // would leave the screen, kept below the work area's top, centred when still off the screen.
    static POINT placeWindow(int x, int y, int w, int h);

    bool isTall() const { return m_tall != 0; }
    MenuModel* model() const { return m_model; }

private:
    LRESULT onLButtonDownMessage(UINT, WPARAM, LPARAM lParam, BOOL&) {
        onLButtonDown(lParam);
        return 0;
    }
    LRESULT onLButtonUpMessage(UINT, WPARAM, LPARAM lParam, BOOL&) {
        onLButtonUp(lParam);
        return 0;
    }
    LRESULT onKillFocusMessage(UINT, WPARAM, LPARAM, BOOL&) {
        onKillFocus();
        return 0;
    }
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void onLButtonDown(LPARAM lParam);
    void onLButtonUp(LPARAM lParam);
    void onKillFocus();
    void repaintItem(MenuModel* item);
    int firstRowTop() const { return m_tall ? kPopupMenuTallTop : 0; }
    // The selectable row under the client point, with its rectangle; null when none.
    MenuModel* rowAt(POINT point, bool skipParents);
    static DWORD WINAPI closerThread(LPVOID window);

    HWND m_owner = nullptr;
    MenuModel* m_model;
    uint8_t m_tall = 0;
    uint8_t m_chosen = 0;
    uint32_t m_chosenCommandId = 0;
    MenuModel* m_pressedItem = nullptr;
    RECT m_anchorRect{};
    uint32_t m_previousCheckedId = 0;
};
