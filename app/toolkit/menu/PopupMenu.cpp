/*
 * Shows a menu model as a popup window and reports the chosen row to its owner. show measures the
 * rows, creates and places the window; from then on the popup ends with its window. A press
 * highlights a row and a release on the same row chooses it, but the command goes out only from
 * the destructor, after the window has been hidden. Painting and hit testing walk the rows alike
 * from firstRowTop, and the rectangles stored in the records let repaintItem redraw a single row.
 */
#include "toolkit/menu/PopupMenu.h"

#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/GdiKit.h"
#include "toolkit/tableview/ImageUtil.h"

namespace {

constexpr COLORREF kPressedFill = RGB(155, 161, 137);
constexpr COLORREF kPlainText = RGB(120, 120, 120);
constexpr COLORREF kHighlightedText = RGB(255, 255, 255);
constexpr COLORREF kHeaderText = RGB(255, 255, 255);
constexpr COLORREF kCheckedText = RGB(0, 0, 0);
constexpr int kIconColumn = 70;
constexpr int kMarkColumn = 50;
constexpr int kTextLeft = 70;
// Covers the 70 left of the label and leaves 30 to its right.
constexpr int kWidthPadding = 100;
constexpr int kMinPaintSize = 5;
constexpr DWORD kCloserPollMs = 330;

// A PNG resource at its own size, centred in a column of the given width at the row's left.
void drawCentredPng(HDC dc, UINT id, const RECT& row, int column) {
    ItemImageBMP* cell = ImageUtil::loadImageResource(classlibResourceInstance(), id, ImageUtil::kPng);
    if (!cell) {
        return;
    }
    // A 40 wide image in a column of 70 starts 15 from the row's left edge; one wider than the
    // column sticks out evenly on both sides.
    const int left = row.left + (column - cell->width) / 2;
    const int top = row.top + (row.bottom - row.top - cell->height) / 2;
    const RECT at{left, top, left + cell->width, top + cell->height};
    ImageUtil::DrawPNG(dc, cell, at);
    delete cell;
}

COLORREF textColour(MenuModel* item) {
    if (item->isNonSelectable()) {
        return kHeaderText;
    }
    // A radio row takes its colour from the check, not from the highlight, because pressing it
    // checks it at once.
    if (item->isRadioItem()) {
        return item->isChecked() ? kCheckedText : kPlainText;
    }
    return item->isHighlighted() ? kHighlightedText : kPlainText;
}

// Background, icon and label of a row.
void drawMenuItemFace(MenuModel* item, HDC dc, const RECT& rect, UINT format) {
    const MenuItemRecord& record = item->record();
    // An id of 0 means no bitmap. A highlighted row without a pressed bitmap gets the plain
    // pressed fill, even if it has a normal one.
    const uint32_t background = item->isHighlighted() ? record.pressedBitmap : record.normalBitmap;
    if (background) {
        drawCappedImage(dc, background, rect);
    } else {
        fillRect(dc, rect, item->isHighlighted() ? kPressedFill : RGB(255, 255, 255));
    }
    if (record.icon) {
        drawCentredPng(dc, record.icon, rect, kIconColumn);
    }
    if (!record.text.empty()) {
        RECT textRect = rect;
        // A header keeps the full width so that its label is centred in the row; other labels
        // start at 70, with or without an icon.
        if (!item->isNonSelectable()) {
            textRect.left = rect.left + kTextLeft;
        }
        // Transparent mode lets the background show behind the letters. Mode and colour are put
        // back because the same DC goes on to draw the following rows.
        const int mode = SetBkMode(dc, TRANSPARENT);
        const COLORREF previous = SetTextColor(dc, textColour(item));
        DrawTextW(dc, record.text.c_str(), -1, &textRect, format | DT_NOPREFIX);
        SetTextColor(dc, previous);
        SetBkMode(dc, mode);
    }
}

constexpr UINT kRowFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

class EmptyDrawer : public MenuItemDrawer {
public:
    // Nothing is drawn, yet the row still takes up its height in the paint loop.
    void draw(MenuModel*, HDC, const RECT&) override {}
};

class PlainDrawer : public MenuItemDrawer {
public:
    void draw(MenuModel* item, HDC dc, const RECT& rect) override {
        drawMenuItemFace(item, dc, rect, kRowFormat);
    }
};

class HeaderDrawer : public MenuItemDrawer {
public:
    void draw(MenuModel* item, HDC dc, const RECT& rect) override {
        drawMenuItemFace(item, dc, rect, kRowFormat | DT_CENTER);
    }
};

class RadioDrawer : public MenuItemDrawer {
public:
    void draw(MenuModel* item, HDC dc, const RECT& rect) override {
        drawMenuItemFace(item, dc, rect, kRowFormat);
        const MenuItemRecord& record = item->record();
        // The mark is drawn after the face, so it lies over an icon in the same place.
        const uint32_t mark = item->isChecked() ? record.checkedMarkImage : record.uncheckedMarkImage;
        if (mark) {
            drawCentredPng(dc, mark, rect, kMarkColumn);
        }
    }
};

} // namespace

std::unique_ptr<MenuItemDrawer> createMenuItemDrawer(MenuModel* item) {
    // The order decides when several bits are set: a check item gets the empty drawer even if it
    // is also a radio item, and a radio item is drawn even with kMenuUndrawn.
    if (item->isCheckItem()) {
        return std::make_unique<EmptyDrawer>();
    }
    if (item->isRadioItem()) {
        return std::make_unique<RadioDrawer>();
    }
    if (item->isSeparator()) {
        return std::make_unique<EmptyDrawer>();
    }
    if (item->isNonSelectable()) {
        return std::make_unique<HeaderDrawer>();
    }
    if (item->isUndrawn()) {
        return std::make_unique<EmptyDrawer>();
    }
    return std::make_unique<PlainDrawer>();
}

// Takes ownership of the model; the destructor deletes it.
PopupMenu::PopupMenu(MenuModel* model) : BaseWindow(kPopupMenuTemplate), m_model(model) {}

PopupMenu::~PopupMenu() {
    delete m_model;
    m_model = nullptr;
    // Uses the copied command id, since the chosen row has just been deleted with the model.
    // SendMessageW returns only after the owner has handled the command.
    if (m_chosen && m_owner) {
        ::SendMessageW(m_owner, WM_COMMAND, m_chosenCommandId, 0);
    }
}

// The popup must be created with new. With a null or empty model, or when the window cannot be
// created, it deletes itself and returns null, and the caller must not use it again.
HWND PopupMenu::show(HWND owner, int x, int y) {
    std::unique_ptr<MenuItemIterator> rows(m_model ? m_model->createIterator() : nullptr);
    if (!rows) {
        delete this;
        return nullptr;
    }
    m_owner = owner;
    int width = 0;
    int height = 0;
    {
        HDC dc = ::GetDC(owner);
        FontSelector font(dc);
        // The same font as in onPaint, so that the measured widths fit the drawn labels.
        font.select(kPopupMenuFontHeight, FW_NORMAL);
        while (MenuModel* row = rows->next()) {
            const std::wstring& text = row->record().text;
            if (!text.empty()) {
                SIZE extent{};
                GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
                // The widest label counts: 180 pixels of text make a window 280 wide. Rows without
                // text add only their height.
                width = std::max(width, static_cast<int>(extent.cx) + kWidthPadding);
            }
            height += row->height();
        }
        // Explicit, because the selector's scope ends only after the DC has been given back.
        font.release();
        ::ReleaseDC(owner, dc);
    }
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Seventeen rows of 50 make 850, too much for a screen 800 high; the window then gets the
    // screen height less the margin.
    if (height > screenHeight) {
        m_tall = 1;
        height = screenHeight - kPopupMenuTallMargin;
    }
    m_autoDelete = 0;
    if (!create(owner, 0)) {
        delete this;
        return nullptr;
    }
    // Making the window topmost and then taking that back puts it above the others without keeping
    // it there. It then comes to the foreground, so that losing the focus later can close it.
    const POINT at = placeWindow(x, y, width, height);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, at.x, at.y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetForegroundWindow(m_hWnd);
    m_autoDelete = 1;
    return m_hWnd;
}

POINT PopupMenu::placeWindow(int x, int y, int w, int h) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Starts as the whole screen, which stays in force if the system call fails.
    RECT work{0, 0, screenWidth, screenHeight};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    POINT at{x, y};
    // A popup that would cross the right edge opens to the left of the point: x 400 with width 200
    // on a screen 480 wide becomes 200.
    if (at.x + w > screenWidth) {
        at.x -= w;
    }
    if (at.y + h > screenHeight) {
        at.y -= h;
        // A popup flipped upwards stops at the top of the work area.
        if (at.y < work.top) {
            at.y = work.top;
        }
    }
    // Reached when flipping left overshoots or the caller passed a negative x. With x 100, width
    // 400 and screen 480, x becomes -300 and then 40, the centred position.
    if (at.x < 0) {
        at.x = (screenWidth - w) / 2;
    }
    if (at.y < 0) {
        at.y = (screenHeight - h) / 2;
    }
    return at;
}

void PopupMenu::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (client.right < kMinPaintSize || client.bottom < kMinPaintSize || !m_model) {
        return; // hidden at 1 x 1 after a row was chosen
    }
    OffscreenBuffer buffer;
    if (!buffer.create(m_hWnd, client.right, client.bottom)) {
        return;
    }
    HDC memory = buffer.dc();
    FontSelector font(memory);
    font.select(kPopupMenuFontHeight, FW_NORMAL);
    int y = firstRowTop();
    // Rows that would start below the window are skipped and keep the rectangle they had.
    for (int i = 0; i < m_model->itemCount() && y <= client.bottom; ++i) {
        MenuModel* row = m_model->itemAt(i);
        const RECT rect{0, y, client.right, y + row->height()};
        // repaintItem later copies the row to this place.
        row->record().rect = rect;
        createMenuItemDrawer(row)->draw(row, memory, rect);
        y += row->height();
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    font.release();
}

void PopupMenu::repaintItem(MenuModel* item) {
    const RECT stored = item->record().rect;
    const int width = stored.right - stored.left;
    const int height = item->height();
    // A row that has never been painted or hit has an empty rectangle, so there is no place to
    // draw it.
    if (width <= 0 || height <= 0) {
        return;
    }
    OffscreenBuffer buffer;
    if (!buffer.create(m_hWnd, width, height)) {
        return;
    }
    HDC memory = buffer.dc();
    {
        FontSelector font(memory);
        font.select(kPopupMenuFontHeight, FW_NORMAL);
        createMenuItemDrawer(item)->draw(item, memory, RECT{0, 0, width, height});
    }
    // Draws straight to the window without waiting for WM_PAINT, so the pressed look is visible
    // before onLButtonDown clears the flag.
    HDC dc = ::GetDC(m_hWnd);
    BitBlt(dc, stored.left, stored.top, width, height, memory, 0, 0, SRCCOPY);
    ::ReleaseDC(m_hWnd, dc);
}

MenuModel* PopupMenu::rowAt(POINT point, bool skipParents) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int y = firstRowTop();
    for (int i = 0; i < m_model->itemCount() && y <= client.bottom; ++i) {
        MenuModel* row = m_model->itemAt(i);
        const RECT rect{0, y, client.right, y + row->height()};
        // Advanced before the continue, so that skipped rows still push the later ones down: after
        // a row of 50 and a separator of 2, the next one starts 52 lower.
        y += row->height();
        if (row->isSeparator() || row->isNonSelectable() || (skipParents && row->hasItems())) {
            continue;
        }
        if (PtInRect(&rect, point)) {
            row->record().rect = rect;
            return row;
        }
    }
    return nullptr;
}

void PopupMenu::onLButtonDown(LPARAM lParam) {
    ::SetCapture(m_hWnd);
    m_previousCheckedId = 0;
    if (!m_model) {
        return;
    }
    // Rows with children count here but not on release, so they can be pressed but not chosen.
    MenuModel* row = rowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, false);
    if (!row) {
        return;
    }
    MenuItemRecord& record = row->record();
    record.flags |= kMenuHighlighted;
    if (row->isRadioItem()) {
        m_previousCheckedId =
            m_model->checkRadioItem(record.radioFirstId, record.radioLastId, record.commandId);
        // The id itself is tested too: 0 means nothing was checked before, yet findItem(0) can
        // return a separator. The pressed row is left out because it is repainted below anyway.
        if (MenuModel* previous = m_model->findItem(m_previousCheckedId);
            previous && previous != row && m_previousCheckedId) {
            repaintItem(previous);
        }
    } else if (row->isCheckItem()) {
        record.flags |= kMenuChecked;
    }
    repaintItem(row);
    // The pressed look stays on the screen until the next repaint; the model forgets it at once.
    record.flags &= ~kMenuHighlighted;
    // A radio row keeps its check for now; onLButtonUp uses m_previousCheckedId to hand it back if
    // the stylus leaves the row.
    if (!row->isRadioItem()) {
        record.flags &= ~kMenuChecked;
    }
    m_pressedItem = row;
}

void PopupMenu::onLButtonUp(LPARAM lParam) {
    ::ReleaseCapture();
    if (!m_model) {
        return;
    }
    MenuModel* row = rowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, true);
    if (row && row == m_pressedItem) {
        if (row->isRadioItem() || row->isCheckItem()) {
            row->record().flags |= kMenuChecked;
        }
        // Set before the window is hidden: hiding can take the focus away, and onKillFocus would
        // otherwise destroy the window at that moment.
        m_chosen = 1;
        m_chosenCommandId = row->commandId();
        ::MoveWindow(m_hWnd, 0, 0, 1, 1, TRUE);
        ::ShowWindow(m_hWnd, SW_HIDE);
        HANDLE thread = CreateThread(nullptr, 0, closerThread, m_hWnd, 0, nullptr);
        if (thread) {
            // Gives up only the handle; the thread keeps running.
            CloseHandle(thread);
        } else {
            ::DestroyWindow(m_hWnd); // no thread to spare: close it here, the command still goes out
        }
        return;
    }
    if (m_pressedItem) {
        const MenuItemRecord& record = m_pressedItem->record();
        // Released elsewhere: if 5 was checked and the press moved the check to 7, this moves it
        // back to 5 and redraws both rows.
        if (m_pressedItem->isRadioItem() && m_previousCheckedId) {
            m_model->checkRadioItem(record.radioFirstId, record.radioLastId, m_previousCheckedId);
            if (MenuModel* previous = m_model->findItem(m_previousCheckedId)) {
                repaintItem(previous);
            }
        }
        repaintItem(m_pressedItem);
        m_pressedItem = nullptr;
    }
}

DWORD WINAPI PopupMenu::closerThread(LPVOID window) {
    platform::nameThread("menu-closer");
    auto* hwnd = static_cast<HWND>(window);
    // Gets the window handle, not the object, so the wait also ends if the window has already
    // gone.
    while (::IsWindow(hwnd) && ::IsWindowVisible(hwnd)) {
        Sleep(kCloserPollMs);
    }
    // Runs on the window's own thread: the popup's deletion and its command happen there.
    ::DestroyWindow(hwnd);
    return 0;
}

void PopupMenu::onKillFocus() {
    // After a choice the closing is already under way.
    if (m_chosen) {
        return;
    }
    POINT tap{};
    ::GetCursorPos(&tap);
    // Both are in screen coordinates. A tap inside the anchor leaves the popup open; an empty
    // anchor contains no point, so any loss of focus closes it.
    if (!PtInRect(&m_anchorRect, tap)) {
        ::DestroyWindow(m_hWnd);
    }
}
