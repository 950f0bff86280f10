// The HTML view over the stand-in's pages: what it draws, the completion notice, links, and pages that
// fail to load.
#include <chrono>
#include <thread>

#include "platform/controls.h"
#include "real_time.h"
#include "standin/Pages.h"
#include "standin/StandinProcess.h"
#include "ui_harness.h"

using kivo::standin::harness::StandinProcess;

namespace {

constexpr uint32_t kSquare = (kivo::standin::kPageSquareRed << 16) | (kivo::standin::kPageSquareGreen << 8) |
                             kivo::standin::kPageSquareBlue;

class HtmlView : public testui::UiTest {
protected:
    static void SetUpTestSuite() {
        standin = new StandinProcess();
        ASSERT_TRUE(standin->start());
    }
    static void TearDownTestSuite() {
        delete standin;
        standin = nullptr;
    }
    void SetUp() override {
        testui::UiTest::SetUp();
        ASSERT_TRUE(InitHTMLControl(nullptr));
        spy = std::make_unique<testui::MessageSpy>();
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0x000000));
        spy->setHandler(parent, [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            if (m == WM_NOTIFY) {
                auto* nm = (NM_HTMLVIEW*)l;
                if (nm->hdr.code == NM_DOCUMENTCOMPLETE && nm->hdr.hwndFrom == view) {
                    completions.push_back({nm->szTarget ? nm->szTarget : L"", nm->dwCookieFlags});
                }
            }
            return std::nullopt;
        });
        view = CreateWindowExW(0, WC_HTML, nullptr, WS_CHILD | WS_VISIBLE, 0, 100, 480, 600, parent, (HMENU)5,
                               nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        testui::pump();
    }
    void TearDown() override {
        spy.reset();
        testui::UiTest::TearDown();
    }
    std::wstring url(const std::string& path) const {
        return L"http://127.0.0.1:" + std::to_wstring(standin->port()) +
               std::wstring(path.begin(), path.end());
    }
    // Pumps in real time until the view has reported n completions (the fetches run on real threads).
    bool waitForCompletions(size_t n, int ms = testsupport::kRealLimit.count()) {
        testsupport::waitUntil([&] { return completions.size() >= n; }, [] { testui::pump(); },
                               std::chrono::milliseconds(ms));
        // Anything more would come on the next turns.
        for (int i = 0; i < 20; ++i) {
            testui::pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return completions.size() == n;
    }
    int count(const platform::ScreenImage& shot, uint32_t rgb, RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += shot.at(x, y) == rgb;
            }
        }
        return n;
    }
    void navigate(const std::wstring& address) {
        SendMessageW(view, DTM_NAVIGATE, 0, (LPARAM)address.c_str());
    }

    static StandinProcess* standin;
    struct Completion {
        std::wstring target;
        DWORD flags;
    };
    std::vector<Completion> completions;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
    HWND view = nullptr;
};
StandinProcess* HtmlView::standin = nullptr;

TEST_F(HtmlView, ShowsAPageWithItsImageAndReportsOnce) {
    navigate(url("/pages/index.html"));
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_EQ(completions[0].target, url("/pages/index.html"));
    EXPECT_EQ(completions[0].flags, 0u);
    platform::ScreenImage shot = testui::screen();
    testui::saveScreen("html_view_index.png");
    const RECT viewRect{0, 100, 480, 700};
    EXPECT_GE(count(shot, kSquare, viewRect), 48 * 48);
    // Heading and text ink, in the page's upper part; the parent's black stays outside the view.
    RECT top{0, 100, 480, 300};
    EXPECT_GT(count(shot, 0xFFFFFF, top), 0);
    int ink = 0;
    for (int y = top.top; y < top.bottom; ++y) {
        for (int x = 0; x < 480; ++x) {
            ink += shot.at(x, y) != 0xFFFFFF && shot.at(x, y) != kSquare;
        }
    }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(shot.at(10, 50), 0x000000u);
}

TEST_F(HtmlView, TappedLinkNavigates) {
    navigate(url("/pages/index.html"));
    ASSERT_TRUE(waitForCompletions(1));
    platform::ScreenImage shot = testui::screen();
    // The link is the page's only blue text.
    int lx = -1, ly = -1;
    for (int y = 100; y < 700 && lx < 0; ++y) {
        for (int x = 0; x < 480; ++x) {
            if (shot.at(x, y) == 0x0000EE) {
                lx = x;
                ly = y;
                break;
            }
        }
    }
    ASSERT_GE(lx, 0) << testui::saveScreen("html_view_no_link");
    testui::tap(lx + 2, ly + 2);
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(completions[1].target, url("/pages/second.html"));
    EXPECT_GT(count(testui::screen(), kivo::standin::kSecondPageBackground, RECT{0, 100, 480, 700}), 10000);
}

TEST_F(HtmlView, PagesThatFailStillCompleteOnce) {
    const std::wstring cases[] = {url("/pages/missing.html"), url("/pages/../secret.html"),
                                  L"http://127.0.0.1:1/nothing.html", L"file:///etc/passwd", L""};
    size_t n = 0;
    for (const std::wstring& address : cases) {
        SCOPED_TRACE(std::string(address.begin(), address.end()));
        navigate(address);
        ASSERT_TRUE(waitForCompletions(++n));
        EXPECT_EQ(completions.back().target, address);
        InvalidateRect(view, nullptr, FALSE);
        testui::pump();
        EXPECT_TRUE(testui::solid(testui::screen(), RECT{0, 100, 480, 700}, 0xFFFFFF));
    }
    // Missing and undecodable images leave the page complete.
    navigate(url("/pages/broken.html"));
    ASSERT_TRUE(waitForCompletions(++n));
    EXPECT_EQ(completions.back().flags, 0u);
}

TEST_F(HtmlView, StopAndANewNavigationDropTheOldPage) {
    navigate(url("/pages/index.html"));
    SendMessageW(view, DTM_STOP, 0, 0);
    EXPECT_TRUE(waitForCompletions(0, 300));
    navigate(url("/pages/index.html"));
    navigate(url("/pages/second.html"));
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_EQ(completions[0].target, url("/pages/second.html"));
    DestroyWindow(view); // with fetches possibly still on their way
    navigate(url("/pages/index.html"));
    testui::pump();
}

TEST_F(HtmlView, DraggingScrollsWithoutFollowingLinks) {
    navigate(url("/pages/long.html"));
    ASSERT_TRUE(waitForCompletions(1));
    // Lines of 60 pixels from the view's top (y 100): the link line, then stripes on every second line.
    const uint32_t stripe = kivo::standin::kLongPageStripe;
    EXPECT_EQ(testui::pixel(400, 100 + 60 + 30), 0xFFFFFFu);
    EXPECT_EQ(testui::pixel(400, 100 + 120 + 30), stripe);
    // Drag up by 90 pixels, starting on the link: the page moves, the link is not followed.
    testui::drag(20, 120, 20, 30 + 0, 200);
    testui::pump();
    EXPECT_EQ(testui::pixel(400, 100 + 120 + 30 - 90), stripe);
    EXPECT_EQ(testui::pixel(400, 100 + 60 + 30 - 90 + 60 * 2), 0xFFFFFFu);
    // Past the end it stops at the page's bottom; back past the top at its top.
    testui::drag(20, 650, 20, 110, 200);
    testui::drag(20, 650, 20, 110, 200);
    testui::drag(20, 650, 20, 110, 200);
    testui::drag(20, 650, 20, 110, 200);
    EXPECT_EQ(testui::pixel(400, 670), stripe); // the last line, odd and so striped, ends the view
    EXPECT_EQ(testui::pixel(400, 610), 0xFFFFFFu);
    testui::drag(20, 110, 20, 690, 200);
    testui::drag(20, 110, 20, 690, 200);
    testui::drag(20, 110, 20, 690, 200);
    testui::drag(20, 110, 20, 690, 200);
    EXPECT_EQ(testui::pixel(400, 100 + 120 + 30), stripe);
    EXPECT_TRUE(waitForCompletions(1, 200)); // no navigation happened
}

TEST_F(HtmlView, AHangingServerHoldsNeitherTheNextPageNorTheWindowsEnd) {
    navigate(url("/pages/index.html?fault=hang:30000"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    navigate(url("/pages/second.html"));
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_EQ(completions[0].target, url("/pages/second.html"));

    navigate(url("/pages/index.html?fault=hang:30000"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    DestroyWindow(view);
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::scaled(std::chrono::seconds(3)));
    EXPECT_EQ(completions.size(), 1u);
}

} // namespace
