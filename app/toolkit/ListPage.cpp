/*
 * Forwards window messages to the one caption row that the window owns, and makes such rows by
 * number. The row is deleted on WM_DESTROY or in the destructor, whichever comes first, and the
 * pointer is cleared so that the other path and later messages find null.
 */
#include "toolkit/ListPage.h"

#include "toolkit/CaptionRows.h"

RowBase* createRow(int kind) {
    switch (kind) {
    case kRowTitle:
        return new Row();
    case kRowPlaceSummary:
        return captionRowMakers().placeSummary ? captionRowMakers().placeSummary() : nullptr;
    case kRowSubwayStation:
        return captionRowMakers().subwayStation ? captionRowMakers().subwayStation() : nullptr;
    case kRowHtmlView:
        return new RowHtmlView();
    default:
        return nullptr;
    }
}

ListPage::~ListPage() {
    // The row goes before the window, so the WM_DESTROY sent by DestroyWindow finds no row left to
    // delete.
    delete m_row;
    m_row = nullptr;
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        DestroyWindow();
    }
}

HWND ListPage::createWindow(HWND parent, const RECT& rect, DWORD style) {
    return Create(parent, rect, nullptr, style);
}

LRESULT ListPage::onCreate(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return toRow(&RowBase::onCreate, wParam, lParam);
}

LRESULT ListPage::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    // BeginPaint runs even without a row: it validates the update region, and without that
    // WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_row) {
        m_row->paint(m_hWnd, dc);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT ListPage::onSize(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return toRow(&RowBase::onSize, wParam, lParam);
}

LRESULT ListPage::onLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return toRow(&RowBase::onLButtonDown, wParam, lParam);
}

LRESULT ListPage::onLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return toRow(&RowBase::onLButtonUp, wParam, lParam);
}

LRESULT ListPage::onNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return toRow(&RowBase::onNotify, (int)wParam, (NMHDR*)lParam);
}

LRESULT ListPage::onActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return toRow(&RowBase::onActivate, wParam, lParam);
}

LRESULT ListPage::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    delete m_row;
    m_row = nullptr;
    return 0;
}
