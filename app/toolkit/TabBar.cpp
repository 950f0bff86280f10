/*
 * Runs a row of tab images above a list control and keeps the two in step. setTabs builds the
 * rectangles, titles, off-screen buffer, list and pages, and needs the bar's own window, so create
 * comes first. A tap goes from onButtonDown as a posted command to onCommand and on to selectTab,
 * which lays the row out again, switches the page and informs the parent. Hit test and drawing
 * share m_rects, whose right and bottom members hold a width and a height, not edges.
 */
#include "toolkit/TabBar.h"

#include <algorithm>
#include <cwchar>

namespace {

// x, y, width, height of each tab by tab count and selected tab.
const RECT* tabLayout(int count, int selected) {
    // The selected tab starts higher than its neighbour, and one free pixel column separates the
    // two: with tab 0 selected it covers x 16 to 239, and tab 1 starts at 241.
    static const RECT two[2][2] = {{{16, 6, 224, 64}, {241, 12, 225, 58}},
                                   {{14, 12, 225, 58}, {240, 6, 224, 64}}};
    // The selected tab is also wider here, so the tabs after it move right: tab 2 starts at 326
    // while tab 0 or 1 is selected, but at 291 when it is selected itself.
    static const RECT three[3][3] = {{{19, 6, 170, 64}, {190, 12, 135, 53}, {326, 12, 135, 53}},
                                     {{19, 12, 135, 53}, {155, 6, 170, 64}, {326, 12, 135, 53}},
                                     {{19, 12, 135, 53}, {155, 12, 135, 53}, {291, 6, 170, 64}}};
    if (count == 2 && selected >= 0 && selected < 2) {
        return two[selected];
    }
    if (count == 3 && selected >= 0 && selected < 3) {
        return three[selected];
    }
    // Other counts have no layout; layoutTabs then leaves m_rects as it is.
    return nullptr;
}

} // namespace

TabBar::~TabBar() = default;

void TabBar::release() {
    // The window goes before its object, because the object still has to handle the messages that
    // DestroyWindow sends.
    if (m_list && m_list->m_hWnd) {
        m_list->DestroyWindow();
    }
    m_list.reset();
    m_buffer.reset();
}

BOOL TabBar::create(HWND parent, const RECT& rect) {
    Create(parent, rect, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return m_hWnd != nullptr;
}

void TabBar::setTabs(int count, const TabTitle*) {
    m_tabCount = count;
}

ImageTabBar::~ImageTabBar() {
    // In a destructor this call binds to this class's release, which runs while m_list, m_rects
    // and m_titles still exist.
    release();
}

void ImageTabBar::release() {
    TabBar::release();
    m_rects.clear();
    m_titles.clear();
}

BOOL ImageTabBar::create(HWND parent, const RECT& rect) {
    reset();
    Create(parent, rect, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // Bitmap ids of the left, middle and right pieces; drawTab picks one set by whether the tab is
    // selected.
    m_normalLeft = 187;
    m_normalMiddle = 188;
    m_normalRight = 189;
    m_selectedLeft = 184;
    m_selectedMiddle = 185;
    m_selectedRight = 186;
    return m_hWnd != nullptr;
}

void ImageTabBar::layoutTabs(int count, int selected) {
    const RECT* layout = tabLayout(count, selected);
    if (!layout) {
        return;
    }
    m_rects.assign(layout, layout + count);
}

void ImageTabBar::setTabs(int count, const TabTitle* titles) {
    // Drops the old list and buffer first. A bar that goes from three tabs to one thus has no
    // buffer left, and onPaint draws nothing.
    reset();
    // Must come before the casts below: -1 as size_t would ask for a gigantic vector.
    count = std::max(count, 0);
    m_rects.assign((size_t)count, RECT{});
    m_titles.assign((size_t)count, std::wstring());
    if (count == 0) {
        m_tabCount = 0;
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    // A single tab has no row, also when the bar had one before.
    m_rowHeight = 0;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (count >= 2) {
        // The tabs end at y 70 (6 + 64 or 12 + 58), so the list begins just below them at 71.
        m_rowHeight = 71;
        m_selectedHeight = 64;
        m_normalHeight = 58;
        m_selected = 0;
        layoutTabs(count, 0);
        // As wide as the screen, so that a later resize of the bar needs no new buffer.
        m_buffer = std::make_unique<OffscreenBuffer>();
        m_buffer->create(m_hWnd, screenWidth, 71);
        for (int i = 0; i < count; ++i) {
            // wcsnlen stops at 256, so a title that fills its array without a terminator is not
            // read past the end. With a single tab, titles is not read at all.
            m_titles[(size_t)i] = std::wstring(titles[i].text, wcsnlen(titles[i].text, 256));
        }
    }
    m_list = std::make_unique<ListControl>();
    // A provisional size; fitList sets the real one at the end. The list window must exist before
    // the pages, which take it as their parent.
    m_list->create(m_hWnd, RECT{0, m_rowHeight, screenWidth, 100});
    m_list->setPageCount(count);
    for (int i = 0; i < count; ++i) {
        m_list->page(i)->create(classlibResourceInstance(), m_list->m_hWnd);
    }
    // Set before fitList, which returns at once while the count is below 1.
    m_tabCount = count;
    fitList();
}

void ImageTabBar::selectTab(int index) {
    if (m_tabCount < 2 || index < 0 || index >= m_tabCount) {
        return;
    }
    layoutTabs(m_tabCount, index);
    m_selected = index;
    // Read before the switch, since it is needed for the page put away and for the message to the
    // parent. Going from tab 0 to tab 2 sends lParam 0x00020000. Selecting the current tab again
    // also sends the message, with both words equal.
    const int old = m_list->currentPageIndex();
    if (old != index) {
        // The pages share the list's timers: the page put away stops moving, so that its timers do not
        // reach the page shown.
        if (TableViewWindow* previous = m_list->currentPage()) {
            previous->tableView()->stopMotion();
        }
    }
    m_list->setCurrentPageIndex(index);
    m_list->onSize();
    m_list->Invalidate(FALSE);
    Invalidate(FALSE);
    ::SendMessageW(GetParent(), WM_USER, kTabChanged, MAKELPARAM(old, index));
}

void ImageTabBar::setTabTitle(int index, const wchar_t* text) {
    if (m_tabCount < 2 || index < 0 || index >= m_tabCount) {
        return;
    }
    m_titles[(size_t)index] = text ? text : L"";
    Invalidate(FALSE);
}

void ImageTabBar::fitList() {
    RECT client{};
    GetClientRect(&client);
    if (!m_list || m_tabCount < 1 || client.right <= 0 || client.bottom <= 0) {
        return;
    }
    // The list gets what the row leaves: a client height of 400 with a row of 71 gives 329, and a
    // bar lower than its row gives 0 instead of a negative height.
    m_list->SetWindowPos(nullptr, 0, m_rowHeight, client.right,
                         std::max<LONG>(0, client.bottom - m_rowHeight), SWP_NOZORDER);
}

LRESULT ImageTabBar::onSizeMessage(UINT, WPARAM, LPARAM, BOOL&) {
    fitList();
    return 0;
}

LRESULT ImageTabBar::onButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (m_tabCount < 2) {
        return 0;
    }
    // The casts to short keep the sign: a low word of 0xFFFF is x = -1, not 65535.
    const POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const RECT& r = m_rects[i];
        if (p.x >= r.left && p.x < r.left + r.right && p.y >= r.top && p.y < r.top + r.bottom) {
            // Posted, not called, so that the tap passes the m_tabsEnabled check in onCommand; tab
            // 1 becomes command 10001.
            PostMessageW(WM_COMMAND, kTabCommandFirst + i, 0);
            break;
        }
    }
    return 0;
}

LRESULT ImageTabBar::onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const UINT id = LOWORD(wParam);
    // Accepts 10000 to 10003; selectTab turns down an index the bar does not have. Other ids are
    // marked unhandled, while a tab command that arrives with the tabs disabled is swallowed.
    if (id < kTabCommandFirst || id > kTabCommandFirst + 3) {
        handled = FALSE;
        return 0;
    }
    if (m_tabsEnabled) {
        selectTab((int)(id - kTabCommandFirst));
    }
    return 0;
}

LRESULT ImageTabBar::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // BeginPaint and EndPaint run even without a buffer: they validate the window, and otherwise
    // WM_PAINT would keep coming. WS_CLIPCHILDREN from create keeps the copy off the list.
    if (m_buffer) {
        RECT client{};
        GetClientRect(&client);
        fillRect(m_buffer->dc(), client, 0x000000);
        paintTabs(m_buffer->dc());
        BitBlt(dc, 0, 0, client.right, client.bottom, m_buffer->dc(), 0, 0, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT ImageTabBar::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_list && m_list->m_hWnd) {
        // Only the window goes here; the object stays in m_list until release.
        m_list->DestroyWindow();
    }
    return 0;
}

void ImageTabBar::paintTabs(HDC dc) {
    {
        // The background goes in first, as the tabs lie on top of it. The block ends the life of
        // these three bitmaps before drawTab loads its own.
        BitmapDC left, middle, right;
        left.load(dc, 409);
        left.drawPart(0, 0, 2, 71, 0, 116);
        middle.load(dc, 408);
        middle.stretch(3, 0, 476, 71, 0, 116, 2, 71);
        right.load(dc, 410);
        right.drawPart(478, 0, 2, 71, 0, 116);
    }
    if (m_tabCount < 2) {
        return;
    }
    for (int i = 0; i < m_tabCount && (size_t)i < m_rects.size(); ++i) {
        drawTab(dc, i);
    }
}

void ImageTabBar::drawTab(HDC dc, int index) {
    const bool selected = index == m_selected;
    UINT leftId = selected ? m_selectedLeft : m_normalLeft;
    UINT rightId = selected ? m_selectedRight : m_normalRight;
    const UINT middleId = selected ? m_selectedMiddle : m_normalMiddle;
    // Neighbours of the selected tab get a special piece on the side that touches it. With tab 1
    // of three selected, tab 0 takes 616 on its right and tab 2 takes 615 on its left.
    if (index - 1 == m_selected) {
        leftId = m_leftBesideSelected;
    }
    if (index + 1 == m_selected) {
        rightId = m_rightBesideSelected;
    }
    const RECT& r = m_rects[(size_t)index]; // x, y, width, height
    BitmapDC left, middle, right;
    left.load(dc, leftId);
    middle.load(dc, middleId);
    right.load(dc, rightId);
    left.draw(r.left, r.top);
    // The middle fills what the two end pieces leave of the tab's width, and nothing when they are
    // already wider than the tab.
    middle.stretch(r.left + left.width(), r.top, std::max(0, (int)r.right - left.width() - right.width()),
                   middle.height(), 0, 0, 0, 0);
    right.draw(r.left + r.right - right.width(), r.top);

    FontSelector font(dc);
    font.select(selected ? 25 : 22, 700);
    const COLORREF old = SetTextColor(dc, selected ? 0xFFFFFF : 0xDED4D2);
    // Turns width and height into the edges DrawTextW expects: {190, 12, 135, 53} becomes {190,
    // 12, 325, 65}.
    RECT text{r.left, r.top, r.left + r.right, r.top + r.bottom};
    const std::wstring& title = m_titles[(size_t)index];
    DrawTextW(dc, title.c_str(), (int)title.size(), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, old);
}
