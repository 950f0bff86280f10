/*
 * Paints the title row through an off-screen buffer and runs the web page row from the caption
 * window's messages. onCreate makes the view and starts loading, onSize gives it its real size,
 * and onNotify records that the page is complete.
 */
#include "toolkit/CaptionRows.h"

#include "toolkit/GdiKit.h"

CaptionRowMakers& captionRowMakers() {
    static CaptionRowMakers makers;
    return makers;
}

int captionWidth(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    // A client rectangle starts at 0, so right is the width; it stays 0 if the call fails.
    return client.right;
}

void paintCaptionBuffered(HWND window, HDC dc, int height, const std::function<void(HDC, int)>& draw) {
    const int width = captionWidth(window);
    OffscreenBuffer buffer;
    buffer.create(window, width, height);
    draw(buffer.dc(), width);
    BitBlt(dc, 0, 0, width, height, buffer.dc(), 0, 0, SRCCOPY);
}

void drawCaptionText(HDC dc, const wchar_t* text, RECT rect, UINT format) {
    DrawTextW(dc, text, -1, &rect, format);
}

// ---- Row ----------------------------------------------------------------------------------------------
void Row::paint(HWND window, HDC dc) {
    const int h = height();
    paintCaptionBuffered(window, dc, h, [&](HDC buffer, int width) {
        FontSelector font(buffer);
        font.select(26, 700);
        SetTextColor(buffer, 0xFFFFFF);
        const RECT area{0, 0, width, h};
        if (m_singleLine) {
            drawThreePartImage(buffer, area, area, m_text.c_str(), kCaptionCentred, 403, 401, 404);
        } else {
            drawThreePartImage(buffer, area, area, m_text.c_str(), kCaptionCentred, 398, 397, 399);
        }
    });
}

// ---- RowHtmlView --------------------------------------------------------------------------------------
RowHtmlView::~RowHtmlView() {
    // The arrow set next clears a wait cursor left by a page that never completed.
    m_view.reset(); // its window goes with the caption window
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

// Loading is stopped before the window goes. The view object itself stays in m_view.
void RowHtmlView::destroy() {
    if (m_view && m_view->handle()) {
        m_view->stop();
        ::DestroyWindow(m_view->handle());
    }
}

// Measured on m_owner, not on the window passed to onSize; without an owner the height is 0.
int RowHtmlView::height() {
    RECT client{};
    if (m_owner) {
        ::GetClientRect(m_owner, &client);
    }
    return client.bottom;
}

void RowHtmlView::onCreate(HWND window, WPARAM, LPARAM) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    m_view = std::make_unique<HtmlViewChild>();
    // Created with no size; the first onSize with a non-empty client area sets it.
    m_view->create(window, 0, 0, 0, 0, WS_CHILD | WS_VISIBLE | 0x200);
    m_view->navigate(m_url.c_str());
}

void RowHtmlView::onSize(HWND window, WPARAM, LPARAM) {
    RECT client{};
    ::GetClientRect(window, &client);
    // A size message can come before the view exists or with an empty client area; neither has
    // anything to lay out.
    if (!m_view || !m_view->handle() || IsRectEmpty(&client)) {
        return;
    }
    ::SetWindowPos(m_view->handle(), nullptr, 0, 0, client.right, height(), SWP_NOMOVE | SWP_NOZORDER);
}

void RowHtmlView::onNotify(HWND, int, NMHDR* header) {
    if (header && header->code == NM_DOCUMENTCOMPLETE) {
        m_loaded = 1;
        ::SetCursor(nullptr);
    }
}
