// The child window in which screens show their rows: it owns one table view per page (one per tab of the
// tab bar), shows and feeds the current one, and posts a tapped row to its notify window as WM_USER
// (wParam 1024, or 1025 when the row's own button was tapped; lParam the row). Beside it, the helpers of
// the small list dialogs and the painter of their common pop-up frame.
#pragma once

#include <memory>

#include "platform/classlib.h"
#include "toolkit/BaseWindow.h"
#include "toolkit/GdiKit.h"
#include "toolkit/tableview/TableViewWindow.h"

constexpr WPARAM kListRowTapped = 1024;
constexpr WPARAM kListRowButtonTapped = 1025;

class ListControl : public CWindowImpl<ListControl> {
public:
    ListControl() = default;
    ~ListControl() override = default;
    ListControl(const ListControl&) = delete;
    ListControl& operator=(const ListControl&) = delete;

    BOOL create(HWND parent, const RECT& rect);
    // The window with one page, created, current and fitted, telling notify; the page, or null when the
    // window could not be made.
    TableViewWindow* createWithOnePage(HWND parent, const RECT& rect, HWND notify);
    // n constructed pages; the owner creates each on this window (TableViewWindow::create).
    void setPageCount(int n);
    int pageCount() const { return m_pageCount; }
    TableViewWindow* page(int index) const;
    TableViewWindow* currentPage() const { return page(m_currentPage); }
    int currentPageIndex() const { return m_currentPage; }
    void setCurrentPageIndex(int index) { m_currentPage = index; }
    HWND notifyWindow() const { return m_notifyWindow; }
    void setNotifyWindow(HWND window) { m_notifyWindow = window; }
    // Fits the current page to the client height.
    void onSize();

    BEGIN_MSG_MAP(ListControl)
    MESSAGE_HANDLER(WM_CREATE, onCreateMessage)
    MESSAGE_HANDLER(WM_SIZE, onSizeMessage)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, onStylus)
    MESSAGE_HANDLER(WM_MOUSEMOVE, onStylus)
    MESSAGE_HANDLER(WM_TIMER, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONUP, onButtonUp)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    END_MSG_MAP()

private:
    LRESULT onCreateMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSizeMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);

    std::unique_ptr<TableViewWindow[]> m_pages;
    int m_pageCount = 0;
    int m_currentPage = 0;
    HWND m_notifyWindow = nullptr;
};

// A small list dialog: a BaseWindow whose one list reports the chosen row to the dialog's parent as
// WM_USER (0, row) and then closes the dialog.
class ListDialog : public BaseWindow {
public:
    explicit ListDialog(WORD templateId) : BaseWindow(templateId) {}

    int hideSipButtons();
    int onCommand(WPARAM wParam);
    int onLButtonUp(WPARAM wParam, LPARAM lParam);

    // The list takes the stylus and its timers; the commands close the dialog.
    BEGIN_MSG_MAP(ListDialog)
    MESSAGE_HANDLER(WM_COMMAND, onCommandMessage)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, onStylus)
    MESSAGE_HANDLER(WM_MOUSEMOVE, onStylus)
    MESSAGE_HANDLER(WM_TIMER, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONUP, onButtonUpMessage)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    TableViewWindow m_list;
    bool m_hasList = false;

private:
    LRESULT onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL&) { return onCommand(wParam); }
    LRESULT onButtonUpMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        return onLButtonUp(wParam, lParam);
    }
    LRESULT onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
};

// The frame of the pop-up list dialogs, drawn from bitmap resources into a client of the given width.
void paintPopupFrame(HDC dc, const RECT& client);

// The paint of the CCTV region pop-up: its frame and title are drawn once into a kept buffer.
class CctvRegionWindow : public ListDialog {
public:
    explicit CctvRegionWindow(WORD templateId) : ListDialog(templateId) {}
    void paint(HDC dc);

private:
    std::unique_ptr<OffscreenBuffer> m_buffer;
};
