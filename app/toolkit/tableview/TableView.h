// The program's finger-driven list: a column of rows that scrolls under the finger, flings on after a
// flick, springs back at either end, snaps to row boundaries, fades its scroll-bar thumb, highlights a
// pressed row after a short delay and reports a tap through its selected index. It has no window of its
// own: the host forwards the stylus and its timers (ids 36864 to 36870, set on the host window) and asks
// it to paint into a DC. Rows are drawn into a buffer of its own and the visible part is copied out.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/tableview/TableViewRows.h"

// A forwarded window message: for WM_TIMER wParam is the timer id, for the stylus lParam is the packed
// position.
struct TableViewMessage {
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// What the host shall repaint when an input operation returns 1; left empty, nothing is repainted.
struct TableViewOutput {
    RECT rect{};
};

class CTableView : public TableViewRows {
public:
    // Timer ids on the host window, which are also the event codes of the motion.
    enum {
        kEventTap = 528,
        kTimerFling = 36864,
        kTimerTopBounce = 36865,
        kTimerBottomBounce = 36866,
        kTimerPressDelay = 36867,
        kTimerFade = 36868,
        kTimerEditIn = 36869,
        kTimerEditOut = 36870,
    };

    static CTableView* create(int left, int top, int right, int bottom, int visibleRows, int rowHeight);
    ~CTableView() override;

    // Loads the scroll-bar images (kind 0 bitmaps) and then the row backgrounds.
    void CreateScrollBar(HINSTANCE instance, int imageKind, int backgroundId, int topId, int middleId,
                         int bottomId);
    void AddImageOnTableCell(HINSTANCE instance, int imageKind, int focusId, int pressId);
    void setWindow(HWND window) { m_window = window; }
    HWND window() const { return m_window; }
    void setScreenSize(int width, int height);

    // Rows.
    TableItem* getItem(int index) const;
    void removeLastItem();
    void removeAllItems();
    void removeMarkedItems();
    void setAllMarks(int mark);
    int isItemMarked(int index) const;
    void setValueOfItem1005(int value);
    void* selectedItemData() const;
    void setFocusedItem(int index);
    void relayout() override;
    void setBottom(int bottom);
    void setVisibleRows(int count) { m_visibleRows = count; }

    // Edit mode (style 10).
    void setEditModeAnimated(bool on);
    void setEditMode(bool on);

    void paint(HDC dc);

    // The stylus and the timers; each returns whether the host shall repaint out.rect.
    int onLButtonDown(const TableViewMessage& msg, TableViewOutput& out);
    int onMouseMove(const TableViewMessage& msg, TableViewOutput& out);
    int onLButtonUp(const TableViewMessage& msg, TableViewOutput& out);
    int onTimer(const TableViewMessage& msg, TableViewOutput& out);
    // Stops every motion at once (a list that is put away while it moves).
    void stopMotion();

    // The row under a content position, and the press test in window coordinates.
    int rowAt(int y) const;
    int hitTest(int x, int y);

    // State the host and the tests read.
    int selectedIndex() const { return m_selectedIndex; }
    bool rowButtonTapped() const { return m_rowButtonTapped; }
    int offset() const { return m_offset; }
    void setOffset(int offset) { m_offset = offset; }
    int contentHeight() const { return m_contentHeight; }
    int thumbLength() const { return m_thumbLength; }
    const std::vector<int>& rowTops() const { return m_rowTops; }
    const RECT& bounds() const { return m_bounds; }
    int visibleRows() const { return m_visibleRows; }
    bool scrollBarVisible() const { return m_scrollBarVisible; }
    int scrollBarAlpha() const { return m_scrollBarAlpha; }
    bool flinging() const { return m_flinging; }
    bool showPressed() const { return m_showPressed; }
    double velocity() const { return m_velocity; }
    const RECT& checkBoxPlace() const { return m_checkBoxPlace; }
    int checkAlpha() const { return m_checkAlpha; }
    int focusedIndex() const { return m_focusOn ? m_focusedIndex : -1; }

protected:
    void onStyleSet() override;

private:
    CTableView(int left, int top, int right, int bottom, int visibleRows, int rowHeight);

    int view() const { return m_bounds.bottom - m_bounds.top; }
    bool ensureBuffer();
    void drawScrollBar(HDC dc);

    // Row painters (TableViewPainters.cpp).
    bool pressedLook(int index) const;
    void drawBackgrounds(HDC dc, int index, TableItem* item, int y);
    void drawRow(HDC dc, int index, int y);
    void drawRowStyle12(HDC dc, int index, int y);
    void drawRowStyle14(HDC dc, int index, int y);
    void drawRowStyle17(HDC dc, int index, int y);
    void drawRowButton(HDC dc, TableItem* item, int y);
    void drawTransitSummary(HDC dc, TableItem* item, int y);
    void drawHeader(HDC dc, int y);

    // Motion (TableViewInput.cpp).
    void notify(int code, int param);
    void onEvent(int code, int param);
    int settle();
    void endDrag(int y);
    void startTimer(UINT_PTR id, UINT ms, UINT_PTR* field);
    void stopTimer(UINT_PTR id, UINT_PTR* field);
    void invalidateAll();

    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    HPEN m_separatorPen = nullptr;
    HGDIOBJ m_oldPen = nullptr;
    HDC m_bufferDC = nullptr;
    ItemFont m_bufferFont; // what the buffer DC holds between the cells' own fonts
    HGDIOBJ m_oldFont = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HBITMAP m_bufferBitmap = nullptr;
    int m_itemCount = 0;
    int m_visibleRows;
    RECT m_bounds;
    RECT m_checkBoxPlace{-45, 24, 8, 24};
    RECT m_rowButtonRect{};
    int m_contentHeight = 0;
    int m_selectedIndex = -1;
    int m_focusedIndex = 0;
    bool m_pressActive = false;
    bool m_tapCandidate = false;
    bool m_editTapPending = false;
    bool m_rowButtonTapped = false;
    int m_offset = 0;
    int m_pressOffset = 0;
    std::vector<int> m_rowTops{0};
    std::unique_ptr<ItemImageBMP> m_pressImage;
    std::unique_ptr<ItemImageBMP> m_focusImage;
    int m_thumbLength = 0;
    std::unique_ptr<ItemImageBMP> m_scrollBarBackground;
    std::unique_ptr<ItemImageBMP> m_thumbTop;
    std::unique_ptr<ItemImageBMP> m_thumbMiddle;
    std::unique_ptr<ItemImageBMP> m_thumbBottom;
    UINT_PTR m_flingTimer = 0;
    UINT_PTR m_topBounceTimer = 0;
    UINT_PTR m_bottomBounceTimer = 0;
    UINT_PTR m_pressTimer = 0;
    UINT_PTR m_fadeTimer = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    bool m_pressed = false;
    bool m_flinging = false;
    DWORD m_pressTick = 0;
    DWORD m_lastFlingTick = 0;
    bool m_showPressed = false;
    bool m_focusOn = false;
    bool m_scrollBarVisible = false;
    int m_scrollBarAlpha = 255;
    int m_checkAlpha = 0;
    int m_screenWidth;
    int m_screenHeight = 800;
    DWORD m_bounceStartTick = 0;
    double m_bounceElapsed = 0;
    int m_bounceStart = 0;
    int m_bounceDelta = 0;
    double m_bounceDuration = 500.0;
    double m_velocity = 0;
    int m_lastY = 0;
    int m_lastX = 0;
};
