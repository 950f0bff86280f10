/*
 * Builds the rows of a table view from texts and image numbers and keeps them in a list. Setting a
 * style fills a table of places and fonts by cell key; the add operations copy from that table
 * into each new cell, so the style has to be set before rows are added. An add operation builds
 * its row apart from the list and hands it over in one last step, which numbers it and calls
 * relayout(), so a row that fails on the way leaves list and counter as they were. Images of the
 * style and icons of transit codes are kept here by number, shared by all rows, and looked up
 * again when the rows are painted.
 */
#include "toolkit/tableview/TableViewRows.h"

#include "platform/debug.h"
#include "platform/resources.h"
#include "toolkit/tableview/ImageUtil.h"

namespace {

constexpr const wchar_t* kSource = L".\\TableView\\TableView";

void reportError(int line, const wchar_t* message) {
    NKDbgPrintfW(L"[ERROR : %s line %d:] ", kSource, line);
    NKDbgPrintfW(L"%s", message);
}

// The service sends distances with a two-character prefix that the rows do not show. A shorter text has
// no such prefix and is shown as it is.
std::wstring withoutPrefix(const std::wstring& distance) {
    // A text of exactly two characters gives an empty string, and "ab12" gives "12". The size
    // check is needed because substr(2) throws on a text of one character or none.
    return distance.size() >= 2 ? distance.substr(2) : distance;
}

// Rounds towards minus infinity where C++ division rounds towards zero: -81 / 2 gives -41 here,
// not -40. For operands of the same sign it equals plain division; b must not be 0.
int floorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

TableViewRows::TableViewRows(HINSTANCE instance, int screenWidth)
    : _instance(instance), _screenWidth(screenWidth) {}

TableViewRows::~TableViewRows() = default;

// The reference points into the table, so writing through it changes the cells added later, while
// those already built keep their copies.
CellLayout& TableViewRows::layout(int key) {
    return _layouts[key];
}

// Takes ownership of image and frees the one the slot held. Null removes the slot, so a failed
// load also drops an earlier image and the painters skip it.
void TableViewRows::setStyleImage(int slot, ItemImageBMP* image) {
    if (image) {
        _styleImages[slot].reset(image);
    } else {
        _styleImages.erase(slot);
    }
}

ItemImageBMP* TableViewRows::styleImage(int slot) const {
    auto it = _styleImages.find(slot);
    return it == _styleImages.end() ? nullptr : it->second.get();
}

// Writes only the entries its style names. Other layout entries, images and the row-button flag
// keep their former values, and existing rows keep the places copied into their cells.
void TableViewRows::setStyle(int style) {
    _style = style;
    const int sw = _screenWidth;
    auto set = [this](int key, int x, int y, int w, int h, int size, int weight) {
        _layouts[key] = CellLayout{x, y, w, h, size, weight};
    };
    auto rowButtons = [this] {
        _rowButtonsOn = true;
        setStyleImage(kRowButton, ImageUtil::loadImage(_instance, 482, 0, 0, ImageUtil::kPng));
        setStyleImage(kRowButtonPressed, ImageUtil::loadImage(_instance, 483, 0, 0, ImageUtil::kPng));
    };
    // Overrides any height set through setRowHeight; addImageItem raises single rows to 100 where
    // the text is long.
    if (style == 17) {
        _rowHeight = 80;
    }
    const int rh = _rowHeight;
    const int half = floorDiv(rh, 2);
    // The values given to set are x, y, width, height, font size and weight, in pixels from the
    // row's corner. Image cells have no font, hence their two zeros; the weights 400 and 700 are
    // normal and bold.
    switch (style) {
    case 0:
        set(0, 10, 14, sw - 10, half, 22, 700);
        set(1, 10, 44, sw - 10, half, 20, 700);
        break;
    case 1:
    case 3:
    case 4:
        set(0, 30, 14, 380, 40, 22, 700);
        set(1, 30, 45, 380, 40, 20, 700);
        rowButtons();
        break;
    case 5:
        set(0, 79, 28, sw - 89, half, 22, 700);
        set(4, 21, 15, 69, 69, 0, 0);
        break;
    case 6:
        set(0, 70, 0, 470, half, 22, 700);
        set(1, 70, half, 470, half, 20, 700);
        set(4, 0, 0, 69, rh, 0, 0);
        break;
    case 10: {
        set(0, 25, 29, 450, half, 22, 700);
        setStyleImage(kCheckBox, ImageUtil::loadImage(_instance, 605, 0, 0, ImageUtil::kPng));
        setStyleImage(kCheckMark, ImageUtil::loadImage(_instance, 603, 0, 0, ImageUtil::kPng));
        _editTextX = 25;
        // The negative x puts the check box 45 pixels beyond the left edge, out of view.
        _checkBoxPlace = POINT{-45, 24};
        break;
    }
    // These two places are starting values: addTransitSummaryItem replaces both for each row it
    // adds, according to the length of the summary.
    case 11:
        set(0, 35, 28, 460, 40, 24, 700);
        set(1, 35, 80, 440, 40, 21, 400);
        _visibleRowCount = 4;
        rowButtons();
        break;
    // Key 2 places the lines of the tall first row and the other keys the ordinary rows below it;
    // style 14 is split in the same way.
    case 12:
        set(0, 70, 29, 470, half, 22, 700);
        set(4, 17, 13, 77, 80, 0, 0);
        set(2, 35, 30, sw - 35, 30, 24, 700);
        break;
    case 14:
        set(0, 70, 15, sw - 70, 40, 22, 700);
        set(1, 70, 46, sw - 160, 40, 16, 700);
        set(4, 15, 0, 70, 40, 0, 0);
        set(5, sw - 64, 0, 70, 45, 0, 0);
        set(3, sw - 90, 45, 80, 40, 16, 700);
        set(2, 35, 30, sw - 35, 30, 24, 700);
        break;
    case 16:
        set(0, 29, 15, 470, half, 22, 700);
        set(1, 29, 46, 470, rh, 20, 700);
        break;
    case 17: {
        set(0, 76, 23, sw - 96, 40, 24, 400);
        // The order is that of the slots drawRowStyle17 reads: left, middle and right of the
        // normal background, then the same three of the pressed one. Changing it swaps the pieces
        // on screen.
        const int backgrounds[6] = {479, 487, 481, 480, 478, 486};
        for (int i = 0; i < 6; ++i) {
            setStyleImage(kRowBackground0 + i,
                          ImageUtil::loadImage(_instance, backgrounds[i], 0, 0, ImageUtil::kBitmap));
        }
        break;
    }
    default:
        break;
    }
    // Called last, and for unknown styles too, so that a derived class finds the table and the
    // images complete.
    onStyleSet();
}

// Copies the layout into the cell, so a later change of the table does not move it. A key without
// an entry gives a cell of zero size at 0, 0. text and displayText start out equal.
void TableViewRows::addTextCell(int key, TableItem* item, const std::wstring& text, COLORREF color,
                                COLORREF pressedColor) {
    const CellLayout l = layout(key);
    auto cell = std::make_unique<ItemText>();
    cell->x = l.x;
    cell->y = l.y;
    cell->font.create(l.fontSize, l.fontWeight);
    cell->text = text;
    cell->displayText = text;
    item->textCells.push_back(std::move(cell));
    // The cell now belongs to the item, and the moved-from cell pointer is null, so the remaining
    // fields are set through this one.
    ItemText* last = item->textCells.back().get();
    last->width = l.width;
    last->height = l.height;
    last->color = color;
    last->pressedColor = pressedColor;
}

// The last step of every add operation. It takes over the item, and the returned pointer stays
// valid while the list grows, since the list holds pointers and not the rows themselves; it ends
// when the row is removed.
TableItem* TableViewRows::finish(std::unique_ptr<TableItem> item, void* userData) {
    if (userData) {
        item->userData = userData;
    }
    // The running number is the counter before this row: the first row is 0, and the style-14 steps
    // number themselves from it.
    item->sequence = _counter++;
    _items.push_back(std::move(item));
    // Runs after the push so that the hook already sees the new row. Anything that affects the
    // layout, such as the height, must therefore be set before finish.
    relayout();
    return _items.back().get();
}

// Returns false without touching the item when the image cannot be loaded. The bounds hold edges,
// not sizes: x 15 and width 70 give left 15 and right 85, between which style 14 centres its step
// number.
bool TableViewRows::addImageCellAt(TableItem* item, int key, int imageId, int kind) {
    ItemImageBMP* cell = ImageUtil::loadImageResource(_instance, (UINT)imageId, kind);
    if (!cell) {
        return false;
    }
    const CellLayout l = layout(key);
    SetRect(&cell->bounds, l.x, l.y, l.x + l.width, l.y + l.height);
    cell->transparent = false;
    item->addImageCell(cell, l.x, l.y);
    return true;
}

std::wstring TableViewRows::loadText(UINT id) const {
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource itself instead of
    // copying. That text need not end in a null, so the string is built from the returned length;
    // a missing id gives an empty string.
    int n = LoadStringW(_instance, id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::wstring(text, (size_t)n) : std::wstring();
}

TableItem* TableViewRows::addTextItem(const std::wstring& text, void* userData, int value, COLORREF color) {
    if (text.empty()) {
        return nullptr;
    }
    auto item = std::make_unique<TableItem>();
    addTextCell(kCellTitle, item.get(), text, color, 0xFFFFFF);
    // Zero leaves the item's own default in place.
    if (value != 0) {
        item->value = value;
    }
    return finish(std::move(item), userData);
}

TableItem* TableViewRows::addTaggedItem(const std::wstring& title, const std::wstring& text,
                                        const std::wstring& tag, void* userData) {
    if (title.empty()) {
        return nullptr;
    }
    auto item = std::make_unique<TableItem>();
    addTextCell(kCellTitle, item.get(), title, 0x000000, 0xFFFFFF);
    // The second line needs both parts: tag "A" and text "B" give "[A] B", and if either is empty
    // the row has its title only.
    if (!text.empty() && !tag.empty()) {
        addTextCell(kCellSecond, item.get(), L"[" + tag + L"]" + L" " + text, 0x6C6C6C, 0xF8D6D3);
    }
    return finish(std::move(item), userData);
}

TableItem* TableViewRows::addImageItem(const std::wstring& text, int imageId, void* userData, int imageKind) {
    if (text.empty()) {
        return nullptr;
    }
    auto item = std::make_unique<TableItem>();
    addTextCell(kCellTitle, item.get(), text, 0x000000, 0xFFFFFF);
    // An id of 0 or less means a row without an image and is no failure. If a wanted image cannot
    // be loaded the whole row is dropped, and no running number is used up.
    if (imageId > 0 && !addImageCellAt(item.get(), kCellLeftImage, imageId, imageKind)) {
        reportError(__LINE__, L"AddItem - Image is NULL\r\n");
        return nullptr;
    }
    // From 22 characters on the row is 100 high, which drawRowStyle17 recognises to draw the
    // taller background; 21 characters still get the usual height.
    if (_style == 17 && text.size() > 21) {
        item->height = 100;
    }
    return finish(std::move(item), userData);
}

// Like addImageItem, but the image is always a PNG and the row never gets the extra height.
TableItem* TableViewRows::addIconItem(const std::wstring& text, int, int imageId, void* userData) {
    if (text.empty()) {
        return nullptr;
    }
    auto item = std::make_unique<TableItem>();
    addTextCell(kCellTitle, item.get(), text, 0x000000, 0xFFFFFF);
    if (imageId > 0 && !addImageCellAt(item.get(), kCellLeftImage, imageId, ImageUtil::kPng)) {
        reportError(__LINE__, L"AddItem - Image is NULL\r\n");
        return nullptr;
    }
    return finish(std::move(item), userData);
}

TableItem* TableViewRows::addStatusItem(const std::wstring& title, const std::wstring& line2,
                                        const std::wstring& status, const wchar_t* extra, int,
                                        void* userData) {
    if (title.empty()) {
        return nullptr;
    }
    auto item = std::make_unique<TableItem>();
    addTextCell(kCellTitle, item.get(), title, 0x000000, 0xFFFFFF);
    // Added even when line2 is empty, so the extra text, if there is one, is always the third
    // cell.
    addTextCell(kCellSecond, item.get(), line2, 0x6C6C6C, 0xF8D6D3);
    if (extra && *extra) {
        addTextCell(kCellThird, item.get(), extra, 0x000000, 0xFFFFFF);
    }
    // Any other status, an empty one included, gets 22350.
    const int statusIcon = status == L"0" ? 22352 : status == L"1" ? 22351 : status == L"2" ? 22349 : 22350;
    // The order matters: the painter of style 14 takes image 0 as the step icon and image 1 as the
    // status.
    if (!addImageCellAt(item.get(), kCellLeftImage, 620, ImageUtil::kPng) ||
        !addImageCellAt(item.get(), kCellRightImage, statusIcon, ImageUtil::kPng)) {
        reportError(__LINE__, L"AddItem - Image is NULL\r\n");
        return nullptr;
    }
    return finish(std::move(item), userData);
}

TableItem* TableViewRows::addTwoLineItem(const wchar_t* title, const wchar_t* subtitle) {
    if (!title || !*title) {
        return nullptr;
    }
    auto item = std::make_unique<TableItem>();
    addTextCell(kCellTitle, item.get(), title, 0x000000, 0xFFFFFF);
    if (subtitle && *subtitle) {
        // Style 0 shows the second line in grey; the others show it in the title's colours.
        if (_style == 0) {
            addTextCell(kCellSecond, item.get(), subtitle, 0x6C6C6C, 0xF8D6D3);
        } else {
            addTextCell(kCellSecond, item.get(), subtitle, 0x000000, 0xFFFFFF);
        }
    }
    return finish(std::move(item), nullptr);
}

// Never returns null: with all three texts empty a row without cells is still added. The lines
// bring their own bullets, as drawRowStyle14 draws the texts of its first row unchanged.
TableItem* TableViewRows::addBulletItem(const std::wstring& distance, const std::wstring& time,
                                        const std::wstring& taxiFare, int, void* userData) {
    auto item = std::make_unique<TableItem>();
    item->height = 197;
    if (!distance.empty()) {
        addTextCell(kCellLines, item.get(), L"• " + loadText(94) + distance, 0x000000, 0x000000);
    }
    if (!time.empty()) {
        addTextCell(kCellLines, item.get(), L"• " + loadText(128) + time, 0x333333, 0x333333);
    }
    if (!taxiFare.empty()) {
        addTextCell(kCellLines, item.get(), L"• " + loadText(127) + taxiFare, 0x000000, 0x000000);
    }
    return finish(std::move(item), userData);
}

// The texts have no bullets because drawRowStyle12 puts one before each line. An empty title adds
// no cell, so the time moves up to the first line.
TableItem* TableViewRows::addCarRouteSummaryItem(const std::wstring& title, const std::wstring& time,
                                                 const std::wstring& distance, const std::wstring&,
                                                 const std::wstring& extra, void* userData) {
    auto item = std::make_unique<TableItem>();
    item->height = 197;
    if (!title.empty()) {
        addTextCell(kCellLines, item.get(), title, 0x0B0BD1, 0x0B0BD1);
    }
    if (!time.empty()) {
        addTextCell(kCellLines, item.get(), L"예상 소요시간 : 평균 " + time, 0x333333, 0x333333);
    }
    if (!distance.empty()) {
        addTextCell(kCellLines, item.get(), L"총거리 : " + withoutPrefix(distance), 0x000000, 0x000000);
    }
    if (!extra.empty()) {
        addTextCell(kCellLines, item.get(), extra, 0x000000, 0x000000);
    }
    return finish(std::move(item), userData);
}

TableItem* TableViewRows::addTransitSummaryItem(const std::wstring& summary, const std::vector<int>& codes,
                                                const std::wstring& line2, const std::wstring& average,
                                                const std::wstring& distance, const std::wstring&,
                                                const std::wstring& note, void* userData) {
    if (summary.empty()) {
        return nullptr;
    }
    const size_t n = summary.size();
    // Fewer than 17 characters take the first entry of both tables, 17 to 51 the second and 52 or
    // more the third: a summary of 30 characters makes a row 225 high.
    const int band = n < 17 ? 0 : n < 52 ? 1 : 2;
    const int heights[3] = {190, 225, 255};
    const int secondY[3] = {80, 110, 140};
    auto item = std::make_unique<TableItem>();
    item->height = heights[band];
    // Must come before the cells are added, since addTextCell copies from the table. The entries
    // stay until the next such row or setStyle writes them. drawTransitSummary takes only x from
    // the detail cells and works out their tops itself.
    _layouts[kCellTitle] = CellLayout{35, 25, 460, 73, 24, 700};
    _layouts[kCellSecond] = CellLayout{35, secondY[band], 440, 121, 21, 400};
    addTextCell(kCellTitle, item.get(), summary, 0x333333, 0x333333);
    item->setCodes(codes);
    if (!line2.empty()) {
        addTextCell(kCellSecond, item.get(), line2, 0x0B0BD1, 0x0B0BD1);
    }
    // Has no bullet because the painter sets it right behind a fare in the cell before it. Without
    // a fare it starts a line, and the painter adds the bullet.
    if (!average.empty()) {
        addTextCell(kCellSecond, item.get(), L"평균 " + average, 0x000000, 0x000000);
    }
    if (!distance.empty()) {
        addTextCell(kCellSecond, item.get(), L"• 총거리 : " + withoutPrefix(distance), 0x000000, 0x000000);
    }
    if (!note.empty()) {
        addTextCell(kCellSecond, item.get(), L"• " + note, 0x000000, 0x000000);
    }
    TableItem* row = finish(std::move(item), userData);
    for (int code : codes) {
        // Each code is loaded once and then shared by all rows. A failed load is not recorded, so
        // the next row with that code tries again.
        if (_icons.count(code)) {
            continue;
        }
        if (ItemImageBMP* icon =
                ImageUtil::loadImage(_instance, (UINT)transitInlineIconId(code), 0, 0, ImageUtil::kPng)) {
            _icons[code].reset(icon);
        }
    }
    return row;
}

ItemImageBMP* TableViewRows::icon(int code) const {
    auto it = _icons.find(code);
    return it == _icons.end() ? nullptr : it->second.get();
}

// An index past the end is ignored. The rows that stay keep the sequence they were given; only the
// counter for the next row goes down by one.
void TableViewRows::removeItem(size_t index) {
    if (index >= _items.size()) {
        return;
    }
    _items.erase(_items.begin() + (ptrdiff_t)index);
    _counter = _items.empty() ? 0 : _counter - 1;
    relayout();
}

// The next row starts again at 0, which the step numbers of style 14 count from. Layouts, style
// images and transit icons stay loaded for the rows to come.
void TableViewRows::removeAllItems() {
    _items.clear();
    _counter = 0;
    relayout();
}
