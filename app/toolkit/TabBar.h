// The tab bar of a screen host: a row of two or three image tabs above a list control with one page per
// tab. Tapping a tab switches the list's page and tells the parent (WM_USER 1026, lParam old tab in the
// low word and new tab in the high word). One tab shows no row; no tab leaves a bar of 0 x 0 without list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ListControl.h"

constexpr WPARAM kTabChanged = 1026;
constexpr UINT kTabCommandFirst = 10000;

// One tab's title as the host hands it over.
struct TabTitle {
    wchar_t text[256];
};

class TabBar : public CWindowImpl<TabBar> {
public:
    TabBar() = default;
    ~TabBar() override;
    TabBar(const TabBar&) = delete;
    TabBar& operator=(const TabBar&) = delete;

    virtual void reset() { release(); }
    virtual void release();
    virtual BOOL create(HWND parent, const RECT& rect);
    virtual void setTabs(int count, const TabTitle* titles);
    virtual void selectTab(int index) {}
    ListControl* list() const { return m_list.get(); }
    int tabCount() const { return m_tabCount; }
    virtual void setTabTitle(int index, const wchar_t* text) {}
    void setTabsEnabled(bool on) { m_tabsEnabled = on; }
    virtual void paintTabs(HDC dc) {}

    BEGIN_MSG_MAP(TabBar)
    END_MSG_MAP()

protected:
    int m_tabCount = 0;
    std::unique_ptr<ListControl> m_list;
    UINT m_normalLeft = 0, m_normalMiddle = 0, m_normalRight = 0;
    UINT m_selectedLeft = 0, m_selectedMiddle = 0, m_selectedRight = 0;
    bool m_tabsEnabled = true;
    std::unique_ptr<OffscreenBuffer> m_buffer;
};

class ImageTabBar : public TabBar {
public:
    ImageTabBar() = default;
    ~ImageTabBar() override;

    void release() override;
    BOOL create(HWND parent, const RECT& rect) override;
    void setTabs(int count, const TabTitle* titles) override;
    void selectTab(int index) override;
    void setTabTitle(int index, const wchar_t* text) override;
    void paintTabs(HDC dc) override;
    void layoutTabs(int count, int selected);

    int selectedIndex() const { return m_selected; }
    int rowHeight() const { return m_rowHeight; }
    const std::vector<RECT>& tabRects() const { return m_rects; }

    BEGIN_MSG_MAP(ImageTabBar)
    MESSAGE_HANDLER(WM_CREATE, onCreateMessage)
    MESSAGE_HANDLER(WM_SIZE, onSizeMessage)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, onButtonDown) // a quick second tap
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    END_MSG_MAP()

private:
    LRESULT onCreateMessage(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onSizeMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void fitList();
    void drawTab(HDC dc, int index);

    UINT m_leftBesideSelected = 615;
    UINT m_rightBesideSelected = 616;
    int m_selectedHeight = 0;
    int m_normalHeight = 0;
    int m_rowHeight = 0;
    int m_selected = 0;
    std::vector<RECT> m_rects;
    std::vector<std::wstring> m_titles;
};
