// The stack of result and detail screens: each page is shown in a full-screen host window with the page's
// caption at the top, a tab bar with its list below, and two soft keys; the top screen covers the ones
// below, popping shows the one below again, and clearing returns to the map.
#pragma once

#include <functional>
#include <list>
#include <memory>

#include "toolkit/BaseWindow.h"
#include "toolkit/Page.h"
#include "toolkit/TabBar.h"

constexpr WPARAM kPageNotify = 1125;
constexpr WPARAM kStartRouteSearch = 3432;
constexpr UINT kLeftSoftKey = 40003;
constexpr UINT kRightSoftKey = 40004;

class Screen {
public:
    virtual void show(int first) = 0;
    virtual void hide() = 0;
    virtual bool destroy(int flag) = 0;
    virtual void setParent(HWND window) = 0;

protected:
    ~Screen() = default;
};

class ScreenManager {
public:
    static ScreenManager& instance();
    virtual ~ScreenManager() = default;

    virtual void push(Screen* screen);
    virtual void pop(int a = 0, int b = 0);
    virtual void reserved() {}
    virtual int count() const { return (int)m_screens.size(); }
    virtual Screen* top() const { return m_current; }
    void clear();
    // Takes a screen that closes itself off the stack: the top one as pop does, another one in place.
    void remove(Screen* screen);
    bool contains(const Screen* screen) const;

private:
    std::list<Screen*> m_screens;
    Screen* m_current = nullptr;
};

// What the host needs of the application around it.
struct ScreenHostHooks {
    std::function<Page*()> createDefaultPage; // the page of a host pushed without one
    std::function<HWND()> routeSearchWindow;  // the route search input the toolbar opened last
};
ScreenHostHooks& screenHostHooks();

class ScreenHost : public BaseWindow, public Screen {
public:
    ScreenHost();
    ~ScreenHost() override;

    // Screen.
    void show(int first) override;
    void hide() override;
    bool destroy(int flag) override;
    void setParent(HWND window) override { m_parent = window; }

    virtual Page* createDefaultPage();
    virtual void setPage(Page* page);
    virtual void setLeftText(const wchar_t* text);
    virtual void setRightText(const wchar_t* text);

    Page* page() const { return m_page; }
    ImageTabBar* tabBar() const { return m_tabBar.get(); }
    Caption* caption() const { return m_caption.get(); }
    HWND softKeyBar() const { return m_menuBar; }
    void buildBars();

    BEGIN_MSG_MAP(ScreenHost)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialog)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_ACTIVATE, onActivateMessage)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onIgnored)
    MESSAGE_HANDLER(WM_LBUTTONUP, onIgnored)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onIgnored)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT onTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onActivateMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    ScreenManager* m_manager;
    HWND m_parent = nullptr;
    Page* m_page = nullptr;
    std::unique_ptr<Caption> m_caption;
    std::unique_ptr<ImageTabBar> m_tabBar;
    uint8_t m_shown = 0;
    HWND m_menuBar = nullptr;
    uint8_t m_activated = 0;
};

// Shows a page in a new host pushed on the stack; the host owns the page from then on.
ScreenHost* pushScreen(HWND parent, Page* page);
