// How a window hosts one table view: it makes the control with the program's fixed geometry, gives it the
// window, a screen-sized back buffer and the scroll-bar images, forwards the window's stylus, timer and
// paint messages and invalidates what the control asks for, and passes the row operations through. After
// a forwarded release the host reads getSelectedIndex and isRowButtonTapped and tells its own owner.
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

    TableItem* addTextItem(const std::wstring& text, void* userData, int value, COLORREF color);
    TableItem* addTaggedItem(const std::wstring& title, const std::wstring& text, const std::wstring& tag,
                             void* userData);
    TableItem* addImageItem(const std::wstring& text, int imageId, void* userData, int imageKind);
    TableItem* addIconItem(const std::wstring& text, int ignored, int imageId, void* userData);
    TableItem* addStatusItem(const std::wstring& title, const std::wstring& line2, const std::wstring& status,
                             const wchar_t* extra, int ignored, void* userData);
    TableItem* addTwoLineItem(const wchar_t* title, const wchar_t* subtitle);
    TableItem* addBulletItem(const std::wstring& distance, const std::wstring& time,
                             const std::wstring& taxiFare, int ignored, void* userData);
    TableItem* addCarRouteSummaryItem(const std::wstring& title, const std::wstring& time,
                                      const std::wstring& distance, const std::wstring& unit,
                                      const std::wstring& extra, void* userData);
    TableItem* addTransitSummaryItem(const std::wstring& summary, const std::vector<int>& codes,
                                     const std::wstring& line2, const std::wstring& average,
                                     const std::wstring& distance, const std::wstring& unit,
                                     const std::wstring& note, void* userData);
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
