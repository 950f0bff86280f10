// The caption at the top of every screen of the stack: a child window holding exactly one row object,
// which it hands its window messages. The row kinds (title bar, place summary, subway station, web
// page) are in CaptionRows.h and, for the two that belong to their screens, made by the makers installed
// there; createRow picks one by number. Without a row the caption is 100 pixels high and draws nothing.
#pragma once

#include "platform/classlib.h"
#include "platform/controls.h"
#include "toolkit/Page.h"

// The caption height of a ListPage without a row.
constexpr int kEmptyCaptionHeight = 100;
// The caption row kinds of createRow.
constexpr int kRowTitle = 1;
constexpr int kRowPlaceSummary = 2;
constexpr int kRowSubwayStation = 3;
constexpr int kRowHtmlView = 4;

// What every caption row does; an operation a row does not need does nothing.
class RowBase {
public:
    virtual ~RowBase() = default;
    virtual int height() = 0;
    virtual void onCreate(HWND window, WPARAM wParam, LPARAM lParam) {}
    virtual void onSize(HWND window, WPARAM wParam, LPARAM lParam) {}
    virtual void onActivate(HWND window, WPARAM wParam, LPARAM lParam) {}
    virtual void paint(HWND window, HDC dc) {}
    virtual void onLButtonDown(HWND window, WPARAM wParam, LPARAM lParam) {}
    virtual void onLButtonUp(HWND window, WPARAM wParam, LPARAM lParam) {}
    virtual void onNotify(HWND window, int controlId, NMHDR* header) {}
};

// A new row of kind 1 to 4 with every member empty; null for any other kind (and for a kind whose maker
// is not installed).
RowBase* createRow(int kind);

class ListPage : public CWindowImpl<ListPage>, public Caption {
public:
    explicit ListPage(RowBase* row = nullptr) : m_row(row) {} // takes the row
    ~ListPage() override;
    ListPage(const ListPage&) = delete;
    ListPage& operator=(const ListPage&) = delete;

    RowBase* row() const { return m_row; }

    // Caption.
    HWND createWindow(HWND parent, const RECT& rect, DWORD style) override;
    HWND window() const override { return m_hWnd; }
    int captionHeight() const override { return m_row ? m_row->height() : kEmptyCaptionHeight; }

    BEGIN_MSG_MAP(ListPage)
    MESSAGE_HANDLER(WM_CREATE, onCreate)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, onLButtonUp)
    MESSAGE_HANDLER(WM_NOTIFY, onNotify)
    MESSAGE_HANDLER(WM_ACTIVATE, onActivate)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    END_MSG_MAP()

    virtual void hook() {}

private:
    LRESULT onCreate(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSize(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);

    // Hands a message to the row's operation when there is a row; result 0.
    template <class... Args> LRESULT toRow(void (RowBase::*operation)(HWND, Args...), Args... args) {
        if (m_row) {
            (m_row->*operation)(m_hWnd, args...);
        }
        return 0;
    }

    RowBase* m_row;
};
