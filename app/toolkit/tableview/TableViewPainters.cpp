// How one row of the table view is drawn into its buffer: the general painter (with the edit-mode check
// boxes, the row buttons and the transit summary of style 11) and the painters of styles 12, 14 and 17.
#include <algorithm>
#include <cwctype>

#include "platform/debug.h"
#include "toolkit/tableview/ImageUtil.h"
#include "toolkit/tableview/TableView.h"

namespace {

// Names the control in the trace lines of both painters' files' shared format, next to the line
// number that reportError receives.
constexpr const wchar_t* kSource = L".\\TableView\\TableView";
constexpr COLORREF kDisabledText = 0x98A5AA;
// COLORREF keeps blue in the high byte and red in the low one, so this is red 0xD1 with 0x0B of
// green and blue.
constexpr COLORREF kFareColor = 0x0B0BD1;
constexpr wchar_t kArrow = L'\u2192';

void reportError(int line, const wchar_t* message) {
    NKDbgPrintfW(L"[ERROR : %s line %d:] ", kSource, line);
    NKDbgPrintfW(L"%s", message);
}

// Uses whatever font the DC holds at the call. maxExtent limits the fit count, which is discarded
// here; the returned size is that of the whole string, so a wide text is not clipped to maxExtent.
SIZE measure(HDC dc, const std::wstring& text, int maxExtent) {
    SIZE size{};
    int fit = 0;
    GetTextExtentExPointW(dc, text.c_str(), (int)text.size(), maxExtent, &fit, nullptr, &size);
    return size;
}

// Measured in the cell's own font.
SIZE measureIn(HDC dc, HFONT font, const std::wstring& text, int maxExtent) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = measure(dc, text, maxExtent);
    SelectObject(dc, old);
    return size;
}

// A leading zero, a bullet or an empty text does not count as a fare, so such a cell is drawn as
// an ordinary line.
bool startsWithFareDigit(const std::wstring& text) {
    return !text.empty() && text[0] >= L'1' && text[0] <= L'9';
}

} // namespace

// All four conditions must hold: selection alone does not give the pressed look, the press must
// also be active and still count as a tap.
bool CTableView::pressedLook(int index) const {
    return m_showPressed && index == m_selectedIndex && m_pressActive && m_tapCandidate;
}

// The focus image goes first, so on a row that is both focused and pressed the pressed image is
// painted later, over it. Both span the screen width and the row's own height, which differs
// between rows.
void CTableView::drawBackgrounds(HDC dc, int index, TableItem* row, int y) {
    if (m_focusOn && index == m_focusedIndex && m_focusImage) {
        ItemImageBMP::DrawBitmap(dc, m_focusImage.get(), 0, y, m_screenWidth, y + row->height);
    }
    if (pressedLook(index) && m_pressImage) {
        ItemImageBMP::DrawBitmap(dc, m_pressImage.get(), 0, y, m_screenWidth, y + row->height);
    }
}

void CTableView::drawRow(HDC dc, int index, int y) {
    // A negative index becomes a huge size_t in the cast, and item() answers null for it as it
    // does for one past the end.
    TableItem* row = index < m_itemCount ? item((size_t)index) : nullptr;
    if (!row) {
        reportError(__LINE__, L"TableView Item Is NONE\r\n");
        return;
    }
    drawBackgrounds(dc, index, row, y);
    // The summary painter places every text cell itself and draws the icons from the row's codes,
    // so this style must not go on to the general cell drawing below.
    if (style() == 11) {
        drawTransitSummary(dc, row, y);
        drawRowButton(dc, row, y);
        return;
    }
    if (style() == 10) {
        if (ItemImageBMP* box = styleImage(kCheckBox)) {
            // One box image and one mark image serve all rows, so their position has to be written
            // again for each row just before drawing.
            box->x = m_checkBoxPlace.left;
            box->y = y + m_checkBoxPlace.top;
            drawImageCell(dc, box);
            ItemImageBMP* mark = styleImage(kCheckMark);
            if (row->mark && mark) {
                // The mark sits 4 pixels right of and 2 below the box corner, so it follows the
                // box when m_checkBoxPlace changes.
                mark->x = m_checkBoxPlace.left + 4;
                mark->y = y + m_checkBoxPlace.top + 2;
                drawImageCell(dc, mark);
            }
        }
    }
    drawTextCells(dc, row, y, pressedLook(index));
    for (auto& cell : row->imageCells) {
        // Centres the image in the row and overwrites the y it was given before: an image 30 high
        // in a row of 80 starts at y + 25.
        cell->y = y + (row->height - cell->height) / 2;
        drawImageCell(dc, cell.get());
    }
    if (rowButtonsOn()) {
        drawRowButton(dc, row, y);
    }
}

// A row whose first text equals string 58 gets no button. For the others rowButtonPressed picks
// the image, and nothing is drawn when that image was not loaded.
void CTableView::drawRowButton(HDC dc, TableItem* row, int y) {
    ItemText* first = row->textCell(0);
    if (first && first->text == loadText(58)) {
        return;
    }
    ItemImageBMP* pressed = styleImage(kRowButtonPressed);
    ItemImageBMP* image = row->rowButtonPressed ? pressed : styleImage(kRowButton);
    if (!image) {
        return;
    }
    image->x = m_rowButtonRect.left;
    // The pressed image's height is used in both states when it is loaded, so the button keeps its
    // top edge when it changes between normal and pressed.
    image->y = y + (row->height - (pressed ? pressed->height : image->height)) / 2;
    ImageUtil::drawPngCell(dc, image);
}

// Draws the summary character by character, because an icon follows an arrow in mid-line and the
// line may wrap at any character. lineOffset gathers the height of the wraps, and the detail lines
// below start from where the summary ended.
void CTableView::drawTransitSummary(HDC dc, TableItem* row, int y) {
    ItemText* summary = row->textCell(0);
    if (!summary) {
        return;
    }
    const std::wstring& text = summary->text;
    const int x0 = summary->x;
    const int y0 = summary->y;
    // A summary of 30 or more characters starts 10 pixels higher to leave room for its wrapped
    // lines.
    const int shift = text.size() >= 30 ? -10 : 0;
    const int baseY = y + y0 + shift;
    int x = x0 + 5;
    size_t nextCode = 0;
    if (!row->codes.empty()) {
        if (ItemImageBMP* icon = this->icon(row->codes[0])) {
            RECT r{x0, baseY, x0 + icon->width, baseY + icon->height};
            ImageUtil::DrawPNG(dc, icon, r);
            x = r.right + 5;
        }
        // The first code belongs to the icon before the text, so the arrows begin with the second.
        // With two codes and "A→B→C", the first arrow gets the second code's icon and the second
        // arrow gets none. The code is used up even when its icon is missing.
        nextCode = 1;
    }
    // The loop sets the colour for each character, so the DC's mode and colour are saved here and
    // put back after it.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    int lineOffset = 0;
    int h = 0;
    for (wchar_t ch : text) {
        const std::wstring one(1, ch);
        const SIZE size = measure(dc, one, m_screenWidth);
        h = size.cy;
        // Wraps before drawing, once the character would reach the last 10 pixels: on a screen 480
        // wide, x = 455 and a width of 20 give 475, past 470, so it moves to the next line.
        if (x + size.cx >= m_screenWidth - 10) {
            x = x0;
            lineOffset += h + 3;
        }
        SetTextColor(dc, ch == kArrow ? 0x707070 : summary->color);
        ExtTextOutW(dc, x, baseY - 5 + lineOffset, 0, nullptr, one.c_str(), 1, nullptr);
        x += size.cx;
        if (ch != kArrow) {
            continue;
        }
        // The k-th arrow takes the k-th code's icon; arrows beyond the codes have none.
        ItemImageBMP* icon = nextCode < row->codes.size() ? this->icon(row->codes[nextCode]) : nullptr;
        // Advances even when the icon was not loaded, so that later arrows stay matched to their
        // own codes.
        ++nextCode;
        if (!icon) {
            continue;
        }
        // Only the icon moves down here; its arrow has been drawn already and stays at the end of
        // the line above.
        if (x + icon->width >= 470) {
            x = x0;
            lineOffset += h;
        }
        RECT r{x + 4, baseY + lineOffset, x + 4 + icon->width, baseY + lineOffset + icon->height};
        ImageUtil::DrawPNG(dc, icon, r);
        // The icon starts 4 pixels after the arrow, so adding 7 leaves 3 pixels before the next
        // character.
        x += icon->width + 7;
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);

    // Lower edge of the last summary line, relative to the row. The shift counts twice, so a long
    // summary pulls the details up 20 pixels while it moves up 10 itself. With y0 = 25, no shift,
    // one line and h = 24 this is 44, and the details start at y + 83.
    const int bottom = y0 + 2 * shift - 5 + lineOffset + h;
    const int firstTop = y + bottom + 39;
    bool fareLine = false;
    int line = 0;
    for (size_t i = 1; i < row->textCells.size(); ++i) {
        ItemText* cell = row->textCells[i].get();
        const HFONT font = cell->font.handle;
        const int lineHeight = measure(dc, cell->text, 480).cy;
        const int xi = cell->x;
        // The fare line is put together from three parts side by side: the black label, the fare
        // in kFareColor and the next cell, if there is one. Each part starts where the measured
        // width of the one before it ends.
        if (i == 1 && startsWithFareDigit(cell->text)) {
            const std::wstring label = L"• " + loadText(92);
            drawText(dc, &label, xi, firstTop, m_screenWidth, false, font, 0x000000, row->value);
            int after = xi + measureIn(dc, font, label, 480).cx;
            drawText(dc, &cell->text, after, firstTop, m_screenWidth, false, font, kFareColor, row->value);
            after += measureIn(dc, font, cell->text, 480).cx;
            if (ItemText* next = row->textCell(2)) {
                drawText(dc, &next->text, after, firstTop, m_screenWidth, false, next->font.handle, 0x000000,
                         row->value);
                // The second cell has just been drawn behind the fare, so the loop must not give
                // it a line of its own.
                ++i;
            }
            fareLine = true;
            line = 1;
            continue;
        }
        const int top = firstTop + line * lineHeight;
        // A bullet is added only when there is no fare line and the text does not bring its own,
        // so "• ..." texts are not given two.
        if (!cell->text.empty() && cell->text[0] != L'•' && !fareLine) {
            const std::wstring bullet = L"•";
            drawText(dc, &bullet, xi, top, m_screenWidth, false, font, 0x000000, row->value);
            const int after = xi + measureIn(dc, font, bullet, 480).cx;
            drawText(dc, &cell->text, after, top, m_screenWidth, false, font, 0x000000, row->value);
        } else {
            drawText(dc, &cell->text, xi, top, m_screenWidth, false, font, 0x000000, row->value);
        }
        ++line;
    }
}

// Loads the bitmap anew at every call and frees it on return. The height of 197 matches the one
// that addBulletItem and addCarRouteSummaryItem give their rows; without the bitmap only the texts
// appear.
void CTableView::drawHeader(HDC dc, int y) {
    std::unique_ptr<ItemImageBMP> header(ImageUtil::loadImage(m_instance, 628, 0, 0, ImageUtil::kBitmap));
    if (header && header->bitmap) {
        ItemImageBMP::DrawBitmap(dc, header.get(), 0, y, m_screenWidth, y + 197);
    }
}

void CTableView::drawRowStyle14(HDC dc, int index, int y) {
    TableItem* row = index < m_itemCount ? item((size_t)index) : nullptr;
    if (!row) {
        reportError(__LINE__, L"TableView Item Is NONE\r\n");
        return;
    }
    // Row 0 is the header with its summary lines. Its cells share one layout place, so the index
    // spreads them 50 pixels apart.
    if (index == 0) {
        drawHeader(dc, y);
        for (size_t i = 0; i < row->textCells.size(); ++i) {
            ItemText* cell = row->textCells[i].get();
            drawText(dc, &cell->text, 35, y + cell->y + 50 * (int)i, cell->width - cell->x - 55, false,
                     cell->font.handle, 0x000000, 0);
        }
        return;
    }
    drawBackgrounds(dc, index, row, y);
    if (ItemImageBMP* icon = row->imageCell(0)) {
        // Puts the icon's top a quarter of the row down whatever the icon's height: 20 pixels in a
        // row of 80.
        icon->y = y + (row->height - row->height / 2) / 2;
        drawImageCell(dc, icon);
        // The first step and the last row carry no number, and the header is sequence 0. With 6
        // rows, sequences 2, 3 and 4 show 1, 2 and 3, while 1 and 5 show none.
        if (row->sequence > 1 && row->sequence < m_itemCount - 1) {
            const std::wstring number = std::to_wstring(row->sequence - 1);
            // The left and right edges come from the cell's layout bounds and the top and bottom
            // from the icon, so the number is centred on the icon's height. DT_VCENTER works only
            // together with DT_SINGLELINE.
            RECT r{icon->bounds.left, icon->y, icon->bounds.right, icon->y + icon->height};
            const int oldMode = SetBkMode(dc, TRANSPARENT);
            const COLORREF oldColor = SetTextColor(dc, 0xFFFFFF);
            DrawTextW(dc, number.c_str(), (int)number.size(), &r,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SetTextColor(dc, oldColor);
            SetBkMode(dc, oldMode);
        }
    }
    if (ItemImageBMP* status = row->imageCell(1)) {
        status->y = y + 10;
        drawImageCell(dc, status);
    }
    drawTextCells(dc, row, y, m_showPressed && index == m_selectedIndex);
}

void CTableView::drawRowStyle12(HDC dc, int index, int y) {
    TableItem* row = index < m_itemCount ? item((size_t)index) : nullptr;
    if (!row) {
        reportError(__LINE__, L"The tableView Item Is NONE\r\n");
        return;
    }
    // Ordinary rows are finished here; what follows the block is for row 0, the header with its
    // summary lines.
    if (index != 0) {
        drawBackgrounds(dc, index, row, y);
        drawTextCells(dc, row, y, m_showPressed && index == m_selectedIndex);
        if (ItemImageBMP* icon = row->imageCell(0)) {
            icon->y = y + (row->height - icon->height) / 2;
            drawImageCell(dc, icon);
        }
        return;
    }
    drawHeader(dc, y);
    for (size_t i = 0; i < row->textCells.size(); ++i) {
        ItemText* cell = row->textCells[i].get();
        const HFONT font = cell->font.handle;
        const int hi = measureIn(dc, font, cell->text, 480).cy;
        // Only the first cell can be the fare. It is drawn behind a measured label on the same
        // line, so the two can have different colours.
        if (i == 0 && startsWithFareDigit(cell->text)) {
            const std::wstring label = L"• 교통요금 :";
            const int labelWidth = measureIn(dc, font, label, 480).cx;
            drawText(dc, &label, cell->x, y + cell->y, cell->x + labelWidth + 10, false, font, 0x000000,
                     row->value);
            drawText(dc, &cell->text, cell->x + labelWidth, y + cell->y, 400, false, font, kFareColor,
                     row->value);
            continue;
        }
        const std::wstring line = L"• " + cell->text;
        // The cells share one y and are spread by index: with a text height of 24 the third cell
        // lies 2 * 31 = 62 pixels below the first. The bullet is added here, so the texts should
        // come without one.
        drawText(dc, &line, cell->x, y + cell->y + (int)i * (hi + 7), 480, false, font, 0x333333, row->value);
    }
}

void CTableView::drawRowStyle17(HDC dc, int index, int y) {
    TableItem* row = index < m_itemCount ? item((size_t)index) : nullptr;
    if (!row) {
        reportError(__LINE__, L"The tableView Item Is NONE\r\n");
        return;
    }
    // Together with the 4 pixel offset of top this leaves 4 pixels free above and below the
    // background: 92 in a row of 100, 72 in one of 80.
    const int ch = row->height == 100 ? 92 : 72;
    const int top = y + 4;
    // Slots 0 to 2 are the left, middle and right pieces of the normal background, 3 to 5 those of
    // the pressed one, in the order in which setStyle loads them.
    auto image = [this](int slot) { return styleImage(kRowBackground0 + slot); };
    if (m_showPressed && index == m_selectedIndex) {
        // m_pressImage is only a condition here; the three pressed pieces are painted in its
        // place.
        if (m_pressActive && m_tapCandidate && m_pressImage) {
            if (ItemImageBMP* left = image(3)) {
                left->x = 16;
                left->y = top;
                ImageUtil::DrawBitmap(dc, left);
            }
            if (ItemImageBMP* middle = image(4)) {
                ItemImageBMP::DrawBitmap(dc, middle, 20, top, 465, top + ch);
            }
            if (ItemImageBMP* right = image(5)) {
                right->x = m_screenWidth - 19;
                right->y = top;
                ImageUtil::DrawBitmap(dc, right);
            }
        }
    } else {
        if (ItemImageBMP* left = image(0)) {
            ItemImageBMP::DrawBitmap(dc, left, 16, top, 16 + left->width, top + ch);
        }
        if (ItemImageBMP* middle = image(1)) {
            ItemImageBMP::DrawBitmap(dc, middle, 20, top, 465, top + ch);
        }
        if (ItemImageBMP* right = image(2)) {
            ItemImageBMP::DrawBitmap(dc, right, m_screenWidth - 19, top, m_screenWidth - 19 + right->width,
                                     top + ch);
        }
    }
    if (ItemImageBMP* icon = row->imageCell(0)) {
        icon->x = 34;
        // Centres the icon on 80 pixels even in a row of 100, so it stays level with those of the
        // lower rows: an icon 40 high starts at y + 24.
        icon->y = y + (80 - icon->height) / 2 + 4;
        drawImageCell(dc, icon);
    }
    drawTextCells(dc, row, y - 4, pressedLook(index));
}
