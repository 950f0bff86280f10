/*
 * Builds the shared parts of a list pop-up and takes them down with its window. The derived
 * window's setup calls setSoftKeys and createList, painting goes through paintKeptTitle, and
 * onSize refits the list whenever the window's size changes. onDestroy releases the buffer, the
 * list and the menu bar before it calls afterTearDown.
 */
#include "screens/common/PopupListWindow.h"

#include "screens/common/PopupTitle.h"
#include "toolkit/ShellFunctions.h"

void PopupListWindow::setSoftKeys(HWND menuBar, UINT leftKey, const wchar_t* leftText, UINT rightKey,
                                  const wchar_t* rightText) {
    m_menuBar = menuBar;
    setMenuBarItemText(m_hWnd, leftKey, leftText);
    setMenuBarItemText(m_hWnd, rightKey, rightText);
}

TableViewWindow* PopupListWindow::createList(int style) {
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    // The list takes the client area from y 50 down, so in a client 320 high it gets 270 pixels.
    rect.top = kListTop;
    m_listControl = std::make_unique<ListControl>();
    m_table = m_listControl->createWithOnePage(m_hWnd, rect, m_hWnd);
    if (m_table) {
        m_table->setStyle(style);
    }
    return m_table;
}

void PopupListWindow::paintKeptTitle(HDC dc, const wchar_t* title) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!m_buffer) {
        m_buffer = std::make_unique<OffscreenBuffer>();
        m_buffer->create(m_hWnd, client.right, client.bottom);
        paintPopupTitle(m_buffer->dc(), client, title);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, m_buffer->dc(), 0, 0, SRCCOPY);
}

LRESULT PopupListWindow::onSize(UINT, WPARAM, LPARAM, BOOL&) {
    // A hidden or not yet created list keeps its size.
    if (m_listControl && m_listControl->m_hWnd && ::IsWindowVisible(m_listControl->m_hWnd)) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        if (client.right > 0 && client.bottom > 0) {
            ::SetWindowPos(m_listControl->m_hWnd, nullptr, 0, 0, client.right, client.bottom - kListTop,
                           SWP_NOMOVE | SWP_NOZORDER);
            m_listControl->Invalidate();
        }
    }
    return 0;
}

LRESULT PopupListWindow::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    m_buffer.reset();
    if (m_listControl && m_listControl->m_hWnd) {
        m_listControl->DestroyWindow();
    }
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        // Cleared so that the destroyed handle is not used again.
        m_menuBar = nullptr;
    }
    afterTearDown();
    return 0;
}
