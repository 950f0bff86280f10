/*
 * Manages the GDI and imaging objects behind the table's cells and gives bounds-checked access to
 * them. Fonts, bitmaps and images are freed by their holder's destructor, and a row owns its
 * cells, so deleting a row frees everything it shows.
 */
#include "toolkit/tableview/TableItem.h"

#include <cwchar>

#include "toolkit/tableview/ImageUtil.h"

namespace {
// The handset maker's Korean gothic face; the platform maps it to its one Korean face.
constexpr const wchar_t* kFaceName = L"벨모라 고딕체";
} // namespace

ItemFont::~ItemFont() {
    if (handle) {
        DeleteObject(handle);
    }
}

void ItemFont::create(int newSize, int newWeight) {
    if (handle) {
        DeleteObject(handle);
        handle = nullptr;
    }
    LOGFONTW lf{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    // A negative height asks for character height without internal leading: 22 becomes -22.
    lf.lfHeight = -newSize;
    lf.lfWeight = newWeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(lf.lfFaceName, kFaceName, LF_FACESIZE - 1);
    // wcsncpy writes no terminator when the name fills the space it is given.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    handle = CreateFontIndirectW(&lf);
    size = newSize;
    weight = newWeight;
}

ItemText::ItemText() {
    kind = 2;
    font.create(22, 400);
}

ItemImageBMP::~ItemImageBMP() {
    if (image) {
        image->Release();
    }
    if (bitmap) {
        DeleteObject(bitmap);
    }
}

// The row deletes the cell from here on. Null is ignored, so the result of a failed load can be
// passed straight in.
void TableItem::addImageCell(ItemImageBMP* cell, int cx, int cy) {
    if (!cell) {
        return;
    }
    cell->x = cx;
    cell->y = cy;
    imageCells.emplace_back(cell);
}

void TableItem::setCodes(const std::vector<int>& list) {
    if (!list.empty()) {
        codes = list;
    }
}

ItemText* TableItem::textCell(size_t index) const {
    return index < textCells.size() ? textCells[index].get() : nullptr;
}

ItemImageBMP* TableItem::imageCell(size_t index) const {
    return index < imageCells.size() ? imageCells[index].get() : nullptr;
}
