/*
 * Routes stylus, timer and paint messages to a table view and turns a release over a row into a
 * posted row number. ListControl looks its page up afresh for each of them, so m_pages and the
 * current index decide who receives it; ListDialog feeds one embedded view, once m_hasList is set.
 * Pages have to be allocated, created on the window and made current before a height can be
 * fitted. Results leave through PostMessageW, so receivers run after the mouse handler has
 * returned.
 */
#include "toolkit/ListControl.h"

#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/AppFlags.h"
#include "toolkit/ToolkitHost.h"

BOOL ListControl::create(HWND parent, const RECT& rect) {
    Create(parent, rect, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return m_hWnd != nullptr;
}

// Destroys the former pages, so pointers from page() do not survive this call. A negative count
// becomes 0 and leaves no array; the index returns to 0 so that it cannot lie past the end of a
// shorter one.
void ListControl::setPageCount(int n) {
    m_pageCount = n > 0 ? n : 0;
    m_pages.reset(m_pageCount ? new TableViewWindow[(size_t)m_pageCount] : nullptr);
    m_currentPage = 0;
}

// The range check also covers setCurrentPageIndex, which stores its index unchecked: a bad index
// or an empty list gives null, which the handlers test.
TableViewWindow* ListControl::page(int index) const {
    return index >= 0 && index < m_pageCount ? &m_pages[(size_t)index] : nullptr;
}

void ListControl::onSize() {
    RECT client{};
    GetClientRect(&client);
    if (TableViewWindow* current = currentPage()) {
        current->setHeight(client.bottom - client.top);
    }
}

LRESULT ListControl::onCreateMessage(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_notifyWindow) {
        m_notifyWindow = ::GetParent(::GetParent(m_hWnd));
    }
    return 0;
}

LRESULT ListControl::onSizeMessage(UINT, WPARAM, LPARAM, BOOL&) {
    onSize();
    return 0;
}

LRESULT ListControl::onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    TableViewWindow* current = currentPage();
    if (!current) {
        return 0;
    }
    // A quick second tap comes as a double click on this class: it is a press like any other.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        current->onLButtonDown(m_hWnd, wParam, lParam);
    } else if (message == WM_MOUSEMOVE) {
        current->onMouseMove(m_hWnd, wParam, lParam);
    } else {
        current->onTimer(m_hWnd, wParam, lParam);
    }
    return 0;
}

LRESULT ListControl::onButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    TableViewWindow* current = currentPage();
    if (!current) {
        return 0;
    }
    current->onLButtonUp(m_hWnd, wParam, lParam);
    // Asked only after the view has handled the release; -1 means that no row was chosen and
    // nothing is posted.
    const int row = current->getSelectedIndex();
    if (row != -1 && m_notifyWindow) {
        const WPARAM code = current->isRowButtonTapped() ? kListRowButtonTapped : kListRowTapped;
        ::PostMessageW(m_notifyWindow, WM_USER, code, (LPARAM)row);
    }
    return 0;
}

LRESULT ListControl::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (TableViewWindow* current = currentPage()) {
        current->paint(m_hWnd, dc);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT ListControl::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    m_pages.reset();
    // With the count at 0, page() returns null for messages that still arrive.
    m_pageCount = 0;
    return 0;
}

int ListDialog::hideSipButtons() {
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    SHFullScreen(toolkitHost()->mainFrameWindow(), SHFS_HIDESIPBUTTON);
    SHFullScreen(::GetForegroundWindow(), SHFS_HIDESIPBUTTON);
    return 0;
}

int ListDialog::onCommand(WPARAM wParam) {
    setOwnPopupShownFlag(1);
    const WORD id = LOWORD(wParam);
    // 40000 is what onLButtonUp posts to its own window after a row was chosen.
    if (id == IDCANCEL || id == 40000) {
        ::DestroyWindow(m_hWnd);
    }
    return 0;
}

LRESULT ListDialog::onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!m_hasList) {
        handled = FALSE;
        return 0;
    }
    if (message == WM_TIMER) {
        m_list.onTimer(m_hWnd, wParam, lParam);
    } else if (message == WM_MOUSEMOVE) {
        m_list.onMouseMove(m_hWnd, wParam, lParam);
    } else {
        m_list.onLButtonDown(m_hWnd, wParam, lParam);
    }
    return 0;
}

int ListDialog::onLButtonUp(WPARAM wParam, LPARAM lParam) {
    if (!m_hasList) {
        return 0;
    }
    m_list.onLButtonUp(m_hWnd, wParam, lParam);
    const int row = m_list.getSelectedIndex();
    // Both messages are queued, so the dialog still exists when its parent is looked up for the
    // second one.
    if (row != -1) {
        ::PostMessageW(m_hWnd, WM_COMMAND, 40000, (LPARAM)m_hWnd);
        ::PostMessageW(::GetParent(m_hWnd), WM_USER, 0, (LPARAM)row);
    }
    return 0;
}

void paintPopupFrame(HDC dc, const RECT& client) {
    const int width = client.right;
    auto blit = [dc](UINT id, int x, int y, int w, int h) {
        BitmapDC part;
        part.load(dc, id);
        part.drawPart(x, y, w, h, 0, 0);
    };
    auto stretch = [dc](UINT id, int x, int y, int w, int h) {
        BitmapDC part;
        part.load(dc, id);
        part.stretch(x, y, w, h, 0, 0, 0, 0);
    };
    // The middle first, so that the edges lie over it.
    stretch(523, 2, 0, width - 4 > 0 ? width - 4 : 0, 50);
    blit(524, 0, 0, 2, 50);
    blit(522, width - 2, 0, 2, 50);
    // The panel parts join without gaps (64 + 69 = 133, 133 + 198 = 331) at fixed places; only the
    // strip above follows the client: at width 480 its middle is 476 wide and its right edge
    // starts at 478.
    blit(532, 16, 64, 448, 69);
    stretch(537, 16, 133, 448, 198);
    blit(533, 16, 331, 448, 4);
    blit(535, 37, 165, 406, 155);
}

void CctvRegionWindow::paint(HDC dc) {
    RECT client{};
    GetClientRect(&client);
    if (!m_buffer) {
        m_buffer = std::make_unique<OffscreenBuffer>();
        m_buffer->create(m_hWnd, client.right, client.bottom);
        HDC buffer = m_buffer->dc();
        fillRect(buffer, client, 0xFFFFFF);
        paintPopupFrame(buffer, client);
        FontSelector font(buffer);
        font.select(26, 700);
        const COLORREF old = SetTextColor(buffer, 0xFFFFFF);
        RECT title{0, 0, client.right, 47};
        DrawTextW(buffer, L" CCTV 지역 선택", -1, &title,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(buffer, old);
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, m_buffer->dc(), 0, 0, SRCCOPY);
}

TableViewWindow* ListControl::createWithOnePage(HWND parent, const RECT& rect, HWND notify) {
    // Set before create, because WM_CREATE arrives inside it and would otherwise fill in the
    // grandparent.
    setNotifyWindow(notify);
    if (!create(parent, rect)) {
        return nullptr;
    }
    setPageCount(1);
    TableViewWindow* only = page(0);
    only->create(::GetModuleHandleW(nullptr), m_hWnd);
    setCurrentPageIndex(0);
    // Size messages sent during creation found no page, so the height is fitted here.
    onSize();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return only;
}
