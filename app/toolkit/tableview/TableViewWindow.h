// How a window hosts one table view: it makes the control with the program's fixed geometry, gives it the
// window, a screen-sized back buffer and the scroll-bar images, forwards the window's stylus, timer and
// paint messages and invalidates what the control asks for, and hands out the control's row list, to which
// the host adds its rows. After a forwarded release the host reads getSelectedIndex and isRowButtonTapped
// and tells its own owner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/tableview/TableView.h"

class TableViewWindow {
public:
    TableViewWindow() = default;
    virtual ~TableViewWindow();
    TableViewWindow(const TableViewWindow&) = delete;
    TableViewWindow& operator=(const TableViewWindow&) = delete;

    // 1 on success; 0 when the table view, the back DC or the back bitmap cannot be made.
    int create(HINSTANCE instance, HWND window);
    void setStyle(int style);
    void paint(HWND window, HDC paintDC);

    void onLButtonDown(HWND window, WPARAM wParam, LPARAM lParam);
    void onMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
    void onLButtonUp(HWND window, WPARAM wParam, LPARAM lParam);
    void onTimer(HWND window, WPARAM wParam, LPARAM lParam);

    // The table view's own row list, which the host fills with its add operations; valid once create
    // has run.
    TableViewRows& rows() const { return *m_tableView; }
    void removeLastItem();
    void removeAllItems();
    void removeMarkedItems();
    void setAllMarks(int mark);
    int getItemValue(int index) const;
    void setValueOfItem1005(int value);
    int getItemCount() const;
    void* getItemData(int index) const;
    int getSelectedIndex() const;
    bool isRowButtonTapped() const;
    void* getSelectedItemData() const;
    // The row's first text as the caller gave it (painting shortens only what is shown); null when the
    // index is outside the list or the row has no text.
    const wchar_t* getItemCellText(int index) const;
    void scrollToItem(int index);
    void setHeight(int bottom);
    void setVisibleRowCount(int count);
    void setEditModeAnimated(bool on);
    void setEditMode(bool on);

    CTableView* tableView() const { return m_tableView.get(); }
    HDC backDC() const { return m_backDC; }

private:
    void forward(HWND window, int (CTableView::*op)(const TableViewMessage&, TableViewOutput&), WPARAM wParam,
                 LPARAM lParam);

    std::unique_ptr<CTableView> m_tableView;
    HWND m_window = nullptr;
    HDC m_backDC = nullptr;
    HBITMAP m_backBitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
};
