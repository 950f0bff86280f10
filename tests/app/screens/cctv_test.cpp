// CCTV: the region table and list, the player's reports as messages, and the viewer against the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "core/RegistryHelpers.h"
#include "host/HostSettings.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "real_time.h"
#include "screen_support.h"
#include "screens/cctv/CctvRegions.h"
#include "screens/cctv/CctvViewer.h"
#include "standin/StandinProcess.h"
#include "toolkit/ShellFunctions.h"

namespace {

using screentest::ScreenTest;

// Drives the CCTV screens from the region table up to the playing viewer, with a local server
// process supplying the streams. The player and the server work in real time while the viewer's
// timers follow the test clock, so a test first advances the clock and then pumps until a
// condition holds. Windows report to each other by WM_USER messages, which the spy records.
// userMessages picks out those of one window in the order they arrived, as pairs of wParam and
// lParam, and that is what the list and player tests compare.
std::vector<std::pair<WPARAM, LPARAM>> userMessages(testui::MessageSpy& spy, HWND window) {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& e : spy.entries()) {
        if (e.hwnd == window && e.message == WM_USER) {
            out.push_back({e.wParam, e.lParam});
        }
    }
    return out;
}

TEST(CctvRegions, ThirteenRowsAndNothingAround) {
    int n = 0;
    // The table marks its end with null, so the loop also proves that index 13 is refused.
    while (CctvRegionTable(n)) {
        ++n;
    }
    EXPECT_EQ(n, 13);
    EXPECT_EQ(CctvRegionTable(-1), nullptr);
    EXPECT_STREQ(CctvRegionTable(6)->caption, L"");
    EXPECT_STREQ(CctvRegionTable(7)->caption, L"익산-장수");
    EXPECT_STREQ(CctvRegionTable(12)->key, L"kyungnam2");
}

class CctvScreens : public ScreenTest {};

TEST_F(CctvScreens, TheListShowsTheRegionsAndAChosenRowGoesToTheViewer) {
    auto* window = new CctvRegionSelector();
    // With auto-delete off, a failed create leaves the object alone. Once it is on again,
    // destroying the window frees the object too.
    window->m_autoDelete = 0;
    ASSERT_NE(window->create(_frame, 0), nullptr);
    window->m_autoDelete = 1;
    ShowWindow(window->m_hWnd, SW_SHOW);
    testui::pump();
    TableViewWindow* page = window->list()->page(0);
    ASSERT_EQ(page->getItemCount(), 13);
    EXPECT_STREQ(page->getItemCellText(0), L"강원 \u2192 영동고속도로");
    // Copied because the object is gone once its window closes; from here on the handle alone may
    // be used.
    HWND handle = window->m_hWnd;
    // The list's row notification: the row goes to the parent and the list closes.
    PostMessageW(handle, WM_USER, kListRowTapped, 12);
    testui::pump();
    EXPECT_FALSE(IsWindow(handle));
    // The parent gets wParam 0 and the row in lParam, here 12, the last of the 13 rows.
    EXPECT_EQ(userMessages(*_spy, _frame), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 12}}));

    // Drops the first pick, so the check after the cancel sees new messages only.
    _spy->clear();
    window = new CctvRegionSelector();
    window->m_autoDelete = 0;
    window->create(_frame, 0);
    window->m_autoDelete = 1;
    handle = window->m_hWnd;
    PostMessageW(handle, WM_COMMAND, IDCANCEL, 0);
    testui::pump();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_TRUE(userMessages(*_spy, _frame).empty());
}

TEST_F(CctvScreens, ThePlayersReportsOpenAndCloseTheLoadingBox) {
    HWND notify = _spy->create(WS_POPUP, 0, 0, 1, 1);
    using Step = std::function<void(MediaPlayerEventSink&)>;
    // Each case calls its steps in order on one sink and lists the wParams expected at the notify
    // window. Several reports may lead to fewer messages: in the second case three calls give a
    // single kVideoFetched, although playing on its own posts one as well.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<WPARAM> posted;
    } cases[] = {
        {"connecting, then open",
         {[](auto& e) { e.OpenStateChange(wmposMediaConnecting); },
          [](auto& e) { e.OpenStateChange(wmposMediaOpen); },
          [](auto& e) { e.OpenStateChange(wmposMediaLoading); }},
         {kVideoFetching, kVideoFetching}},
        {"buffering, buffered, playing",
         {[](auto& e) { e.PlayStateChange(wmppsBuffering); }, [](auto& e) { e.Buffering(false); },
          [](auto& e) { e.PlayStateChange(wmppsPlaying); }},
         {kVideoFetched}},
        {"playing without buffering", {[](auto& e) { e.PlayStateChange(wmppsPlaying); }}, {kVideoFetched}},
        {"stopped", {[](auto& e) { e.PlayStateChange(wmppsStopped); }}, {kVideoFetched}},
        {"errors",
         {[](auto& e) { e.Error(); }, [](auto& e) { e.MediaError(); }},
         {kVideoFetched, kVideoFetched}},
    };
    for (const Case& c : cases) {
        _spy->clear();
        // A new sink for each case, so that what an earlier case reported cannot swallow or add a
        // message.
        MediaPlayerEventSink sink;
        sink.m_notifyWindow = notify;
        for (const Step& step : c.steps) {
            step(sink);
        }
        // The reports are posted, not sent, so the spy sees them once the queue has been pumped.
        testui::pump();
        std::vector<WPARAM> posted;
        for (auto [w, l] : userMessages(*_spy, notify)) {
            posted.push_back(w);
        }
        EXPECT_EQ(posted, c.posted) << c.what;
    }
}

class CctvViewerTest : public ScreenTest {
protected:
    // The order matters: the video file must exist before the server is started with its path, and
    // the server must run before setBase can ask for its address.
    void SetUp() override {
        ScreenTest::SetUp();
        answer = -1; // the loading box ends without "취소" unless a test says so
        const std::string video = platform::handsetRoot() + "/cctv.ogv";
        ASSERT_EQ(std::system((std::string(KIVO_CCTV_VIDEO) + " '" + video + "' 2").c_str()), 0);
        ASSERT_TRUE(standin.start({"--cctv-video", video}));
        setBase("/cctv");
    }
    // The stream host's setting (no $KIVO_STANDIN over it): the stand-in's streams under the prefix.
    void setBase(const std::string& prefix) {
        unsetenv("KIVO_STANDIN");
        // With the prefix "/cctv" the streams are asked for as "/cctv/cctv35" or "/cctv/honam",
        // the form in which requested() looks for them.
        regSetString(HKEY_CURRENT_USER, kAppRegistryKey, hosts::hostSettingName(hosts::Host::CctvStreams),
                     platform::fromUtf8("http://" + standin.host(prefix)).c_str());
    }
    // Compares the whole target with the server's log, so it tells whether a stream was asked for
    // at some time so far, not whether it is being played now.
    bool requested(const std::string& target) {
        for (const std::string& t : standin.log().targets()) {
            if (t == target) {
                return true;
            }
        }
        return false;
    }
    // The player and the stand-in work in real time: pump until done() holds, within the generous limit.
    static bool waitFor(const std::function<bool()>& done) {
        // Messages already waiting are handled before the first look at done().
        testui::pump();
        // The second function runs between looks. It has to pump, as the viewer lives on this
        // thread and would otherwise never react to the player; the short sleep keeps the loop
        // from spinning.
        return testsupport::waitUntil(done, [] {
            testui::pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        });
    }
    // Stays true after the box has closed, because boxes is a record. Whether the box is up at
    // this moment is a question for loadingBoxShown().
    bool boxShown(UINT id) {
        for (const auto& b : boxes) {
            if (b.text == loadString(id)) {
                return true;
            }
        }
        return false;
    }
    kivo::standin::harness::StandinProcess standin;
};

TEST_F(CctvViewerTest, TheFirstStreamPlaysAfterASecondAndARegionPlaysItsOwn) {
    CctvViewer* viewer = CctvViewer::open(_frame);
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->playerHost(), nullptr);
    testui::pump();
    // Nothing may be requested before the test clock moves, which shows that the start hangs on
    // the one-second timer.
    EXPECT_FALSE(requested("/cctv/cctv35"));
    testui::advance(1000);
    ASSERT_TRUE(waitFor([&] { return viewer->playerHost()->player()->framesShown() > 0; }));
    EXPECT_TRUE(requested("/cctv/cctv35"));
    EXPECT_EQ(viewer->regionIndex(), 0); // the texts of region 0 under the first stream
    EXPECT_TRUE(boxShown(kCctvLoadingString));
    EXPECT_TRUE(waitFor([&] { return !viewer->playerHost()->loadingBoxShown(); })); // playing closed it
    std::printf("screenshot: %s\n", testui::saveScreen("cctv_viewer.png").c_str());

    // The same message that the region list sends to its parent: wParam 0 and the chosen row in
    // lParam.
    PostMessageW(viewer->m_hWnd, WM_USER, 0, 5);
    ASSERT_TRUE(waitFor([&] { return requested("/cctv/honam"); }));
    EXPECT_EQ(viewer->regionIndex(), 5);

    // Full screen: the picture fills the rotated screen, the bar and the button hide; a tap leaves it.
    SendMessageW(viewer->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
    testui::pump();
    EXPECT_TRUE(viewer->isFullScreen());
    // The screen is 480 wide when upright, so a width of 800 shows that the display itself was
    // turned.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_FALSE(IsWindowVisible(viewer->regionButton()));
    EXPECT_FALSE(IsWindowVisible(viewer->menuBar()));
    RECT host;
    GetWindowRect(viewer->playerHost()->m_hWnd, &host);
    EXPECT_EQ(host.right - host.left, 800);
    std::printf("screenshot: %s\n", testui::saveScreen("cctv_full_screen.png").c_str());
    // The picture is a grandchild of the player host: the first child of its first child. The tap
    // must land on that window, so the message goes straight to it.
    HWND video = GetWindow(GetWindow(viewer->playerHost()->m_hWnd, GW_CHILD), GW_CHILD);
    SendMessageW(video, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    testui::pump();
    EXPECT_FALSE(viewer->isFullScreen());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_TRUE(IsWindowVisible(viewer->regionButton()));
    DestroyWindow(viewer->m_hWnd);
    testui::pump();
}

TEST_F(CctvViewerTest, AFailedStreamClosesTheBoxAndTheViewerStays) {
    // The server has no stream under this prefix, so the player runs into an error.
    setBase("/missing");
    CctvViewer* viewer = CctvViewer::open(_frame);
    testui::advance(1000);
    // Wait for the box to appear before waiting for it to go. Before it opens, loadingBoxShown()
    // is false as well, and the second wait would pass too early.
    ASSERT_TRUE(waitFor([&] { return boxShown(kCctvLoadingString); }));
    ASSERT_TRUE(waitFor([&] { return !viewer->playerHost()->loadingBoxShown(); }));
    EXPECT_TRUE(IsWindow(viewer->m_hWnd));
    EXPECT_EQ(viewer->playerHost()->player()->framesShown(), 0);
    DestroyWindow(viewer->m_hWnd);
    testui::pump();
}

TEST_F(CctvViewerTest, TheDataChargeWarningComesFirstUntilTheUserTicksItAway) {
    answer = 1; // "아니오"
    // A refusal gives no viewer, and the warning is the single box shown.
    EXPECT_EQ(CctvViewer::openAfterWarning(_frame), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, loadString(100));
    // Replaces the fixture's hook, so it must record the box itself. It ticks the check box and
    // returns 0, the answer that lets the viewer open.
    setScreenBoxHook([this](const wchar_t* text, const wchar_t*, int, MessageBoxOptions* options) {
        boxes.push_back({text, L"", 2});
        options->checked = 1;
        return 0;
    });
    CctvViewer* viewer = CctvViewer::openAfterWarning(_frame);
    ASSERT_NE(viewer, nullptr);
    // The tick is kept in the registry, which is why the next call below can skip the question.
    EXPECT_EQ(regGetDword(HKEY_CURRENT_USER, kAppRegistryKey, kCctvNoMoreWarningValue, 0), 1u);
    DestroyWindow(viewer->m_hWnd);
    testui::pump();
    boxes.clear();
    viewer = CctvViewer::openAfterWarning(_frame);
    ASSERT_NE(viewer, nullptr);
    // The viewer may show boxes of its own, so an empty list is not required. The warning would
    // come first, and checking the first box is enough.
    EXPECT_TRUE(boxes.empty() || boxes[0].text != loadString(100));
    DestroyWindow(viewer->m_hWnd);
    testui::pump();
}

TEST_F(CctvViewerTest, FiveIdleMinutesCloseTheViewerAndChoosingRegionsDoesNotPostponeIt) {
    setBase("/missing"); // no video needed here
    CctvViewer* viewer = CctvViewer::open(_frame);
    HWND handle = viewer->m_hWnd;
    // The clock stands at 200 s when a region is chosen, then at 295 s, just short of the 300 s
    // limit, and at last at 305 s. Had the choice restarted the count, only 105 s would have
    // passed by then and the window would still be there.
    testui::advance(200000);
    PostMessageW(handle, WM_USER, 0, 3);
    testui::advance(95000);
    EXPECT_TRUE(IsWindow(handle));
    testui::advance(10000);
    EXPECT_FALSE(IsWindow(handle));
}

} // namespace
