// The table view's data, resources, layout, painting pipeline and scroll bar. The row painters are in
// TableViewPainters.cpp, the finger and the timers in TableViewInput.cpp.
#include "toolkit/tableview/TableView.h"

#include <algorithm>

#include "platform/debug.h"
#include "toolkit/GdiKit.h"
#include "toolkit/tableview/ImageUtil.h"

namespace {

constexpr const wchar_t* kSource = L".\\TableView\\TableView";

void reportError(int line, const wchar_t* message) {
    NKDbgPrintfW(L"[ERROR : %s line %d:] ", kSource, line);
    NKDbgPrintfW(L"%s", message);
}

// The format must hold exactly one %d, which receives the id.
void reportImage(int line, const wchar_t* format, int id) {
    NKDbgPrintfW(L"[ERROR : %s line %d:] ", kSource, line);
    NKDbgPrintfW(format, id);
}

} // namespace

CTableView::CTableView(int left, int top, int right, int bottom, int visibleRows, int rowHeight)
    : TableViewRows(nullptr, 480), m_visibleRows(visibleRows), m_bounds{left, top, right, bottom},
      m_screenWidth(480) {
    setRowHeight(rowHeight);
}

CTableView* CTableView::create(int left, int top, int right, int bottom, int visibleRows, int rowHeight) {
    return new CTableView(left, top, right, bottom, visibleRows, rowHeight);
}

CTableView::~CTableView() {
    TableViewRows::removeAllItems();
    if (m_bufferDC) {
        // The buffer's original objects go back first, because GDI will not delete a bitmap or pen
        // that is still selected. The buffer font is a member and is deleted after this body, when
        // the DC is gone.
        SelectObject(m_bufferDC, m_oldFont);
        SelectObject(m_bufferDC, m_oldPen);
        SelectObject(m_bufferDC, m_oldBitmap);
        DeleteObject(m_bufferBitmap);
        DeleteDC(m_bufferDC);
    }
    if (m_separatorPen) {
        DeleteObject(m_separatorPen);
    }
    if (m_window) {
        KillTimer(m_window, kTimerFling);
        KillTimer(m_window, kTimerTopBounce);
        KillTimer(m_window, kTimerBottomBounce);
        KillTimer(m_window, kTimerFade);
        // A list destroyed while it is pressed or sliding leaves no timer behind on its host.
        KillTimer(m_window, kTimerPressDelay);
        KillTimer(m_window, kTimerEditIn);
        KillTimer(m_window, kTimerEditOut);
    }
}

void CTableView::setScreenSize(int width, int height) {
    m_screenWidth = width;
    m_screenHeight = height;
    setScreenWidth(width);
    if (m_bufferDC) {
        // The buffer follows the screen: drop it, the next paint or style makes a new one.
        SelectObject(m_bufferDC, m_oldFont);
        SelectObject(m_bufferDC, m_oldPen);
        SelectObject(m_bufferDC, m_oldBitmap);
        DeleteObject(m_bufferBitmap);
        DeleteDC(m_bufferDC);
        // A null m_bufferDC is what makes ensureBuffer build again. The separator pen and the
        // buffer font survive and are selected into the new DC.
        m_bufferDC = nullptr;
        m_bufferBitmap = nullptr;
    }
}

// The background image comes first because its width places the bar against the right edge of the
// list. A failed image ends the method, so the later pieces and the row images are not loaded; an
// id of 0 or less for a thumb piece is just skipped.
void CTableView::CreateScrollBar(HINSTANCE instance, int imageKind, int backgroundId, int topId, int middleId,
                                 int bottomId) {
    if (!instance) {
        reportError(__LINE__, L"ResoruceDll Load Fail\r\n");
        return;
    }
    m_instance = instance;
    setInstance(instance);
    if (backgroundId < 1) {
        reportError(__LINE__, L"CTableView::CreateScrollBar -> ScrollBar Background Index NULL\r\n");
        return;
    }
    m_scrollBarBackground.reset(ImageUtil::loadImage(instance, (UINT)backgroundId, 0, 0, imageKind));
    // Both tests are needed: a missing PNG gives null, a missing bitmap gives a cell of width 0.
    if (!m_scrollBarBackground || m_scrollBarBackground->width <= 0) {
        m_scrollBarBackground.reset();
        reportImage(__LINE__, L"CTableView::CreateScrollBar - Resource Index : [%d] Error!!\r\n",
                    backgroundId);
        return;
    }
    // With a right edge of 480 and a background 12 wide, the bar starts at x = 468.
    const int x = m_bounds.right - m_scrollBarBackground->width;
    const int y = m_bounds.top;
    m_scrollBarBackground->x = x;
    m_scrollBarBackground->y = y;
    const int ids[3] = {topId, middleId, bottomId};
    std::unique_ptr<ItemImageBMP>* parts[3] = {&m_thumbTop, &m_thumbMiddle, &m_thumbBottom};
    // All three pieces fade with a constant alpha. The two ends also use the key colour, while the
    // middle (i == 1) does not and so is stretched by a direct AlphaBlend. Their y changes with
    // every paint.
    for (int i = 0; i < 3; ++i) {
        if (ids[i] <= 0) {
            continue;
        }
        parts[i]->reset(ImageUtil::loadImage(instance, (UINT)ids[i], x, y, imageKind));
        if (!*parts[i] || (*parts[i])->width <= 0) {
            parts[i]->reset();
            reportImage(__LINE__, L"CTableView::CreateScrollBar - Resource Index : [%d] Error!!\r\n", ids[i]);
            return;
        }
        (*parts[i])->alphaOn = true;
        (*parts[i])->transparent = i != 1;
    }
    // Kind 0 loads these as bitmaps, whatever kind the scroll bar images have.
    AddImageOnTableCell(instance, 0, 485, 484);
}

// The two images are independent: a failure of the first does not stop the second. An id below 1
// keeps the image held so far, a failed load clears it.
void CTableView::AddImageOnTableCell(HINSTANCE instance, int imageKind, int focusId, int pressId) {
    if (!instance) {
        reportError(__LINE__, L"Resoruce Load Fail\r\n");
        return;
    }
    if (focusId < 1) {
        reportError(__LINE__, L"CTableView::AddImageOnTableCell -> Focus Image Index NONE\r\n");
    } else {
        m_focusImage.reset(ImageUtil::loadImage(instance, (UINT)focusId, 0, 0, imageKind));
        if (!m_focusImage || m_focusImage->width <= 0) {
            m_focusImage.reset();
            reportImage(__LINE__, L"CTableView::AddImageOnTableCell - Resource Index : [%d] Error!!\r\n",
                        focusId);
        }
    }
    if (pressId < 1) {
        reportError(__LINE__, L"CTableView::AddImageOnTableCell -> Press Image Index NONE\r\n");
    } else {
        m_pressImage.reset(ImageUtil::loadImage(instance, (UINT)pressId, 0, 0, imageKind));
        if (!m_pressImage || m_pressImage->width <= 0) {
            m_pressImage.reset();
            reportImage(__LINE__, L"CTableView::AddImageOnTableCell - Resource Index : [%d] Error!!\r\n",
                        pressId);
        }
    }
}

// Creates the off-screen bitmap on first use. On failure m_bufferDC is null again, so the next
// call retries.
bool CTableView::ensureBuffer() {
    if (m_bufferDC) {
        return true;
    }
    HDC screen = GetDC(m_window);
    m_bufferDC = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC, since a fresh memory DC holds a monochrome bitmap and
    // would yield another one.
    m_bufferBitmap =
        m_bufferDC ? CreateCompatibleBitmap(screen, m_screenWidth, m_screenHeight + 40) : nullptr;
    ReleaseDC(m_window, screen);
    if (!m_bufferBitmap) {
        if (m_bufferDC) {
            DeleteDC(m_bufferDC);
            m_bufferDC = nullptr;
        }
        return false;
    }
    m_oldBitmap = SelectObject(m_bufferDC, m_bufferBitmap);
    if (!m_separatorPen) {
        // A COLORREF is 0x00BBGGRR, so this is red C2, green C5, blue D4.
        m_separatorPen = CreatePen(PS_SOLID, 1, 0xD4C5C2);
    }
    m_oldPen = SelectObject(m_bufferDC, m_separatorPen);
    // The transit summary line and its line spacing use whatever font the buffer holds: the table view's
    // own face at the size of its row texts, so that the lines below it do not overlap.
    if (!m_bufferFont.handle) {
        m_bufferFont.create(22, 400);
    }
    m_oldFont = SelectObject(m_bufferDC, m_bufferFont.handle);
    return true;
}

void CTableView::onStyleSet() {
    if (ensureBuffer()) {
        fillRectXYWH(m_bufferDC, 0, 0, m_screenWidth, m_screenHeight + 40, 0xFFFFFF);
    }
    if (style() == 11) {
        m_visibleRows = visibleRowCount();
    }
    if (style() == 10) {
        const ItemImageBMP* box = styleImage(kCheckBox);
        const POINT place = TableViewRows::checkBoxPlace();
        // Without a box image the rectangle is empty, but its corner is still set.
        m_checkBoxPlace =
            RECT{place.x, place.y, place.x + (box ? box->width : 0), place.y + (box ? box->height : 0)};
    }
    if (rowButtonsOn()) {
        const ItemImageBMP* pressed = styleImage(kRowButtonPressed);
        const int w = pressed ? pressed->width : 0;
        const int h = pressed ? pressed->height : 0;
        // The button sits 21 pixels from the right edge. On a screen 480 wide, an image of 60 x 40
        // gives (399, 18)-(459, 58).
        m_rowButtonRect = RECT{m_screenWidth - w - 21, 18, m_screenWidth - 21, 18 + h};
    }
}

TableItem* CTableView::getItem(int index) const {
    // A negative index gives null without a report, unlike an index past the end.
    if (index < 0) {
        return nullptr;
    }
    if (itemCount() == 0) {
        reportError(__LINE__, L"Object(m_vtrItem) is NULL\r\n");
        return nullptr;
    }
    if ((size_t)index >= itemCount()) {
        reportError(__LINE__, L"Object(m_vtrItem) Size Over\r\n");
        return nullptr;
    }
    return item((size_t)index);
}

void CTableView::removeLastItem() {
    if (itemCount() > 0) {
        removeItem(itemCount() - 1);
    }
}

void CTableView::removeAllItems() {
    TableViewRows::removeAllItems();
}

void CTableView::removeMarkedItems() {
    // Going backwards keeps the indices of the rows still to be visited valid while rows are
    // removed.
    for (size_t i = itemCount(); i-- > 0;) {
        if (item(i)->mark != 0) {
            removeItem(i);
        }
    }
    // Row tops, item count and thumb length still describe the old rows until this runs.
    relayout();
}

void CTableView::setAllMarks(int mark) {
    for (size_t i = 0; i < itemCount(); ++i) {
        item(i)->mark = mark;
    }
}

int CTableView::isItemMarked(int index) const {
    // An index out of range reads as 0, the same as an unmarked row.
    return index >= 0 && (size_t)index < itemCount() ? item((size_t)index)->mark : 0;
}

void CTableView::setValueOfItem1005(int value) {
    for (size_t i = 0; i < itemCount(); ++i) {
        TableItem* row = item(i);
        // The record is read as starting with a 32-bit integer, so a row's userData must be null
        // or point to such a record. The search stops at the first match.
        if (row->userData && *static_cast<const int32_t*>(row->userData) == 1005) {
            row->value = value;
            return;
        }
    }
}

void* CTableView::selectedItemData() const {
    // The selected index can outlive its row when rows are removed, so it is checked here.
    if (m_selectedIndex < 0 || (size_t)m_selectedIndex >= itemCount()) {
        return nullptr;
    }
    return item((size_t)m_selectedIndex)->userData;
}

void CTableView::setFocusedItem(int index) {
    m_focusedIndex = index < 0 ? 0 : index;
    m_focusOn = true;
}

void CTableView::setBottom(int bottom) {
    m_bounds.bottom = bottom;
    // The thumb length is computed from view(), so it must be refreshed with the bounds.
    relayout();
}

// Builds m_rowTops with one entry more than there are rows, the last being the content height:
// heights 80, 100, 80 give 0, 80, 180, 260. Run it after rows or heights change, because rowAt and
// paint index this table.
void CTableView::relayout() {
    m_itemCount = (int)itemCount();
    m_rowTops.assign(1, 0);
    int sum = 0;
    for (size_t i = 0; i < itemCount(); ++i) {
        sum += item(i)->height;
        m_rowTops.push_back(sum);
    }
    m_contentHeight = sum;
    // Leaves before the division by a content height of 0.
    if (itemCount() == 0) {
        m_thumbLength = 0;
        return;
    }
    const float v = (float)view();
    // The thumb takes the share of the view that the view takes of the content, but at least 60:
    // view 600 and content 2400 give 150, content 12000 would give 30 and becomes 60.
    m_thumbLength = std::max(60, (int)(v * (v / (float)m_contentHeight)));
}

// Finds the row at a content coordinate, clamped to the first and last row. An empty list gives 0,
// which equals m_itemCount, so callers must compare the result with the count.
int CTableView::rowAt(int y) const {
    y = std::min(y, m_contentHeight - 1);
    y = std::max(y, 0);
    // Guesses from the default height of 80, then walks to the right row. With tops 0, 80, 180,
    // 260 and y = 170 the guess is 2, and the first loop steps back to 1.
    int g = std::min(y / 80, m_itemCount);
    while (g > 0 && y < m_rowTops[g]) {
        --g;
    }
    while (g < m_itemCount && y >= m_rowTops[g + 1]) {
        ++g;
    }
    return g;
}

int CTableView::hitTest(int, int y) {
    // The offset is negative once the list is scrolled, so subtracting it turns a view position
    // into a content position: y 30 at offset -160 is 190.
    const int g = rowAt(y - m_offset);
    // An empty list and a disabled row (value 1) return 0 and leave the previous selection alone.
    if (g < 0 || g >= m_itemCount || item((size_t)g)->value == 1) {
        return 0;
    }
    if (style() == 10 && editMode()) {
        m_editTapPending = true;
    }
    m_showPressed = true;
    m_tapCandidate = true;
    m_selectedIndex = g;
    return 1;
}

// Paints whole rows into the buffer, the first visible one at its top, then copies the part that
// belongs in the view. Scrolling by less than a row therefore changes just the copy's source or
// target position.
void CTableView::paint(HDC dc) {
    if (!ensureBuffer()) {
        return;
    }
    const int first = std::max(0, rowAt(-m_offset));
    const COLORREF background = (style() == 11 || style() == 17) ? 0xF3EEED : 0xFFFFFF;
    fillRectXYWH(m_bufferDC, 0, 0, m_screenWidth, m_screenHeight + 40, background);
    int y = 0;
    // The <= draws one row more than fits, to fill the space left when the first row is partly
    // scrolled out.
    for (int k = 0; k <= m_visibleRows && first + k < m_itemCount; ++k) {
        const int index = first + k;
        if (k > 0) {
            // The extra pixel leaves room for the line under the previous row.
            y += item((size_t)index - 1)->height + 1;
        }
        switch (style()) {
        case 14:
            drawRowStyle14(m_bufferDC, index, y);
            break;
        case 12:
            drawRowStyle12(m_bufferDC, index, y);
            break;
        case 17:
            drawRowStyle17(m_bufferDC, index, y + 7);
            break;
        default:
            drawRow(m_bufferDC, index, y);
            break;
        }
        if (style() != 17) {
            // The list's first row alone gets a line above it; later rows rely on the bottom line
            // of the row before.
            if (index == 0) {
                MoveToEx(m_bufferDC, 0, y, nullptr);
                LineTo(m_bufferDC, m_bounds.right, y);
            }
            const int bottom = y + item((size_t)index)->height;
            MoveToEx(m_bufferDC, 0, bottom, nullptr);
            LineTo(m_bufferDC, m_bounds.right, bottom);
        }
    }
    // Rows of 80 at offset -100 give first = 1 and skip = 20, the part of row 1 above the view. At
    // offset 30 skip is 0 and gap is 30, so the list appears 30 pixels lower.
    const int skip = std::max(0, -(m_rowTops[(size_t)first] + m_offset));
    const int gap = std::max(m_offset, 0);
    // A list pulled down further than its height shows nothing of its own.
    const int height = std::max(0, view() - gap);
    BitBlt(dc, m_bounds.left, m_bounds.top + gap, m_bounds.right - m_bounds.left, height, m_bufferDC, 0, skip,
           SRCCOPY);
    // Drawn on the target after the copy, so the bar lies over the rows and does not move with
    // them.
    if (m_scrollBarVisible) {
        drawScrollBar(dc);
    }
}

void CTableView::drawScrollBar(HDC dc) {
    // A list that fits its view has nothing to scroll, and its thumb position would divide by zero.
    if (m_itemCount <= m_visibleRows || m_contentHeight <= view()) {
        return;
    }
    if (!m_scrollBarBackground || !m_thumbTop || !m_thumbMiddle || !m_thumbBottom) {
        return;
    }
    for (ItemImageBMP* part : {m_thumbTop.get(), m_thumbMiddle.get(), m_thumbBottom.get()}) {
        // Clamped before the cast, since a BYTE would wrap 300 to 44.
        part->alpha = (BYTE)std::clamp(m_scrollBarAlpha, 0, 255);
    }
    const int v = view();
    // Maps the scrolled distance onto the thumb's free travel. With view 600, content 2400, thumb
    // 150 and offset -900 this is 900 / 1800 * 448 = 224.
    const int pos = (int)((float)(-m_offset) / (float)(m_contentHeight - v) * (float)(v - m_thumbLength - 2));
    const int bgX = m_scrollBarBackground->x;
    const int bgY = m_scrollBarBackground->y;
    // Pulling the list past an end sends pos out of its range, and the limits here keep the ends
    // in place. For bgY 0 and pos 224 with that thumb, the top is 224 and the bottom piece starts
    // at 357.
    const int topY = std::max(0, bgY + pos);
    const int bottomY = std::min(bgY + pos + m_thumbLength - 10, v) - 7;
    m_thumbTop->y = topY;
    ImageUtil::DrawBitmap(dc, m_thumbTop.get());
    // The middle starts 5 pixels below the top piece's y and is stretched down to the bottom
    // piece.
    ItemImageBMP::DrawBitmap(dc, m_thumbMiddle.get(), bgX, topY + 5, bgX + 10, bottomY);
    m_thumbBottom->y = bottomY;
    ImageUtil::DrawBitmap(dc, m_thumbBottom.get());
}

// Switches the mode at once and leaves the movement to timers. Entering needs style 10; leaving
// works in every style and clears the marks before the slide runs.
void CTableView::setEditModeAnimated(bool on) {
    if (on) {
        if (style() != 10) {
            return;
        }
        TableViewRows::setEditMode(true);
        startTimer(kTimerEditIn, 20, nullptr);
        return;
    }
    TableViewRows::setEditMode(false);
    setAllMarks(0);
    // The entering slide is stopped first, so the two timers do not work against each other.
    stopTimer(kTimerEditIn, nullptr);
    startTimer(kTimerEditOut, 20, nullptr);
}

void CTableView::setEditMode(bool on) {
    if (on) {
        // Entering without the slide: the places the slide ends at.
        if (style() == 10) {
            TableViewRows::setEditMode(true);
            // The width set by onStyleSet is carried over, so the style must be set before this is
            // called.
            const int w = m_checkBoxPlace.right - m_checkBoxPlace.left;
            m_checkBoxPlace.left = 15;
            m_checkBoxPlace.right = 15 + w;
            setEditTextX(85);
            m_checkAlpha = 255;
        }
        return;
    }
    TableViewRows::setEditMode(false);
    setAllMarks(0);
    const int w = m_checkBoxPlace.right - m_checkBoxPlace.left;
    // A box up to 45 pixels wide is now wholly left of the screen: width 40 spans -45 to -5. The
    // text returns to x = 15, where the box stands in edit mode.
    m_checkBoxPlace.left = -45;
    m_checkBoxPlace.right = -45 + w;
    setEditTextX(15);
    m_checkAlpha = 0;
}
