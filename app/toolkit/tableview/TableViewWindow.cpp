/*
 * Hosts one table view and keeps a memory bitmap for it to draw on. A successful create must come
 * first: until then the calls here do nothing or return a neutral value such as 0, -1 or null.
 * Input goes through forward, which runs the control's handler and invalidates the rectangle it
 * reports; the later paint redraws the control into the bitmap and copies that to the window. The
 * remaining methods pass straight to the control, some after a range check.
 */
#include "toolkit/tableview/TableViewWindow.h"

#include "toolkit/GdiKit.h"

TableViewWindow::~TableViewWindow() {
    if (m_backDC) {
        // GDI will not delete a bitmap that is still selected into a DC, so the original one goes
        // back first and m_backBitmap is deleted last.
        SelectObject(m_backDC, m_oldBitmap);
        DeleteDC(m_backDC);
    }
    if (m_backBitmap) {
        DeleteObject(m_backBitmap);
    }
}

int TableViewWindow::create(HINSTANCE instance, HWND window) {
    // A null window keeps the one from an earlier call.
    if (window) {
        m_window = window;
    }
    m_screenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_screenHeight = GetSystemMetrics(SM_CYSCREEN);
    m_tableView.reset(CTableView::create(0, 0, 480, 696, 9, 80));
    if (!m_tableView) {
        return 0;
    }
    HDC windowDC = GetDC(m_window);
    // A repeated create replaces the table view but keeps the existing back buffer.
    if (!m_backDC) {
        m_backDC = CreateCompatibleDC(windowDC);
        if (!m_backDC) {
            ReleaseDC(m_window, windowDC);
            return 0;
        }
        // Made from the window's DC because a new memory DC holds a monochrome bitmap, and a
        // bitmap compatible with that would be monochrome too. An 800-pixel-high screen gives a
        // bitmap 840 high.
        m_backBitmap = CreateCompatibleBitmap(windowDC, m_screenWidth, m_screenHeight + 40);
        if (!m_backBitmap) {
            DeleteDC(m_backDC);
            // Nulling the handle lets a later create try again, makes paint return early and keeps
            // the destructor from deleting the DC twice.
            m_backDC = nullptr;
            ReleaseDC(m_window, windowDC);
            return 0;
        }
        m_oldBitmap = SelectObject(m_backDC, m_backBitmap);
        fillRectXYWH(m_backDC, 0, 0, m_screenWidth, m_screenHeight + 40, 0xFFFFFF);
    }
    m_tableView->setWindow(m_window);
    // Without an instance the control gets neither the screen size nor the scroll-bar images.
    if (instance) {
        m_tableView->setScreenSize(m_screenWidth, m_screenHeight);
        m_tableView->CreateScrollBar(instance, 0, 167, 166, 165, 164);
    }
    ReleaseDC(m_window, windowDC);
    return 1;
}

void TableViewWindow::setStyle(int style) {
    if (m_tableView) {
        m_tableView->setStyle(style);
    }
}

void TableViewWindow::paint(HWND window, HDC paintDC) {
    if (!m_tableView || !m_backDC) {
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    // The buffer still holds the previous frame, so the client area is cleared before the control
    // draws.
    fillRect(m_backDC, client, 0xFFFFFF);
    m_tableView->paint(m_backDC);
    BitBlt(paintDC, 0, 0, client.right - client.left, client.bottom - client.top, m_backDC, 0, 0, SRCCOPY);
}

void TableViewWindow::forward(HWND window, int (CTableView::*op)(const TableViewMessage&, TableViewOutput&),
                              WPARAM wParam, LPARAM lParam) {
    if (!m_tableView) {
        return;
    }
    TableViewMessage msg{wParam, lParam};
    TableViewOutput out{};
    // The handler runs even when window is null; only the invalidation is skipped, since
    // InvalidateRect with a null window would repaint every window. FALSE leaves out the
    // background erase, as paint covers the whole client area.
    if ((m_tableView.get()->*op)(msg, out) && window) {
        InvalidateRect(window, &out.rect, FALSE);
    }
}

void TableViewWindow::onLButtonDown(HWND window, WPARAM wParam, LPARAM lParam) {
    forward(window, &CTableView::onLButtonDown, wParam, lParam);
}

void TableViewWindow::onMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    forward(window, &CTableView::onMouseMove, wParam, lParam);
}

void TableViewWindow::onLButtonUp(HWND window, WPARAM wParam, LPARAM lParam) {
    forward(window, &CTableView::onLButtonUp, wParam, lParam);
}

void TableViewWindow::onTimer(HWND window, WPARAM wParam, LPARAM lParam) {
    forward(window, &CTableView::onTimer, wParam, lParam);
}

void TableViewWindow::removeLastItem() {
    if (m_tableView) {
        m_tableView->removeLastItem();
    }
}

void TableViewWindow::removeAllItems() {
    if (m_tableView) {
        m_tableView->removeAllItems();
    }
}

void TableViewWindow::removeMarkedItems() {
    if (m_tableView) {
        m_tableView->removeMarkedItems();
    }
}

void TableViewWindow::setAllMarks(int mark) {
    if (m_tableView) {
        m_tableView->setAllMarks(mark);
    }
}

int TableViewWindow::getItemValue(int index) const {
    return m_tableView ? m_tableView->isItemMarked(index) : 0;
}

void TableViewWindow::setValueOfItem1005(int value) {
    if (m_tableView) {
        m_tableView->setValueOfItem1005(value);
    }
}

int TableViewWindow::getItemCount() const {
    return m_tableView ? (int)m_tableView->itemCount() : 0;
}

void* TableViewWindow::getItemData(int index) const {
    // With three rows, indexes 0 to 2 pass; -1 and 3 give null.
    if (!m_tableView || index < 0 || (size_t)index >= m_tableView->itemCount()) {
        return nullptr;
    }
    return m_tableView->item((size_t)index)->userData;
}

int TableViewWindow::getSelectedIndex() const {
    // Without a control the answer is -1, because 0 is a valid row index.
    return m_tableView ? m_tableView->selectedIndex() : -1;
}

bool TableViewWindow::isRowButtonTapped() const {
    return m_tableView && m_tableView->rowButtonTapped();
}

void* TableViewWindow::getSelectedItemData() const {
    return m_tableView ? m_tableView->selectedItemData() : nullptr;
}

const wchar_t* TableViewWindow::getItemCellText(int index) const {
    if (!m_tableView || index < 0 || (size_t)index >= m_tableView->itemCount()) {
        return nullptr;
    }
    const ItemText* cell = m_tableView->item((size_t)index)->textCell(0);
    // The pointer refers to the row's own string, so it must not be used after that text changes
    // or the row is removed.
    return cell ? cell->text.c_str() : nullptr;
}

void TableViewWindow::scrollToItem(int index) {
    if (m_tableView) {
        m_tableView->setFocusedItem(index);
    }
}

void TableViewWindow::setHeight(int bottom) {
    // The value is passed on as a bottom edge, not a height; 0 leaves the current one in place.
    if (m_tableView && bottom != 0) {
        m_tableView->setBottom(bottom);
    }
}

void TableViewWindow::setVisibleRowCount(int count) {
    if (m_tableView) {
        m_tableView->setVisibleRows(count);
    }
}

void TableViewWindow::setEditModeAnimated(bool on) {
    if (m_tableView) {
        m_tableView->setEditModeAnimated(on);
    }
}

void TableViewWindow::setEditMode(bool on) {
    if (m_tableView) {
        m_tableView->setEditMode(on);
        if (m_window) {
            // A null rectangle invalidates the whole client area. setEditModeAnimated makes no
            // such request itself.
            InvalidateRect(m_window, nullptr, FALSE);
        }
    }
}
