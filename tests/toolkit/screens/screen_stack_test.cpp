// The screen stack and its hosts: push and pop, clearing, the host's layout of caption, tabs and soft
// keys, what reaches the page, and closing by command.
#include <list>

#include "screens_support.h"
#include "toolkit/ScreenStack.h"

using screentest::ScreensTest;

namespace {

// A caption that is a plain child window of a known height.
class FakeCaption : public Caption {
public:
    // Keeps a reference to the spy, so the spy has to outlive the caption; Screens::TearDown sees
    // to that order.
    FakeCaption(testui::MessageSpy& spy, int height) : _spy(spy), _height(height) {}
    // The host passes edges, while the spy wants a position and a size, hence the subtractions.
    HWND createWindow(HWND parent, const RECT& r, DWORD style) override {
        _window = _spy.create(style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                              testui::paints(0x804020));
        return _window;
    }
    HWND window() const override { return _window; }
    int captionHeight() const override { return _height; }

private:
    testui::MessageSpy& _spy;
    int _height;
    HWND _window = nullptr;
};

// What a page was told, kept outside the page because the page is destroyed together with its
// screen and the tests read the counts afterwards.
struct PageLog {
    int deleted = 0;
    int firstActivations = 0;
    int left = 0;
    int right = 0;
    // Pairs of new tab and old tab, in that order.
    std::vector<std::pair<int, int>> tabChanges;
    std::vector<std::pair<LPARAM, LPARAM>> rows;
};

// A page that mostly records its callbacks in a PageLog. It holds references to the log and the
// spy, so both must still exist when the page is destroyed.
class FakePage : public Page {
public:
    FakePage(PageLog& log, testui::MessageSpy& spy, int tabs = 1, std::wstring right = L"")
        : _log(log), _spy(spy), _tabs(tabs), _right(std::move(right)) {}
    // Writes to the log during destruction, which lets a test tell a page deleted once from one
    // leaked or deleted twice.
    ~FakePage() override { ++_log.deleted; }
    Caption* createCaption() override { return new FakeCaption(_spy, 100); }
    int tabCount() override { return _tabs; }
    int currentTab() override { return 0; }
    std::wstring tabTitle(int index) override { return index ? L"주소" : L"장소"; }
    std::wstring leftButtonText() override { return L"이전"; }
    std::wstring rightButtonText() override { return _right; }
    void onLeftCommand(WORD, WORD) override { ++_log.left; }
    void onRightCommand(WORD, WORD) override { ++_log.right; }
    // Keeps the first and third arguments and drops the middle one, so a tap on row 0 is logged as
    // {0, 1024}.
    void onListNotify(LPARAM row, LPARAM, LPARAM code) override { _log.rows.push_back({row, code}); }
    // Gives each of the list's pages 30 rows as soon as the host hands itself over, enough for the
    // scrolling test to drag the list by 200 pixels.
    void attachHost(ScreenHost* host) override {
        ListControl* list = host->tabBar()->list();
        for (int p = 0; p < list->pageCount(); ++p) {
            list->page(p)->setStyle(1);
            for (int i = 0; i < 30; ++i) {
                list->page(p)->rows().addTaggedItem(L"서울특별시 중구 세종대로 " + std::to_wstring(110 + i),
                                                    L"02-120", L"시청", nullptr);
            }
        }
    }
    void onTabChanged(int newTab, int oldTab) override { _log.tabChanges.push_back({newTab, oldTab}); }
    void onFirstActivate() override { ++_log.firstActivations; }

private:
    PageLog& _log;
    testui::MessageSpy& _spy;
    int _tabs;
    std::wstring _right;
};

class Screens : public ScreensTest {
protected:
    // Order matters: clearing the stack destroys pages that write to their logs and captions that
    // refer to the spy, and the base TearDown then frees the spy.
    void TearDown() override {
        ScreenManager::instance().clear();
        testui::pump();
        ScreensTest::TearDown();
    }
    // Logs outlive the test body: the stack is cleared only after it.
    PageLog& newLog() { return logs.emplace_back(); }
    // A list rather than a vector: references given out by newLog stay valid when further logs are
    // added, whereas a growing vector would move its elements.
    std::list<PageLog> logs;

    // Pushes a new page and pumps, so that messages posted during the push are handled before the
    // test looks. The page is not deleted here; the tests expect it to go with its screen.
    ScreenHost* push(PageLog& log, int tabs = 1, std::wstring right = L"") {
        ScreenHost* host = pushScreen(parent, new FakePage(log, *spy, tabs, std::move(right)));
        testui::pump();
        return host;
    }
};

TEST_F(Screens, PushTwoPopOne) {
    PageLog& a = newLog();
    PageLog& b = newLog();
    ScreenHost* first = push(a);
    HWND firstWindow = first->m_hWnd;
    ScreenHost* second = push(b);
    // Copied now, because the host must not be touched once it has been popped.
    HWND secondWindow = second->m_hWnd;
    EXPECT_EQ(ScreenManager::instance().count(), 2);
    EXPECT_EQ(ScreenManager::instance().top(), second);
    ScreenManager::instance().pop();
    testui::pump();
    EXPECT_FALSE(IsWindow(secondWindow));
    EXPECT_EQ(b.deleted, 1);
    EXPECT_EQ(first->m_hWnd, firstWindow); // shown again, not made anew
    EXPECT_TRUE(IsWindowVisible(firstWindow));
    EXPECT_EQ(ScreenManager::instance().top(), first);
    EXPECT_EQ(a.deleted, 0);
}

TEST_F(Screens, ClearDestroysEveryScreen) {
    // All three logs are made before the first push; the references in the vector remain good
    // because the logs live in a list.
    std::vector<PageLog*> three{&newLog(), &newLog(), &newLog()};
    std::vector<HWND> windows;
    for (PageLog* log : three) {
        windows.push_back(push(*log)->m_hWnd);
    }
    ScreenManager::instance().clear();
    testui::pump();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(IsWindow(windows[(size_t)i]));
        EXPECT_EQ(three[(size_t)i]->deleted, 1);
    }
    EXPECT_EQ(ScreenManager::instance().count(), 0);
    ScreenManager::instance().clear(); // empty: nothing
    // Like the clear before it, a pop on an empty stack must simply return.
    ScreenManager::instance().pop();
}

TEST_F(Screens, FullScreenWithCaptionListAndSoftKeys) {
    PageLog& log = newLog();
    ScreenHost* host = push(log);
    RECT client{};
    GetClientRect(host->m_hWnd, &client);
    RECT window{};
    GetWindowRect(host->m_hWnd, &window);
    EXPECT_EQ(window.right - window.left, 480);
    RECT list{};
    GetWindowRect(host->tabBar()->list()->m_hWnd, &list);
    // One tab: no tab row, the list between the caption and the bottom 50 pixels.
    EXPECT_EQ(list.top - window.top, 100);
    // 50 pixels are left free under the list for the soft keys. The taps below at y 774 fall into
    // that strip, which spans 750 to 800 on an 800 pixel screen.
    EXPECT_EQ(window.top + client.bottom - 50, list.bottom);
    EXPECT_EQ(log.firstActivations, 1);
    // The right key has no text and sends nothing; the left one reaches the page.
    testui::tap(440, 774);
    testui::tap(40, 774);
    EXPECT_EQ(log.right, 0);
    EXPECT_EQ(log.left, 1);
    // Giving the key a text is enough to make it work, and taking the text away from the left one
    // below silences it again.
    host->setRightText(L"지도");
    testui::tap(440, 774);
    EXPECT_EQ(log.right, 1);
    host->setLeftText(L"");
    testui::tap(40, 774);
    EXPECT_EQ(log.left, 1);
    // A second activation is not a first one.
    SendMessageW(host->m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(log.firstActivations, 1);
}

TEST_F(Screens, TabsAndRowsReachThePage) {
    PageLog& log = newLog();
    ScreenHost* host = push(log, 2, L"지도");
    RECT window{};
    GetWindowRect(host->m_hWnd, &window);
    // Forget anything logged while the screen was being set up, so that the comparison below sees
    // the tap alone.
    log.tabChanges.clear();
    // 100 pixels of caption, then 40 into the tab row; x 300 lies in the right half, on the second
    // of two tabs.
    testui::tap(300, window.top + 100 + 40);
    EXPECT_EQ(log.tabChanges, (std::vector<std::pair<int, int>>{{1, 0}}));
    // Below the caption (100) and the tab row (71), 40 pixels into the list, which is its row 0.
    testui::tap(100, window.top + 100 + 71 + 40);
    EXPECT_EQ(log.rows, (std::vector<std::pair<LPARAM, LPARAM>>{{0, 1024}}));
    testui::tap(440, 774);
    EXPECT_EQ(log.right, 1);
}

TEST_F(Screens, ACommandClosesItsOwnScreenOnly) {
    PageLog& a = newLog();
    PageLog& b = newLog();
    ScreenHost* first = push(a);
    HWND firstWindow = first->m_hWnd;
    ScreenHost* second = push(b);
    // Sent to the lower screen while the other one is on top: the stack must remove the screen
    // that got the command and not whichever is uppermost.
    PostMessageW(firstWindow, WM_COMMAND, IDOK, 0);
    testui::pump();
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_EQ(a.deleted, 1);
    EXPECT_EQ(ScreenManager::instance().count(), 1);
    EXPECT_EQ(ScreenManager::instance().top(), second);
    EXPECT_EQ(b.deleted, 0);
}

TEST_F(Screens, AHiddenHostStartsTheRouteSearchAndLeaves) {
    HWND route = spy->create(WS_POPUP, 0, 0, 10, 10);
    // Captures the local variable by reference, so the hook has to be cleared before the test
    // returns, as the last line does.
    screenHostHooks().routeSearchWindow = [&route] { return route; };
    PageLog& log = newLog();
    ScreenHost* host = push(log);
    host->hide();
    // The test starts timer 1024 itself; advancing 40 ms passes its 33 ms period once.
    SetTimer(host->m_hWnd, 1024, 33, nullptr);
    testui::advance(40);
    EXPECT_EQ(userMessages(route), (std::vector<std::pair<WPARAM, LPARAM>>{{3432, 0}}));
    EXPECT_EQ(ScreenManager::instance().count(), 0);
    EXPECT_EQ(log.deleted, 1);
    // An input screen that has closed meanwhile gets nothing.
    PageLog& other = newLog();
    ScreenHost* next = push(other);
    // The variable keeps its old value, so from here on the hook returns a handle to a window that
    // no longer exists.
    DestroyWindow(route);
    next->hide();
    SetTimer(next->m_hWnd, 1024, 33, nullptr);
    testui::advance(40);
    EXPECT_EQ(ScreenManager::instance().count(), 0);
    screenHostHooks().routeSearchWindow = nullptr;
}

TEST_F(Screens, AScrolledKoreanListInATabbedScreen) {
    PageLog& log = newLog();
    ScreenHost* host = push(log, 2, L"지도");
    RECT window{};
    GetWindowRect(host->m_hWnd, &window);
    const int listTop = window.top + 100 + 71;
    testui::press(200, listTop + 500);
    testui::advance(300);
    testui::move(200, listTop + 420);
    testui::move(200, listTop + 300);
    testui::pump();
    CTableView* table = host->tabBar()->list()->currentPage()->tableView();
    // The offset follows the finger's whole travel, 300 - 500 = -200; it is negative when the list
    // has moved up.
    EXPECT_EQ(table->offset(), -200);
    EXPECT_TRUE(table->scrollBarVisible()); // the look with the program's images: tests/toolkit/look
    testui::release(200, listTop + 300);
    // Time for whatever the release set going to run out before the screens are cleared.
    testui::advance(2000);
}

} // namespace
