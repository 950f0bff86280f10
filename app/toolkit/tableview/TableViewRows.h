// The rows of a table view and how they are built and drawn cell by cell: the row list with its running
// numbers, the per-style layout table that maps a cell key to a place, a size and a font, the add
// operations (one per kind of row the screens show), the icon table of transit codes, and the fitting and
// drawing of a row's cells. The table view control derives from it and adds layout, painting and input;
// relayout() and onStyleSet() are its hooks.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/tableview/TableItem.h"

// Cell keys of the layout table.
enum CellKey {
    kCellTitle = 0,
    kCellSecond = 1,
    kCellLines = 2,
    kCellThird = 3,
    kCellLeftImage = 4,
    kCellRightImage = 5,
};

// The PNG of the small icon inside a transit summary line, and of the larger vehicle or line icon of the
// transit route detail page; 463 for any unknown code.
int transitInlineIconId(int code);
int transitTypeIconId(int code);

class TableViewRows {
public:
    // instance: where the rows' images and strings are found; screenWidth: the handset's screen width.
    TableViewRows(HINSTANCE instance, int screenWidth);
    virtual ~TableViewRows();
    TableViewRows(const TableViewRows&) = delete;
    TableViewRows& operator=(const TableViewRows&) = delete;

    // Writes the style's entries of the layout table and loads its images (see the table in the .cpp).
    void setStyle(int style);
    int style() const { return _style; }
    CellLayout& layout(int key); // a missing key enters an all-zero layout

    // The add operations: each returns the new row (owned by the list) or null when nothing was added.
    TableItem* addTextItem(const std::wstring& text, void* userData, int value, COLORREF color);
    TableItem* addTaggedItem(const std::wstring& title, const std::wstring& text, const std::wstring& tag,
                             void* userData);
    TableItem* addImageItem(const std::wstring& text, int imageId, void* userData, int imageKind);
    TableItem* addIconItem(const std::wstring& text, int ignored, int imageId, void* userData);
    TableItem* addStatusItem(const std::wstring& title, const std::wstring& line2, const std::wstring& status,
                             const wchar_t* extra, int ignored, void* userData);
    TableItem* addTwoLineItem(const wchar_t* title, const wchar_t* subtitle);
    TableItem* addBulletItem(const std::wstring& distance, const std::wstring& time,
                             const std::wstring& taxiFare, int ignored, void* userData);
    TableItem* addCarRouteSummaryItem(const std::wstring& title, const std::wstring& time,
                                      const std::wstring& distance, const std::wstring& unit,
                                      const std::wstring& extra, void* userData);
    TableItem* addTransitSummaryItem(const std::wstring& summary, const std::vector<int>& codes,
                                     const std::wstring& line2, const std::wstring& average,
                                     const std::wstring& distance, const std::wstring& unit,
                                     const std::wstring& note, void* userData);

    // The one path by which text cells are made.
    void addTextCell(int key, TableItem* item, const std::wstring& text, COLORREF color,
                     COLORREF pressedColor);

    // The text of buffer that fits right - left pixels in the DC's font, shortened in place with U+2026.
    std::wstring& fitTextToWidth(HDC dc, std::wstring& buffer, int left, int top, int right);
    void drawTextCells(HDC dc, TableItem* item, int rowY, bool pressed);
    void drawImageCell(HDC dc, ItemImageBMP* cell);
    void drawText(HDC dc, const std::wstring* text, int x, int y, int right, bool pressed, HFONT font,
                  COLORREF color, int value);

    size_t itemCount() const { return _items.size(); }
    TableItem* item(size_t index) const { return index < _items.size() ? _items[index].get() : nullptr; }
    // Removing rows keeps the running numbers as the counter says (down by one, 0 when all are gone).
    void removeItem(size_t index);
    void removeAllItems();
    ItemImageBMP* icon(int code) const;

    int screenWidth() const { return _screenWidth; }
    int rowHeight() const { return _rowHeight; }
    void setRowHeight(int h) { _rowHeight = h; }
    bool rowButtonsOn() const { return _rowButtonsOn; }
    int visibleRowCount() const { return _visibleRowCount; }
    int editTextX() const { return _editTextX; }
    void setEditTextX(int x) { _editTextX = x; }
    bool editMode() const { return _editMode; }
    void setEditMode(bool on) { _editMode = on; }
    POINT checkBoxPlace() const { return _checkBoxPlace; }
    // Images a style loads: the row button (normal, pressed), the edit-mode check box and mark, and the
    // six row-background bitmaps of style 17; null when the style did not load them.
    ItemImageBMP* styleImage(int slot) const;
    enum StyleImage { kRowButton, kRowButtonPressed, kCheckBox, kCheckMark, kRowBackground0 };

protected:
    virtual void relayout() {}
    virtual void onStyleSet() {}
    HINSTANCE instance() const { return _instance; }
    void setInstance(HINSTANCE instance) { _instance = instance; }
    void setScreenWidth(int width) { _screenWidth = width; }
    std::wstring loadText(UINT id) const;

private:
    TableItem* finish(std::unique_ptr<TableItem> item, void* userData);
    bool addImageCellAt(TableItem* item, int key, int imageId, int kind);
    void setStyleImage(int slot, ItemImageBMP* image);

    HINSTANCE _instance;
    int _screenWidth;
    int _rowHeight = 80;
    int _style = 0;
    int _counter = 0;
    bool _rowButtonsOn = false;
    int _visibleRowCount = 0;
    int _editTextX = 0;
    bool _editMode = false;
    POINT _checkBoxPlace{};
    std::vector<std::unique_ptr<TableItem>> _items;
    std::map<int, CellLayout> _layouts;
    std::map<int, std::unique_ptr<ItemImageBMP>> _icons;
    std::map<int, std::unique_ptr<ItemImageBMP>> _styleImages;
};
