// The rows of the table view and the cells they are made of: text cells in their own font and colours,
// image cells holding a bitmap or a decoded PNG, each at a fixed place in its row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/imagingfactory.h"
#include "platform/win.h"

// Where a cell key puts its cell in a row, and in which font.
struct CellLayout {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int fontSize = 0;
    int fontWeight = 0;
};

// The common part of both cell kinds; positions are relative to the row's top-left corner.
class TableCell {
public:
    TableCell() = default;
    TableCell(const TableCell&) = delete;
    TableCell& operator=(const TableCell&) = delete;
    virtual ~TableCell() = default;
    virtual bool hasContent() const { return false; }
    virtual int cellKind() const { return 0; }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    RECT bounds{};
    int kind = -1;
};

// A font of the table view's face at a pixel height and weight.
class ItemFont {
public:
    ItemFont() = default;
    ItemFont(const ItemFont&) = delete;
    ItemFont& operator=(const ItemFont&) = delete;
    ~ItemFont();
    // Replaces the font it held; a size of 0 leaves the face's default height.
    void create(int size, int weight);

    HFONT handle = nullptr;
    int size = 0;
    int weight = 0;
};

class ItemText : public TableCell {
public:
    ItemText();
    bool hasContent() const override { return true; }
    int cellKind() const override { return 2; }

    COLORREF color = 0;
    COLORREF pressedColor = 0xFFFFFF;
    std::wstring text;        // what the caller gave; painting never changes it
    std::wstring displayText; // the text as last drawn (shortened with an ellipsis when it did not fit)
    ItemFont font;
};

class ItemImageBMP : public TableCell {
public:
    ItemImageBMP() { kind = 1; }
    ~ItemImageBMP() override;
    bool hasContent() const override { return true; }
    int cellKind() const override { return 1; }

    // The bitmap stretched over (left, top)-(right, bottom) by the cell's options (see ImageUtil.h).
    static void DrawBitmap(HDC dc, ItemImageBMP* cell, int left, int top, int right, int bottom);

    IImage* image = nullptr;  // a decoded PNG, released with the cell
    HBITMAP bitmap = nullptr; // a bitmap resource, deleted with the cell
    bool transparent = false;
    COLORREF keyColor = 0xFF00FF;
    bool alphaOn = false;
    BYTE alpha = 0;
    int imageKind = -1; // 0 bitmap, 1 PNG
};

// One row: its height, state words, the caller's record (not owned) and its cells.
class TableItem {
public:
    TableItem() = default;
    TableItem(const TableItem&) = delete;
    TableItem& operator=(const TableItem&) = delete;
    virtual ~TableItem() = default;

    void addImageCell(ItemImageBMP* cell, int x, int y); // takes the cell
    void setCodes(const std::vector<int>& list);         // an empty list keeps the codes
    ItemText* textCell(size_t index) const;
    ItemImageBMP* imageCell(size_t index) const;

    int height = 80;
    int sequence = 0;
    int mark = 0;
    int value = 0; // 1: disabled
    int rowButtonPressed = 0;
    void* userData = nullptr;
    std::vector<int> codes;
    std::vector<std::unique_ptr<ItemText>> textCells;
    std::vector<std::unique_ptr<ItemImageBMP>> imageCells;
};
