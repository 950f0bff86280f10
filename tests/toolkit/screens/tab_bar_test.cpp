// The tab bar: its layouts, switching the list's pages, the parent's notification, and the bars of one
// and of no tab.
#include "screens_support.h"
#include "toolkit/TabBar.h"

using screentest::ScreensTest;

namespace {

// Owns the bar under test as a child of the fixture's parent window, where the spy sees the bar's
// notifications.
class Tabs : public ScreensTest {
protected:
    // Builds a bar over a 480 x 696 area with one tab for each title. A second call replaces the
    // bar, so a reference from an earlier call must not be used after it.
    ImageTabBar& makeBar(std::vector<std::wstring> titles) {
        bar = std::make_unique<ImageTabBar>();
        EXPECT_TRUE(bar->create(parent, RECT{0, 0, 480, 696}));
        std::vector<TabTitle> records(titles.size());
        for (size_t i = 0; i < titles.size(); ++i) {
            wcsncpy(records[i].text, titles[i].c_str(), 255);
            // wcsncpy writes no terminator when a title has 255 characters or more, so the last
            // element is set to zero by hand.
            records[i].text[255] = 0;
        }
        bar->setTabs((int)titles.size(), records.data());
        return *bar;
    }
    // The window goes first, then its object, and both before the base class gives up the spy that
    // made the parent.
    void TearDown() override {
        if (bar && bar->m_hWnd) {
            bar->DestroyWindow();
        }
        bar.reset();
        ScreensTest::TearDown();
    }
    std::unique_ptr<ImageTabBar> bar;
};

TEST_F(Tabs, TwoTabsSwitchTheirTableViews) {
    ImageTabBar& tabs = makeBar({L"장소", L"주소"});
    ASSERT_EQ(tabs.list()->pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        tabs.list()->page(p)->setStyle(0);
        tabs.list()->page(p)->rows().addTextItem(p ? L"주소 행" : L"장소 행", nullptr, 0, 0);
    }
    testui::pump();
    RECT listRect{};
    GetWindowRect(tabs.list()->m_hWnd, &listRect);
    EXPECT_EQ(listRect, (RECT{0, 71, 480, 696}));
    // These RECTs hold x, y, width and height, not edges. The selected tab is 64 high from y 6 and
    // an unselected one 58 high from y 12, so both end at y 70, just above the list at 71.
    EXPECT_EQ(tabs.tabRects()[0], (RECT{16, 6, 224, 64}));
    EXPECT_EQ(testui::pixel(100, 30), screentest::kTabSelected);
    EXPECT_EQ(testui::pixel(300, 30), screentest::kTabNormal);

    testui::tap(300, 40);
    EXPECT_EQ(tabs.selectedIndex(), 1);
    EXPECT_EQ(tabs.tabRects()[0], (RECT{14, 12, 225, 58}));
    EXPECT_EQ(tabs.list()->currentPageIndex(), 1);
    // The high word of lParam is the new tab and the low word the old one: 0x00010000 is a change
    // from 0 to 1.
    EXPECT_EQ(userMessages(parent), (std::vector<std::pair<WPARAM, LPARAM>>{{1026, 0x00010000}}));
    EXPECT_EQ(testui::pixel(300, 30), screentest::kTabSelected);
    // Tapping the selected tab tells the parent again.
    testui::tap(300, 40);
    EXPECT_EQ(userMessages(parent).back(), (std::pair<WPARAM, LPARAM>{1026, 0x00010001}));
    // The list now reports the rows of the second page to the bar's parent.
    spy->clear();
    testui::tap(100, 71 + 40);
    EXPECT_EQ(userMessages(parent), (std::vector<std::pair<WPARAM, LPARAM>>{{1024, 0}}));
    EXPECT_EQ(tabs.list()->currentPage()->getItemCellText(0), std::wstring(L"주소 행"));
}

TEST_F(Tabs, ThreeTabsAndDisabledTabs) {
    ImageTabBar& tabs = makeBar({L"하나", L"둘", L"셋"});
    tabs.selectTab(2);
    // The third member is a width: 170 is smaller than the x of 291, so it cannot be a right edge.
    EXPECT_EQ(tabs.tabRects()[2], (RECT{291, 6, 170, 64}));
    tabs.setTabsEnabled(false);
    testui::tap(50, 40);
    EXPECT_EQ(tabs.selectedIndex(), 2);
    tabs.setTabsEnabled(true);
    testui::tap(50, 40);
    EXPECT_EQ(tabs.selectedIndex(), 0);
}

TEST_F(Tabs, OneTabHasNoRowAndNoTabNoBar) {
    ImageTabBar& one = makeBar({L"목록"});
    testui::pump();
    RECT listRect{};
    GetWindowRect(one.list()->m_hWnd, &listRect);
    EXPECT_EQ(listRect, (RECT{0, 0, 480, 696}));
    testui::tap(100, 30);
    EXPECT_TRUE(userMessages(parent).empty());
    // Back to one tab after three: the row is gone again.
    ImageTabBar& again = makeBar({L"a", L"b", L"c"});
    // The temporary vector lives until the end of this statement, long enough for the call. Its
    // single title is empty.
    again.setTabs(1, std::vector<TabTitle>(1).data());
    EXPECT_EQ(again.rowHeight(), 0);

    ImageTabBar& none = makeBar({});
    RECT r{};
    GetWindowRect(none.m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    // Without tabs there is no list at all, so callers have to check for null.
    EXPECT_EQ(none.list(), nullptr);
}

TEST_F(Tabs, ASwitchStopsThePageThatFlings) {
    ImageTabBar& tabs = makeBar({L"하나", L"둘"});
    for (int p = 0; p < 2; ++p) {
        tabs.list()->page(p)->setStyle(0);
        for (int i = 0; i < 20; ++i) {
            tabs.list()->page(p)->rows().addTextItem(L"행", nullptr, 0, 0);
        }
    }
    // 400 pixels upwards within 50 ms, quick enough for the release to start a fling; the ASSERT
    // below makes sure of it, or the rest would prove nothing.
    testui::press(100, 600);
    testui::advance(50);
    testui::move(100, 200);
    testui::release(100, 200);
    CTableView* first = tabs.list()->page(0)->tableView();
    ASSERT_TRUE(first->flinging());
    tabs.selectTab(1);
    EXPECT_FALSE(first->flinging());
    testui::advance(1000);
    EXPECT_EQ(tabs.list()->page(1)->tableView()->offset(), 0);
    // The stopped page takes the next tap as a tap.
    tabs.selectTab(0);
    // Cleared after the switch back, so that a message about the tab change is not counted with
    // the tap.
    spy->clear();
    testui::tap(100, 300);
    EXPECT_EQ(userMessages(parent).size(), 1u);
}

} // namespace
