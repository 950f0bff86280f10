// Image buttons: looks, commands on release inside, three-part growth, check buttons, and the HTML
// view child's messages.
#include "toolkit/HtmlViewChild.h"
#include "toolkit/ImageButton.h"
#include "platform/controls.h"
#include "drawing_support.h"
#include "ui_harness.h"

using toolkittest::Resources;

namespace {

constexpr uint32_t kNormal = 0xC0C0C0, kPressed = 0x303030;

class Buttons : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        res.bitmap(371, 120, 40, toolkittest::solid(kNormal));
        res.bitmap(367, 120, 40, toolkittest::solid(kPressed));
        res.bitmap(1, 6, 30, toolkittest::solid(kNormal));
        res.bitmap(2, 1, 30, toolkittest::solid(kNormal));
        res.bitmap(3, 8, 30, toolkittest::solid(kNormal));
        res.bitmap(4, 6, 30, toolkittest::solid(kPressed));
        res.bitmap(5, 1, 30, toolkittest::solid(kPressed));
        res.bitmap(6, 8, 30, toolkittest::solid(kPressed));
        res.install();
        spy = std::make_unique<testui::MessageSpy>();
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 400, nullptr, testui::paints(0xFFFFFF));
    }
    void TearDown() override {
        spy.reset();
        testui::UiTest::TearDown();
    }
    int commands(HWND button, WPARAM wParam) const {
        int n = 0;
        for (const auto& e : spy->entries()) {
            n +=
                e.hwnd == parent && e.message == WM_COMMAND && e.wParam == wParam && (HWND)e.lParam == button;
        }
        return n;
    }
    int width(HWND hwnd) const {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r.right - r.left;
    }
    Resources res;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
};

TEST_F(Buttons, CommandOnlyForAReleaseInside) {
    CImgBtn button;
    ASSERT_TRUE(button.create(parent, RECT{10, 10, 50, 30}, L"확인", 4369));
    button.setBitmaps(371, 367);
    EXPECT_EQ(width(button.m_hWnd), 120); // the normal bitmap's size
    testui::pump();
    EXPECT_EQ(testui::pixel(12, 12), kNormal);
    testui::press(40, 30);
    EXPECT_EQ(testui::pixel(12, 12), kPressed);
    testui::release(300, 300);
    EXPECT_EQ(commands(button.m_hWnd, MAKEWPARAM(4369, 0)), 0);
    EXPECT_EQ(testui::pixel(12, 12), kNormal);

    testui::tap(40, 30);
    EXPECT_EQ(commands(button.m_hWnd, MAKEWPARAM(4369, 0)), 1);
    // A quick second tap comes as a double click: a second press, one more command on its release.
    testui::tap(41, 30);
    EXPECT_EQ(commands(button.m_hWnd, MAKEWPARAM(4369, 0)), 2);
}

TEST_F(Buttons, ThreePartButtonsGrowToTheCaptionAndNeverShrink) {
    CImgBtn button;
    ASSERT_TRUE(button.create(parent, RECT{0, 0, 40, 30}, L"", 7));
    button.setThreePartBitmaps(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(width(button.m_hWnd), 40);
    button.setCaption(L"아주 긴 버튼 이름");
    HDC dc = GetDC(button.m_hWnd);
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, L"아주 긴 버튼 이름", -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ReleaseDC(button.m_hWnd, dc);
    const int grown = 6 + (text.right + 20) + 8;
    EXPECT_EQ(width(button.m_hWnd), grown);
    button.setCaption(L"짧음");
    EXPECT_EQ(width(button.m_hWnd), grown);
    testui::pump();
    EXPECT_EQ(testui::pixel(1, 1), kNormal);
    EXPECT_EQ(testui::pixel(grown - 2, 1), kNormal);
    EXPECT_EQ(testui::pixel(grown + 1, 1), 0xFFFFFFu);

    CImgBtn missing;
    ASSERT_TRUE(missing.create(parent, RECT{0, 100, 50, 130}, L"", 8));
    missing.setBitmaps(999, 367);
    EXPECT_EQ(width(missing.m_hWnd), 0);
}

TEST_F(Buttons, CheckButtonReportsEveryPressAtOnce) {
    CImgCheckBtn check;
    ASSERT_TRUE(check.create(parent, RECT{10, 200, 130, 240}, L"", 4372));
    check.setBitmaps(371, 367);
    testui::pump();
    testui::press(20, 210);
    EXPECT_EQ(check.isChecked(), 1);
    EXPECT_EQ(commands(check.m_hWnd, 4372), 1); // before the release, wherever the finger goes
    EXPECT_EQ(testui::pixel(12, 202), kPressed);
    testui::release(400, 380);
    EXPECT_EQ(testui::pixel(12, 202), kPressed);
    testui::advance(1000);
    testui::tap(20, 210);
    EXPECT_EQ(check.isChecked(), 0);
    EXPECT_EQ(commands(check.m_hWnd, 4372), 2);
    EXPECT_EQ(testui::pixel(12, 202), kNormal);
    check.setChecked(1);
    EXPECT_EQ(testui::pixel(12, 202), kPressed);
}

TEST_F(Buttons, HtmlViewChildDrivesTheControl) {
    ASSERT_TRUE(InitHTMLControl(nullptr));
    HtmlViewChild child;
    HWND view = child.create(parent, 0, 0, 200, 100, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(view, nullptr);
    wchar_t cls[32] = {};
    GetClassNameW(view, cls, 32);
    EXPECT_STREQ(cls, L"DISPLAYCLASS");
    child.navigate(L"about:blank");
    testui::pump();
    EXPECT_EQ(spy->count(parent, WM_NOTIFY), 1); // an empty page is complete at once
    child.stop();
    testui::pump();
    EXPECT_EQ(spy->count(parent, WM_NOTIFY), 1);
}

} // namespace
