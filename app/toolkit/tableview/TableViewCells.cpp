// Fitting texts to a width, drawing a row's cells, and the icon maps of the transit codes.
#include "platform/debug.h"
#include "toolkit/tableview/ImageUtil.h"
#include "toolkit/tableview/TableViewRows.h"

namespace {

// Draws the texts and images of a row's cells and translates transit codes into icon numbers. Both
// text methods take the same path: TextState puts font and colour into the DC, fitTextToWidth
// shortens a copy of the text, ExtTextOutW draws it, and TextState's destructor hands the DC back
// as it was. Fitting measures with whatever font the DC holds, so the font has to be selected
// before it. The two icon maps keep no state and do not touch the drawing.
constexpr const wchar_t* kSource = L".\\TableView\\TableView";
constexpr COLORREF kDisabledText = 0x98A5AA;
constexpr wchar_t kEllipsis = L'\u2026';

// With a null fit pointer GDI ignores the maximum width of 0 and measures all count characters.
int extent(HDC dc, const std::wstring& text, size_t count) {
    SIZE size{};
    GetTextExtentExPointW(dc, text.c_str(), (int)count, 0, nullptr, nullptr, &size);
    return size.cx;
}

// Rounds towards minus infinity where C++ division rounds towards zero: -5 / 2 gives -2 with
// remainder -1, the signs differ, so the result is -3.
int floorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Restores what a text drawing step changed in the DC.
class TextState {
public:
    // SelectObject and SetTextColor return the previous values, so the initializers change the DC
    // and save its old state in one go.
    TextState(HDC dc, HFONT font, COLORREF color)
        : _dc(dc), _font(SelectObject(dc, font)), _color(SetTextColor(dc, color)), _mode(GetBkMode(dc)) {
        if (_mode != TRANSPARENT) {
            SetBkMode(dc, TRANSPARENT);
        }
    }
    // Runs at the end of each cell, also on a continue, so no cell font stays selected in the DC
    // after drawing.
    ~TextState() {
        SetTextColor(_dc, _color);
        SelectObject(_dc, _font);
        if (_mode != TRANSPARENT) {
            SetBkMode(_dc, _mode);
        }
    }
    TextState(const TextState&) = delete;
    TextState& operator=(const TextState&) = delete;

private:
    HDC _dc;
    HGDIOBJ _font;
    COLORREF _color;
    int _mode;
};

} // namespace

// Shortens buffer in place and returns it; text that already fits, or measures zero, is left
// untouched.
std::wstring& TableViewRows::fitTextToWidth(HDC dc, std::wstring& buffer, int left, int, int right) {
    const int avail = right - left;
    const size_t n = buffer.size();
    const int width = extent(dc, buffer, n);
    if (width <= avail || width <= 0) {
        return buffer;
    }
    // Estimates the cut from the average character width: 20 characters 200 wide with 95 available
    // give 20 * 95 / 200 + 1 = 10, so the tenth becomes the ellipsis. With no room at all k is 1
    // and just the ellipsis remains.
    size_t k = (size_t)(((long long)n * (avail > 0 ? avail : 0)) / width + 1);
    if (k > n) {
        k = n;
    }
    buffer[k - 1] = kEllipsis;
    int measured = extent(dc, buffer, k);
    if (measured <= avail || k < 2) {
        buffer.resize(k);
        return buffer;
    }
    // Wide leading characters can make the estimate too long, so one more character goes per
    // round. It stops at k = 1, which means a lone ellipsis may still be wider than avail.
    while (measured > avail && k > 1) {
        buffer.resize(k - 1);
        k -= 1;
        buffer[k - 1] = kEllipsis;
        measured = extent(dc, buffer, k);
    }
    return buffer;
}

void TableViewRows::drawTextCells(HDC dc, TableItem* item, int rowY, bool pressed) {
    if (!item) {
        return;
    }
    const bool single = item->textCells.size() == 1;
    for (size_t i = 0; i < item->textCells.size(); ++i) {
        ItemText* cell = item->textCells[i].get();
        // A row value of 1 wins over the pressed look, so such a row keeps its grey text under the
        // finger.
        COLORREF color = item->value == 1 ? kDisabledText : pressed ? cell->pressedColor : cell->color;
        TextState state(dc, cell->font.handle, color);
        int x = cell->x;
        // A row with a single text ignores the cell's own y and uses a fixed one.
        const int y = rowY + (single ? 29 : cell->y);
        if (_style == 14 && i == 2) {
            SIZE size{};
            int fit = 0;
            GetTextExtentExPointW(dc, cell->text.c_str(), (int)cell->text.size(), _screenWidth, &fit, nullptr,
                                  &size);
            // Centres the third cell of style 14: a text 60 wide in a cell of 100 moves right by
            // 20. A wider text gives a negative shift and starts left of the cell.
            x += floorDiv(cell->width - size.cx, 2);
        }
        // Style 17 wraps at word breaks inside a fixed 370 by 72 box, so nothing is fitted and
        // displayText holds the full text.
        if (_style == 17) {
            RECT r{x, y, x + 370, y + 72};
            cell->displayText = cell->text;
            DrawTextW(dc, cell->text.c_str(), (int)cell->text.size(), &r, DT_WORDBREAK);
            continue;
        }
        // Taken before style 10 replaces x, so outside edit mode the right limit still comes from
        // the cell's own x while the text starts at the shared sliding position.
        int right = x + cell->width;
        if (_style == 10) {
            x = _editTextX;
            if (_editMode) {
                right = _screenWidth - _editTextX;
            }
        }
        // Fitting works on a copy: the cell keeps the caller's text, which screens read back as data.
        cell->displayText = cell->text;
        fitTextToWidth(dc, cell->displayText, x, y, right);
        ExtTextOutW(dc, x, y, 0, nullptr, cell->displayText.c_str(), (UINT)cell->displayText.size(), nullptr);
    }
}

// Draws one text that belongs to no cell list; a null text draws nothing, and the caller's string
// stays as it is because a copy is fitted.
void TableViewRows::drawText(HDC dc, const std::wstring* text, int x, int y, int right, bool pressed,
                             HFONT font, COLORREF color, int value) {
    if (!text) {
        return;
    }
    TextState state(dc, font, value == 1 ? kDisabledText : pressed ? 0xFFFFFF : color);
    std::wstring fitted = *text;
    fitTextToWidth(dc, fitted, x, y, right);
    ExtTextOutW(dc, x, y, 0, nullptr, fitted.c_str(), (UINT)fitted.size(), nullptr);
}

// A null cell is logged and skipped; an image kind other than the two tested draws nothing.
void TableViewRows::drawImageCell(HDC dc, ItemImageBMP* cell) {
    if (!cell) {
        NKDbgPrintfW(L"[ERROR : %s line %d:] ", kSource, __LINE__);
        NKDbgPrintfW(L" pImage Is NULL\r\n");
        return;
    }
    if (cell->imageKind == ImageUtil::kPng) {
        ImageUtil::drawPngCell(dc, cell);
    } else if (cell->imageKind == ImageUtil::kBitmap) {
        ImageUtil::DrawBitmap(dc, cell);
    }
}

// Several codes share an icon, for example 61102, 61155, 62102 and 62202 all give 464. An unknown
// code falls back to 463, the icon of 61101.
int transitInlineIconId(int code) {
    switch (code) {
    case 101:
        return 261;
    case 102:
        return 262;
    case 103:
        return 263;
    case 104:
        return 264;
    case 105:
        return 252;
    case 106:
        return 250;
    case 107:
        return 254;
    case 108:
        return 255;
    case 109:
        return 256;
    case 110:
        return 251;
    case 61101:
        return 463;
    case 61102:
        return 464;
    case 61103:
        return 465;
    case 61104:
        return 466;
    case 61105:
        return 467;
    case 61106:
        return 468;
    case 61107:
        return 469;
    case 61108:
        return 470;
    case 61109:
        return 664;
    case 61151:
        return 473;
    case 61152:
        return 472;
    case 61153:
        return 471;
    case 61154:
        return 462;
    case 61155:
    case 61156:
        return 464;
    case 61157:
        return 380;
    case 62101:
        return 629;
    case 62102:
        return 464;
    case 62103:
        return 630;
    case 62201:
        return 629;
    case 62202:
        return 464;
    case 62401:
        return 636;
    case 62402:
        return 465;
    case 62501:
        return 636;
    default:
        return 463;
    }
}

// Codes 101 to 110 map in sequence to 206 to 215, so 105 gives 210; the others need the table. The
// inline map has no such sequence, which is why it lists each code.
int transitTypeIconId(int code) {
    if (code >= 101 && code <= 110) {
        return 206 + (code - 101);
    }
    switch (code) {
    case 61101:
        return 216;
    case 61102:
    case 61155:
    case 61156:
    case 62102:
    case 62202:
        return 217;
    case 61103:
        return 218;
    case 61104:
        return 219;
    case 61105:
        return 220;
    case 61106:
        return 221;
    case 61107:
        return 222;
    case 61108:
        return 223;
    case 61109:
        return 666;
    case 61151:
        return 225;
    case 61152:
        return 224;
    case 61153:
        return 227;
    case 61154:
        return 226;
    case 61157:
        return 665;
    case 62101:
        return 229;
    case 62103:
        return 230;
    case 62201:
        return 231;
    case 62401:
    case 62402:
    case 62501:
        return 228;
    default:
        return 463;
    }
}
