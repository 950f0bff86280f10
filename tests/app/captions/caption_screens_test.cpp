// Captions inside screens of the stack: the host sizes the caption to its row and lays the list under it,
// the host's activation reaches the row, a caption button reaches the page, and the web page row loads
// the stand-in's page with the wait cursor until it is complete. Writes caption_screens.png for review.
#include <chrono>
#include <functional>
#include <thread>

#include "captions_support.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/net/NetConnectionWin.h"
#include "real_time.h"
#include "standin/Pages.h"
#include "standin/StandinProcess.h"
#include "toolkit/ScreenStack.h"

using namespace captiontest;

namespace {

// A one-tab page whose caption holds the row the test makes.
class CaptionPage : public Page {
public:
    explicit CaptionPage(std::function<RowBase*()> makeRow) : _makeRow(std::move(makeRow)) {}
    // A null row from the factory is passed on to ListPage as it is; the last case of the height
    // test relies on that and expects a caption 100 high.
    Caption* createCaption() override { return new ListPage(_makeRow()); }
    int tabCount() override { return 1; }
    int currentTab() override { return 0; }
    std::wstring tabTitle(int) override { return L""; }
    void onLeftCommand(WORD, WORD) override {}
    void onRightCommand(WORD, WORD) override {}
    std::wstring leftButtonText() override { return L"이전"; }
    std::wstring rightButtonText() override { return L""; }
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override {
        notices.push_back({first, second, third});
    }
    void attachHost(ScreenHost* host) override {
        TableViewWindow* list = host->tabBar()->list()->page(0);
        list->setStyle(1);
        for (int i = 0; i < 8; ++i) {
            list->rows().addTaggedItem(L"서울특별시 중구 세종대로 " + std::to_wstring(110 + i), L"02-120",
                                       L"시청", nullptr);
        }
    }
    std::vector<std::tuple<LPARAM, LPARAM, LPARAM>> notices;

private:
    std::function<RowBase*()> _makeRow;
};

class CaptionScreens : public CaptionTest {
protected:
    // The screens go first, and the pump lets their pending messages run, because the base then
    // releases the core and the bound answers and destroys the spy that made the parent window.
    void TearDown() override {
        ScreenManager::instance().clear();
        testui::pump();
        CaptionTest::TearDown();
    }
    // Pumps before returning, so callers measure the windows after the pending messages have run.
    // A test that needs the state right after creation calls pushScreen() itself.
    ScreenHost* push(CaptionPage* page) {
        ScreenHost* host = pushScreen(parent, page);
        testui::pump();
        return host;
    }
    static RECT windowRect(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(CaptionScreens, TheHostGivesTheCaptionItsRowsHeight) {
    // The first three heights equal those of the images the fixture registers: 47 for bar 401, 158
    // for bar 405 and 115 for images 408 to 410. The fourth case has no row and expects 100.
    struct Case {
        std::function<RowBase*()> make;
        int height;
    } cases[] = {
        {[] {
             auto* row = new Row();
             row->setSingleLine(1);
             row->setText(L"검색 결과");
             return row;
         },
         47},
        {[] { return new PlaceSummaryRow(); }, 158},
        {[] { return new RowAdapter(); }, 115},
        {[] { return (RowBase*)nullptr; }, 100},
    };
    for (const Case& c : cases) {
        auto* page = new CaptionPage(c.make);
        ScreenHost* host = push(page);
        const RECT window = windowRect(host->m_hWnd);
        const RECT caption = windowRect(host->caption()->window());
        const RECT list = windowRect(host->tabBar()->list()->m_hWnd);
        EXPECT_EQ(caption.top, window.top) << c.height;
        EXPECT_EQ(caption.bottom - caption.top, c.height);
        EXPECT_EQ(caption.right - caption.left, 480);
        EXPECT_EQ(list.top, caption.bottom) << "the list right under the caption";
        ScreenManager::instance().pop();
        testui::pump();
    }
}

TEST_F(CaptionScreens, TheHostsActivationStartsThePlacePhoto) {
    // The scripted connection only records the request, so nothing is fetched from this address;
    // the test just counts the connections made.
    PlaceSearchItem* item = place("<name>서울시청</name><imageLink>http://127.0.0.1:9/p.png</imageLink>");
    auto* page = new CaptionPage([item] {
        auto* row = new PlaceSummaryRow();
        row->setItem(item);
        return row;
    });
    ScreenHost* host = push(page);
    SendMessageW(host->m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_EQ(core->made.size(), 1u) << "a child caption only hears activation through its host";
    SendMessageW(host->m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageW(host->m_hWnd, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(core->made.size(), 1u) << "once per row";
}

TEST_F(CaptionScreens, ACaptionButtonReachesThePageAsItsOwnNotice) {
    SubwayStationItem* item = station("<name>시청</name><typeCode>SES1</typeCode>"
                                      "<previousStationName>종각</previousStationName>"
                                      "<nextStationName>서울역</nextStationName>");
    auto* page = new CaptionPage([item] {
        auto* row = new RowAdapter();
        row->setModel(item);
        return row;
    });
    ScreenHost* host = push(page);
    const RECT caption = windowRect(host->caption()->window());
    // Both taps land 60 below the caption's top, one near the left edge and one near the right
    // edge of the 480 wide row. The first notice argument tells them apart: 0 for the left tap, 1
    // for the right.
    testui::tap(60, caption.top + 60);
    testui::tap(420, caption.top + 60);
    EXPECT_EQ(page->notices, (std::vector<std::tuple<LPARAM, LPARAM, LPARAM>>{{0, 1125, 0}, {1, 1125, 0}}));
}

TEST_F(CaptionScreens, TheWebPageRowLoadsOnCreationAndDropsTheWaitCursorWhenComplete) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(InitHTMLControl(instance));
    const std::wstring url =
        L"http://127.0.0.1:" + std::to_wstring(standin.port()) + std::wstring(L"/pages/index.html");
    RowHtmlView* web = nullptr;
    HWND owner = parent;
    // The row is made inside the page's factory, so the lambda captures by reference and hands the
    // pointer out through web. It stays null until the factory has run, hence the check after the
    // push.
    auto* page = new CaptionPage([&] {
        web = new RowHtmlView();
        web->setOwner(owner);
        web->setUrl(url);
        web->setTitle(L"도움말");
        return web;
    });
    ScreenHost* host = pushScreen(parent, page); // the completion comes on a later message turn
    ASSERT_NE(web, nullptr);
    ASSERT_NE(web->view()->handle(), nullptr);
    // Checked before this test pumps: the load has started but its completion has not been
    // handled, so the wait cursor is on and loaded() is still false.
    EXPECT_TRUE(platform::cursorIsWait());
    EXPECT_FALSE(web->loaded());
    testsupport::waitUntil([&] { return web->loaded(); }, [] { testui::pump(); });
    ASSERT_TRUE(web->loaded());
    EXPECT_FALSE(platform::cursorIsWait());
    testui::pump();
    // As tall as the owner's client area (the list gets no room rather than a negative one).
    const RECT view = windowRect(web->view()->handle());
    RECT ownerClient{};
    GetClientRect(owner, &ownerClient);
    EXPECT_EQ(view.right - view.left, 480);
    EXPECT_EQ(view.bottom - view.top, ownerClient.bottom);
    const RECT list = windowRect(host->tabBar()->list()->m_hWnd);
    EXPECT_GE(list.bottom - list.top, 0);
    const uint32_t square = (kivo::standin::kPageSquareRed << 16) | (kivo::standin::kPageSquareGreen << 8) |
                            kivo::standin::kPageSquareBlue;
    // Needs at least 48 * 48 / 2 = 1152 pixels of the exact colour, so the page must really be
    // drawn, yet the square need not be found whole.
    EXPECT_GE(countColour(testui::screen(), square, RECT{0, 0, 480, 800}), 48 * 48 / 2);
    testui::saveScreen("caption_web_page.png");
    ScreenManager::instance().clear();
    testui::pump();
    EXPECT_FALSE(platform::cursorIsWait());
}

// The engine's own HTTP connections, their answers delivered on this thread by the draw loop's tick.
class HttpCore : public ScriptedCore {
public:
    // These connections are not added to made, so unlike the scripted ones they get no extra
    // reference and the core's destructor does not release them.
    NetConnection* createNetConnection() override { return new NetConnectionWin(); }
};

TEST_F(CaptionScreens, ThePhotoComesOverTheNetworkAndABadAnswerLeavesTheAreaEmpty) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    auto* http = new HttpCore();
    // Replaces the scripted core for this test. The fixture still holds its own reference to core,
    // so core can be set again at the end; the test's reference to http is given up right after
    // the handover.
    MapCore::getInstance()->set(http);
    http->release();
    const uint32_t square = (kivo::standin::kPageSquareRed << 16) | (kivo::standin::kPageSquareGreen << 8) |
                            kivo::standin::kPageSquareBlue;
    // The good image comes second, after a corrupt one, so the run also shows that a failed load
    // does not spoil the next row.
    struct Case {
        const char* path;
        bool photo;
    } cases[] = {{"/pages/images/square.png?fault=corrupt", false},
                 {"/pages/images/square.png", true},
                 {"/pages/images/square.png?fault=status:500", false},
                 {"/pages/images/square.png?fault=html", false},
                 {"/pages/images/square.png?fault=truncate:40", false}};
    for (const Case& c : cases) {
        animating.clear();
        const std::string link = "http://127.0.0.1:" + std::to_string(standin.port()) + c.path;
        PlaceSearchItem* item = place("<name>사진</name><imageLink>" + link + "</imageLink>");
        auto* page = new CaptionPage([item] {
            auto* row = new PlaceSummaryRow();
            row->setItem(item);
            return row;
        });
        ScreenHost* host = push(page);
        SendMessageW(host->m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
        // A load reports 1 when it starts and 0 when it ends, whether it succeeds or fails, so two
        // entries mean the row is done. They are counted from the clear() above.
        testsupport::waitUntil([&] { return animating.size() >= 2; },
                               [] {
                                   testui::advance(
                                       10); // the draw loop runs its delivery job by the (virtual) clock
                                   DrawLoop::getInstance()->tick();
                                   std::this_thread::sleep_for(std::chrono::milliseconds(5));
                               });
        EXPECT_EQ(animating, (std::vector<int>{1, 0})) << c.path;
        const RECT caption = windowRect(host->caption()->window());
        platform::ScreenImage shot = testui::screen();
        // The photo area inside the row: 152 - 26 = 126 wide and 145 - 19 = 126 high, the size of
        // image 525 in the fixture.
        const RECT area{26, caption.top + 19, 152, caption.top + 145};
        if (c.photo) {
            EXPECT_TRUE(testui::solid(shot, area, square)) << c.path;
        } else {
            // After a bad answer the area shows the colour of the row's own middle bar, not the
            // kNoImage picture.
            EXPECT_TRUE(testui::solid(shot, area, kPlaceMiddle)) << c.path;
        }
        // One pixel left of and above the area, at 26 - 1 and 19 - 1, where black is expected in
        // every case.
        EXPECT_EQ(shot.at(25, caption.top + 18), 0u) << "the frame stays";
        ScreenManager::instance().pop();
        testui::pump();
    }
    MapCore::getInstance()->set(core);
}

} // namespace
