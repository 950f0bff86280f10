// A page built on the page base inside a screen of the stack: its title caption, its list under it, and
// the standard soft keys ("지도" with one screen, the right key disabled until a second one is stacked).
#include "drawing_support.h"
#include "foundation/core/AutoreleasePool.h"
#include "screens/common/PageBase.h"
#include "toolkit/ListControl.h"
#include "toolkit/TabBar.h"
#include "toolkit_support.h"
#include "ui_harness.h"

namespace {

// A minimal page whose destructor bumps a counter held by the test, which is how a test sees the
// deletion after the page itself is gone. Both soft keys use the shared helpers, so their texts
// and actions follow the stack's depth.
class TitlePage : public PageBase {
public:
    explicit TitlePage(int* deleted) : _deleted(deleted) {}
    ~TitlePage() override { ++*_deleted; }
    Caption* createCaption() override { return makeTitleCaption(L"'시청' 검색결과"); }
    void onLeftCommand(WORD, WORD) override { goBack(); }
    void onRightCommand(WORD, WORD) override { goToMapIfStacked(); }
    std::wstring leftButtonText() override { return backOrMapText(); }
    std::wstring rightButtonText() override { return mapTextIfStacked(); }
    void onListNotify(LPARAM, LPARAM, LPARAM) override {}
    void attachHost(ScreenHost* host) override {
        // The base attaches first; tabList(0) is asked for its style and row after that.
        PageBase::attachHost(host);
        tabList(0)->setStyle(1);
        tabList(0)->rows().addTextItem(L"서울특별시청", nullptr, 0, 0);
    }
    using PageBase::m_caption;

private:
    int* _deleted;
};

class PageBaseScreens : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        createGlobalAutoreleasePool();
        using toolkittest::solid;
        // The three caption bitmaps share the height 47 but differ in colour, so a single pixel
        // tells which was drawn. 401 is just 2 wide, yet its colour is expected at x = 240: it
        // fills the middle between the ends.
        res.bitmap(403, 10, 47, solid(0x102030));
        res.bitmap(401, 2, 47, solid(0x203040));
        res.bitmap(404, 10, 47, solid(0x304050));
        res.string(34, L"이전");
        res.string(35, L"지도");
        res.install();
        spy = std::make_unique<testui::MessageSpy>();
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0x000000));
    }
    void TearDown() override {
        // Screens still stacked are cleared, and their messages pumped, while the spy and the
        // parent window made through it still exist.
        ScreenManager::instance().clear();
        testui::pump();
        spy.reset();
        renewGlobalAutoreleasePool();
        testui::UiTest::TearDown();
    }
    ToolkitResources dialogs;
    toolkittest::Resources res{nullptr};
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
};

TEST_F(PageBaseScreens, ATitlePageWithTheStandardSoftKeys) {
    int deleted = 0;
    // The stack takes the page over: the test never deletes it, and the count of 1 at the end
    // shows that leaving the stack did.
    auto* page = new TitlePage(&deleted);
    ScreenHost* host = pushScreen(parent, page);
    testui::pump();
    EXPECT_EQ(page->host(), host);
    ASSERT_NE(page->m_caption, nullptr);
    EXPECT_EQ(static_cast<Caption*>(page->m_caption), host->caption());
    RECT caption{}, list{};
    GetWindowRect(host->caption()->window(), &caption);
    GetWindowRect(host->tabBar()->list()->m_hWnd, &list);
    EXPECT_EQ(caption.bottom - caption.top, 47);
    // The list starts exactly where the caption ends, with neither gap nor overlap.
    EXPECT_EQ(list.top, caption.bottom);
    EXPECT_EQ(testui::screen().at(240, caption.top + 10), 0x203040u);
    EXPECT_EQ(page->currentList(), page->tabList(0));
    EXPECT_EQ(page->tabList(1), nullptr);
    // One screen: the right key ("") is disabled, the left one ("지도") goes back to the map.
    testui::tap(440, 774);
    // A disabled key must leave the stack alone, so the page is still there for the left key to
    // close.
    EXPECT_EQ(ScreenManager::instance().count(), 1);
    testui::tap(40, 774);
    testui::pump();
    EXPECT_EQ(ScreenManager::instance().count(), 0);
    EXPECT_EQ(deleted, 1);
}

// Both pages share one counter. Going back a single screen would leave a count of 1 and one
// deletion; the right key empties the whole stack, hence 0 and 2.
TEST_F(PageBaseScreens, TheRightKeyReturnsToTheMapFromTheSecondScreen) {
    int deleted = 0;
    pushScreen(parent, new TitlePage(&deleted));
    testui::pump();
    pushScreen(parent, new TitlePage(&deleted));
    testui::pump();
    testui::tap(440, 774);
    testui::pump();
    EXPECT_EQ(ScreenManager::instance().count(), 0);
    EXPECT_EQ(deleted, 2);
}

} // namespace
