// The favourites list: the stored favourites by name, one picked for the caller, or marked and deleted
// in edit mode ("편집"). showFavoriteList runs it modally over the parent; a picked favourite also goes
// to the parent as WM_USER (kFavoritePickedMessage, the item) with one reference that the receiver
// releases.
#pragma once

#include <memory>

#include "screens/common/PopupListWindow.h"

class FavoriteItem;
class FavoriteItemList;

constexpr WORD kFavoriteListTemplate = 133;
constexpr WPARAM kFavoritePickedMessage = 3433;
constexpr UINT_PTR kFavoritePickTimer = 1024;
constexpr int kFavoriteListLimit = 100;

class FavoriteListWindow : public PopupListWindow {
public:
    FavoriteListWindow();
    ~FavoriteListWindow() override;

    BEGIN_MSG_MAP(FavoriteListWindow)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onCtlColorStatic)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    CHAIN_MSG_MAP(PopupListWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;

    // The picked favourite (its one reference travels with the message to the parent), or null.
    FavoriteItem* chosen() const { return m_chosen; }
    bool inEditMode() const { return m_editMode != 0; }
    bool isEmpty() const { return m_empty != 0; }
    int markedCount() const { return m_markedCount; }

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onUser(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onTimer(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onCtlColorStatic(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void afterTearDown() override;
    void loadFavorites();
    void onRowTapped(LPARAM row);
    void selectAllOrNone();
    void editOrDelete();
    void setEmpty();
    void close(int result);

    FavoriteItemList* m_favorites = nullptr;
    int m_markedCount = 0;
    uint8_t m_editMode = 0;
    FavoriteItem* m_chosen = nullptr;
    uint8_t m_empty = 0;
};

// The chosen favourite or null; the pointer is the one that went to the parent, not retained again.
FavoriteItem* showFavoriteList(HWND parent);
