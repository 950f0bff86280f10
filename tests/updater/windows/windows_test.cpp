// The updater's box and progress bar as the user sees them: placement, which button answers what, the
// check box's state in the answer, centred and wrapped messages, and the bar's share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/urlmon.h"
#include "ui_harness.h"
#include "updater/app/ProgressDialog.h"
#include "updater/app/UpdaterDrawing.h"
#include "updater/app/UpdaterMessageBox.h"

namespace {

class UpdaterWindows : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        spy = std::make_unique<testui::MessageSpy>(); // its class belongs to the window system started here
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800);
        ASSERT_NE(parent, nullptr);
    }
    // The box's answer as its parent received it: (id, lParam), or (0, 0) when none came.
    std::pair<WPARAM, LPARAM> answer() {
        testui::pump();
        std::pair<WPARAM, LPARAM> got{0, 0};
        for (const auto& e : spy->entries()) {
            if (e.hwnd == parent && e.message == WM_COMMAND) {
                got = {e.wParam, e.lParam};
            }
        }
        return got;
    }
    RECT boxRect(HWND box) {
        RECT r{};
        GetWindowRect(box, &r);
        return r;
    }
    // The leftmost and rightmost column of message text (black) in the box's message band.
    std::pair<int, int> textColumns(const RECT& box, int top, int bottom) {
        int left = 10000, right = -1;
        const platform::ScreenImage shot = testui::screen(); // once: a capture per pixel is slow
        for (int y = box.top + top; y < box.top + bottom; ++y) {
            for (int x = box.left + 20; x < box.right - 20; ++x) {
                if (shot.at(x, y) == 0x000000) {
                    left = std::min(left, x - box.left);
                    right = std::max(right, x - box.left);
                }
            }
        }
        return {left, right};
    }

    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
};

TEST_F(UpdaterWindows, TwoButtonsAnswerTheirIdsAndDefaultCaptions) {
    const std::string journal = testing::TempDir() + "updater-journal.txt";
    std::remove(journal.c_str());
    setenv("KIVO_UPDATER_JOURNAL", journal.c_str(), 1);
    struct Case {
        int x; // of the tap, from the box's centre
        WPARAM id;
    };
    for (const Case& c : {Case{-89, 1}, Case{89, 2}}) {
        HWND box =
            UpdaterMessageBox::show(parent, L"짧은 질문", L"제목", UpdaterMessageBox::kStyleYesNo, nullptr);
        ASSERT_NE(box, nullptr);
        testui::pump();
        const RECT r = boxRect(box);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right - r.left, 460);
        EXPECT_EQ(r.top, (800 - (r.bottom - r.top)) / 2);
        testui::tap(240 + c.x, r.bottom - 40);
        EXPECT_EQ(answer(), std::make_pair(c.id, LPARAM(0)));
        EXPECT_FALSE(IsWindow(box)); // it is gone once it has answered
        spy->clear();
    }
    unsetenv("KIVO_UPDATER_JOURNAL");
    std::ifstream in(journal);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "제목\t짧은 질문\t확인|취소");
}

TEST_F(UpdaterWindows, TheCheckBoxStateTravelsWithTheAnswer) {
    MessageBoxTexts texts;
    texts.firstCaption = L"연결하기";
    texts.firstId = 1008;
    texts.secondId = 1009;
    texts.showCheckBox = 1;
    texts.checkBoxCaption = L"접속 안내 띄우지 않기 체크";
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "ticked" : "not ticked");
        HWND box = UpdaterMessageBox::show(parent, L"무선 네트워크에 접속합니다.", L"무선네트워크",
                                           UpdaterMessageBox::kStyleYesNo, &texts);
        testui::pump();
        const RECT r = boxRect(box);
        if (tick) {
            // The check box sits at x 80 to 110, 117 pixels below the message's and half the caption's
            // height.
            POINT check{80 + 15, 0};
            for (int y = r.top + 100; y < r.bottom - 66 && !check.y; ++y) {
                if (testui::pixel(r.left + 95, y) == 0xFFFFFF) {
                    check.y = y + 10;
                }
            }
            ASSERT_NE(check.y, 0);
            testui::tap(r.left + check.x, check.y);
            EXPECT_EQ(answer().first, 0u); // ticking answers nothing
        }
        testui::tap(240 - 89, r.bottom - 40);
        EXPECT_EQ(answer(), std::make_pair(WPARAM(1008), LPARAM(tick ? 1 : 0)));
        spy->clear();
    }
}

TEST_F(UpdaterWindows, OneButtonIsCentredAndAShortMessageToo) {
    MessageBoxTexts texts;
    texts.firstId = 1002;
    HWND box = UpdaterMessageBox::show(parent, L"네트워크에 연결 할 수 없습니다.", L"Kivo 지도 업데이터",
                                       UpdaterMessageBox::kStyleOk, &texts);
    testui::pump();
    const RECT r = boxRect(box);
    const auto [left, right] = textColumns(r, 93, 93 + 24);
    ASSERT_GE(right, 0);
    EXPECT_NEAR(left, 460 - right, 8);    // centred
    testui::tap(240 + 70, r.bottom - 40); // inside the one button, which is centred
    EXPECT_EQ(answer().first, 1002u);

    HWND wrapped = UpdaterMessageBox::show(parent,
                                           L"최신버전을 체크 할 수 없습니다.\r\n정상적인 Kivo 지도 사용을 "
                                           L"위하여 네트워크 연결을 확인해 주시고 다시 "
                                           L"시도하시기 바랍니다.",
                                           L"Kivo 지도 업데이터", UpdaterMessageBox::kStyleOk, &texts);
    testui::pump();
    const RECT w = boxRect(wrapped);
    EXPECT_GT(w.bottom - w.top, 188 + 3 * 20);        // three lines or more
    EXPECT_LE(textColumns(w, 93, 93 + 24).first, 32); // left-aligned from x 29
}

TEST(ProgressBar, ShareOfTheBar) {
    struct Case {
        ULONG progress, max;
        int begun, total;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0},       {1, 0, 1, 1, 100},   // no size reported yet: the maximum counts as 1
        {50, 100, 1, 1, 50},   {50, 100, 2, 3, 33}, // the second of three files grows to two thirds
        {100, 100, 2, 3, 66},  {50, 100, 1, 0, 50}, // no count given counts as one file
        {300, 100, 1, 1, 100},                      // more than announced stays inside the bar
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressDialog::percent(c.progress, c.max, c.begun, c.total), c.percent)
            << c.progress << "/" << c.max << " of file " << c.begun << "/" << c.total;
    }
}

TEST_F(UpdaterWindows, TheBarFollowsTheDownloadAndStopsItWhenCancelled) {
    ProgressDialog dialog;
    dialog.setFileCount(2);
    ASSERT_TRUE(dialog.open(parent));
    testui::pump();
    RECT r{};
    GetWindowRect(dialog.m_hWnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 350);
    EXPECT_EQ(r.right - r.left, 460);
    EXPECT_EQ(r.bottom - r.top, 100);
    dialog.onBegin(L"http://host/a", L"\\a");
    EXPECT_EQ(dialog.onProgress(1, 2, 0, nullptr), S_OK); // 25 % of the 450-pixel bar: 112 pixels
    testui::pump();
    const int barY = r.top + 69 + 13;
    const uint32_t filled = platform::screenPixel(updater::kInnerFrameColour);
    const uint32_t empty = platform::screenPixel(updater::kBackgroundColour);
    EXPECT_EQ(testui::pixel(r.left + 5 + 100, barY), filled);
    EXPECT_EQ(testui::pixel(r.left + 5 + 125, barY), empty);
    dialog.setCancel(true);
    EXPECT_EQ(dialog.onProgress(2, 2, 0, nullptr), E_ABORT);
    dialog.DestroyWindow();
}

} // namespace
