/*
 * Keeps the open screens in a list with the newest on top, and runs the host window that frames
 * one page. pushScreen gives a new host its parent and page, then push makes it create its window,
 * where onInitDialog adds the soft-key bar and buildBars the caption and tabs. From then on the
 * host turns window messages into calls on the page. A screen closes either through the manager,
 * which unlists and destroys it, or by itself, and then it must call remove first so that the list
 * keeps no dead pointer.
 */
#include "toolkit/ScreenStack.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/shell.h"
#include "toolkit/AppFlags.h"
#include "toolkit/ShellFunctions.h"

ScreenManager& ScreenManager::instance() {
    // Allocated once and not deleted, so the address each host keeps in m_manager stays valid
    // until the process ends.
    static ScreenManager* manager = new ScreenManager();
    return *manager;
}

void ScreenManager::push(Screen* screen) {
    // Listed before it is shown, so contains already finds the screen while its window is being
    // created; top still answers the former screen until show returns.
    m_screens.push_back(screen);
    screen->show(1);
    m_current = screen;
}

void ScreenManager::pop(int, int) {
    if (m_screens.empty()) {
        return;
    }
    m_current->hide();
    Screen* removed = m_screens.back();
    m_screens.pop_back();
    if (!m_screens.empty()) {
        m_current = m_screens.back();
        m_current->show(0);
    } else {
        m_current = nullptr;
    }
    // Destroyed last, when the list and m_current no longer refer to it: the host deletes itself
    // here, and code that runs during its destruction already sees the new top.
    removed->destroy(1);
}

void ScreenManager::clear() {
    if (m_screens.empty()) {
        return;
    }
    // From the top down: a host is owned by the one below it, and destroying an owner first would take
    // the hosts above with it before their turn.
    std::vector<Screen*> screens(m_screens.begin(), m_screens.end());
    // Emptied before the first destroy, so a screen that asks the manager while it goes finds no
    // stack. The lower screens are not shown again on the way, unlike with repeated pops.
    m_screens.clear();
    m_current = nullptr;
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        (*it)->destroy(1);
    }
}

// Only unlists the screen; hiding and destroying it stay with the caller. With A, B, C open,
// removing B leaves C current, while removing C makes B current and shows it. An unlisted screen
// is ignored.
void ScreenManager::remove(Screen* screen) {
    auto it = std::find(m_screens.begin(), m_screens.end(), screen);
    if (it == m_screens.end()) {
        return;
    }
    const bool wasTop = screen == m_current;
    m_screens.erase(it);
    if (!wasTop) {
        return;
    }
    m_current = m_screens.empty() ? nullptr : m_screens.back();
    if (m_current) {
        m_current->show(0);
    }
}

bool ScreenManager::contains(const Screen* screen) const {
    return std::find(m_screens.begin(), m_screens.end(), screen) != m_screens.end();
}

ScreenHostHooks& screenHostHooks() {
    static ScreenHostHooks hooks;
    return hooks;
}

ScreenHost::ScreenHost() : BaseWindow(180), m_manager(&ScreenManager::instance()) {}

ScreenHost::~ScreenHost() {
    // Runs before the members are freed, so the page's destructor still finds the caption and tab
    // bar objects alive.
    delete m_page;
}

void ScreenHost::show(int first) {
    if (first == 1) {
        m_autoDelete = 0;
        create(m_parent, 0);
        m_autoDelete = 1;
    }
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::UpdateWindow(m_hWnd);
    m_shown = 1;
}

void ScreenHost::hide() {
    if (m_menuBar) {
        ::ShowWindow(m_menuBar, SW_HIDE);
    }
    ::ShowWindow(m_hWnd, SW_HIDE);
}

bool ScreenHost::destroy(int) {
    // Read before anything is destroyed, because the object may be gone by the time the result is
    // returned.
    const bool shown = m_shown != 0;
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        delete this; // never created: no window will delete it
        return shown;
    }
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    endModal(1); // not modal: destroys the window, after which the object deletes itself
    return shown;
}

Page* ScreenHost::createDefaultPage() {
    return screenHostHooks().createDefaultPage ? screenHostHooks().createDefaultPage() : nullptr;
}

void ScreenHost::setPage(Page* page) {
    // Setting the page already held must not delete it. The bars are not rebuilt here: a host
    // whose window exists needs buildBars to show the new page.
    if (page != m_page) {
        delete m_page;
    }
    m_page = page;
}

void ScreenHost::setLeftText(const wchar_t* text) {
    setMenuBarItemText(m_hWnd, kLeftSoftKey, text ? text : L"");
    enableMenuBarItem(m_hWnd, kLeftSoftKey, text && *text);
}

void ScreenHost::setRightText(const wchar_t* text) {
    setMenuBarItemText(m_hWnd, kRightSoftKey, text ? text : L"");
    enableMenuBarItem(m_hWnd, kRightSoftKey, text && *text);
}

// May run again on a live host: the old child windows are destroyed before the objects behind
// them, then everything is made anew from the page. Without a page the host is left with neither
// caption nor tab bar.
void ScreenHost::buildBars() {
    if (m_caption && m_caption->window()) {
        ::DestroyWindow(m_caption->window());
    }
    m_caption.reset();
    if (m_tabBar && m_tabBar->m_hWnd) {
        m_tabBar->DestroyWindow();
    }
    m_tabBar.reset();
    if (!m_page) {
        return;
    }
    m_caption.reset(m_page->createCaption());
    if (m_caption) {
        m_caption->createWindow(m_hWnd, RECT{0, 0, 0, 0},
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    }
    m_tabBar = std::make_unique<ImageTabBar>();
    m_tabBar->create(m_hWnd, RECT{0, 0, 0, 0});
    const int count = std::max(0, m_page->tabCount());
    std::vector<TabTitle> titles((size_t)count);
    for (int i = 0; i < count; ++i) {
        const std::wstring title = m_page->tabTitle(i);
        // A title of 300 characters keeps its first 255, with the terminator at index 255.
        const size_t n = std::min<size_t>(title.size(), 255);
        wmemcpy(titles[(size_t)i].text, title.c_str(), n);
        titles[(size_t)i].text[n] = 0;
    }
    m_tabBar->setTabs(count, titles.data());
    m_tabBar->selectTab(m_page->currentTab());
    // After the tabs are set and one is selected, since the page fills its lists here; the
    // soft-key texts are asked for afterwards and so can depend on what it loaded.
    m_page->attachHost(this);
    setSoftKeysOfWindow(m_hWnd, m_page->leftButtonText().c_str(), m_page->rightButtonText().c_str());
    setSipButtonHiddenFlag(1);
}

LRESULT ScreenHost::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_page) {
        m_page = createDefaultPage();
    }
    // Made before buildBars, which finds the bar through the window to set the page's texts. The
    // empty texts keep both keys disabled until then.
    m_menuBar = createSoftKeyBar(m_hWnd, L"", L"", 0);
    buildBars();
    initDialogFullScreen(m_hWnd, 20);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    return 0;
}

LRESULT ScreenHost::onSize(UINT, WPARAM, LPARAM, BOOL&) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right;
    const int h = client.bottom;
    // k is the caption's height and the tab bar's top, 0 without a caption. In a client area 640
    // high, a caption of 90 puts the tab bar at 90 with a height of 500.
    int k = 0;
    if (m_caption && m_caption->window()) {
        k = m_caption->captionHeight();
        ::SetWindowPos(m_caption->window(), nullptr, 0, 0, w, k, SWP_NOZORDER);
    }
    if (m_tabBar && m_tabBar->m_hWnd && m_tabBar->tabCount() > 0) {
        // A caption as tall as the screen leaves the list no room rather than a negative one.
        m_tabBar->SetWindowPos(nullptr, 0, k, w, std::max(0, h - k - 50), SWP_NOZORDER);
    }
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    return 0;
}

LRESULT ScreenHost::onDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    if (m_caption && m_caption->window()) {
        ::DestroyWindow(m_caption->window());
    }
    if (m_tabBar && m_tabBar->m_hWnd) {
        m_tabBar->DestroyWindow();
    }
    handled = FALSE;
    return 0;
}

// The timer keeps running while the window is visible; the first tick that finds it hidden stops
// it, starts the route search and closes this screen.
LRESULT ScreenHost::onTimer(UINT, WPARAM, LPARAM, BOOL&) {
    if (::IsWindowVisible(m_hWnd)) {
        return 0;
    }
    ::KillTimer(m_hWnd, 1024);
    // The input screen may have closed since the toolbar kept it.
    HWND route = screenHostHooks().routeSearchWindow ? screenHostHooks().routeSearchWindow() : nullptr;
    if (route && ::IsWindow(route)) {
        ::PostMessageW(route, WM_USER, kStartRouteSearch, 0);
    }
    if (m_manager->top() == this) {
        // pop and destroy can delete this host, so no member may be used after this branch.
        m_manager->pop();
    } else if (m_manager->contains(this)) {
        m_manager->remove(this);
        destroy(1);
    }
    return 0;
}

LRESULT ScreenHost::onUser(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!m_page) {
        return 0;
    }
    if (wParam == kListRowTapped || wParam == kListRowButtonTapped) {
        m_page->onListNotify(lParam, (LPARAM)(m_tabBar ? m_tabBar->list() : nullptr), (LPARAM)wParam);
    } else if (wParam == kPageNotify) {
        m_page->onListNotify(lParam, kPageNotify, 0);
    } else if (wParam == kTabChanged) {
        // The new tab is in the high word and the old one in the low word: 0x00020001 means from
        // tab 1 to tab 2.
        m_page->onTabChanged(HIWORD(lParam), LOWORD(lParam));
    }
    return 0;
}

LRESULT ScreenHost::onActivateMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    const WORD state = LOWORD(wParam);
    if (!m_activated && (state == WA_ACTIVE || state == WA_CLICKACTIVE)) {
        // Set before the call, so an activation that arrives while the page is still busy in
        // onFirstActivate does not start it a second time.
        m_activated = 1;
        if (m_page) {
            m_page->onFirstActivate();
        }
    }
    // Activation reaches top-level windows only; the caption's row (a photo to fetch) hears it from here.
    if (m_caption && m_caption->window()) {
        ::SendMessageW(m_caption->window(), WM_ACTIVATE, wParam, lParam);
    }
    handled = FALSE;
    return 0;
}

LRESULT ScreenHost::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const WORD id = LOWORD(wParam);
    if (id == kLeftSoftKey || id == kRightSoftKey) {
        if (m_page) {
            if (id == kLeftSoftKey) {
                m_page->onLeftCommand(HIWORD(wParam), id);
            } else {
                m_page->onRightCommand(HIWORD(wParam), id);
            }
        }
        return 0;
    }
    // Any other command closes this screen: it leaves the stack (wherever it stands on it) and goes.
    if (m_shown) {
        m_manager->remove(this);
    }
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    endModal(id == IDCANCEL ? 2 : 1);
    return 0;
}

ScreenHost* pushScreen(HWND parent, Page* page) {
    setOwnPopupShownFlag(0);
    auto* host = new ScreenHost();
    host->setParent(parent);
    // Parent and page must be set before push: it creates the window at once, and a host without a
    // page would take the default one.
    host->setPage(page);
    ScreenManager::instance().push(host);
    return host;
}
