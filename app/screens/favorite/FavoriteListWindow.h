// The favourites list: the stored favourites by name, one picked for the caller, or marked and deleted
// in edit mode ("편집"). showFavoriteList runs it modally over the parent; a picked favourite also goes
// to the parent as WM_USER (kFavoritePickedMessage, the item) with one reference that the receiver
// releases.
#pragma once

#include <memory>

#include "toolkit/BaseWindow.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ListControl.h"

class FavoriteItem;
class FavoriteItemList;

constexpr WORD kFavoriteListTemplate = 133;
constexpr WPARAM kFavoritePickedMessage = 3433;
constexpr UINT_PTR kFavoritePickTimer = 1024;
constexpr int kFavoriteListLimit = 100;

class FavoriteListWindow : public BaseWindow {
public:
    FavoriteListWindow();
    ~FavoriteListWindow() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
    void onPaint(HDC dc) override;

    // The picked favourite (its one reference travels with the message to the parent), or null.
    FavoriteItem* chosen() const { return m_chosen; }
    ListControl* list() const { return m_listControl.get(); }
    TableViewWindow* table() const { return m_table; }
    bool inEditMode() const { return m_editMode != 0; }
    bool isEmpty() const { return m_empty != 0; }
    int markedCount() const { return m_markedCount; }

private:
    void onInitDialog();
    void loadFavorites();
    void onRowTapped(LPARAM row);
    void selectAllOrNone();
    void editOrDelete();
    void setEmpty();
    void close(int result);

    HWND m_menuBar = nullptr;
    std::unique_ptr<ListControl> m_listControl;
    std::unique_ptr<OffscreenBuffer> m_buffer;
    FavoriteItemList* m_favorites = nullptr;
    TableViewWindow* m_table = nullptr;
    int m_markedCount = 0;
    uint8_t m_editMode = 0;
    FavoriteItem* m_chosen = nullptr;
    uint8_t m_empty = 0;
};

// The chosen favourite or null; the pointer is the one that went to the parent, not retained again.
FavoriteItem* showFavoriteList(HWND parent);
