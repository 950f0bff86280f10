// The message box: its answers, its measured lines and heights, its drawing over the dimmed screen, the
// check box, the animation, the input panel, and how it hides and comes back, nests and ends with its
// owner. Every box runs inside its own loop; the test's steps run inside that loop by a timer.
#include "toolkit/MessageBoxWindow.h"

#include "foundation/core/AutoreleasePool.h"
#include "msgbox_support.h"
#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/ImageButton.h"

using namespace msgboxtest;

namespace {

class MessageBox : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        resources = std::make_unique<BoxResources>();
        spy = std::make_unique<testui::MessageSpy>();
        mainFrame = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(kMap));
        SetForegroundWindow(mainFrame);
        host.mainFrame = mainFrame;
        setToolkitHost(&host);
        script = std::make_unique<Script>(*spy, mainFrame);
        testui::pump();
        // A blocking wait of the box's loop moves the virtual clock to the next timer (a peek does not).
        platform::setWaitHook([](uint32_t timeoutMs) {
            if (uint64_t due = timeoutMs ? platform::nextTimerDueMs() : 0) {
                platform::setVirtualClock(due);
            }
        });
    }
    void TearDown() override {
        platform::setWaitHook(nullptr);
        setToolkitHost(nullptr);
        script.reset();
        spy.reset();
        resources.reset();
        testui::UiTest::TearDown();
    }
    // A tap delivered to whichever loop runs (the box's own), in the box's client coordinates.
    static void tapBox(int x, int y) {
        platform::injectPointer(platform::Pointer::Down, kMessageBoxX + x, kMessageBoxY + y);
        platform::injectPointer(platform::Pointer::Up, kMessageBoxX + x, kMessageBoxY + y);
    }
    static uint32_t boxPixel(int x, int y) { return testui::pixel(kMessageBoxX + x, kMessageBoxY + y); }
    // Rows of the box's body (from y = 100 down) holding dark text pixels, counted as separate runs.
    static int textLines(int left = 40, int right = 366) {
        platform::ScreenImage s = testui::screen();
        int runs = 0;
        bool inRun = false;
        const int bottom = 79 + openMessageBox()->contentHeight();
        for (int y = 100; y < bottom; ++y) {
            bool ink = false;
            for (int x = left; x < right && !ink; ++x) {
                ink = (s.at(kMessageBoxX + x, kMessageBoxY + y) & 0xFF) < 0x60;
            }
            runs += ink && !inRun;
            inRun = ink;
        }
        return runs;
    }
    static uint32_t blend(uint32_t under) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t d = (under >> shift) & 0xFF;
            out |= ((0x14 * 150 + d * 105 + 127) / 255) << shift;
        }
        return out;
    }

    AutoreleasePoolScope pool;
    std::unique_ptr<BoxResources> resources;
    std::unique_ptr<testui::MessageSpy> spy;
    std::unique_ptr<Script> script;
    FrameHost host;
    HWND mainFrame = nullptr;
};

TEST_F(MessageBox, NoBoxOpenMeansNothingToCloseOrPost) {
    EXPECT_FALSE(isMessageBoxOpen());
    EXPECT_EQ(closeMessageBox(), 0);
    EXPECT_EQ(postMessageBoxCommand(kMessageBoxMiddleCommand), 0);
    EXPECT_EQ(openMessageBox(), nullptr);
}

TEST_F(MessageBox, AnswersByButtonAndCommandForEveryStyle) {
    // One line: content height 180, buttons 52 high from y = 197.
    struct Case {
        int style;
        std::function<void()> end;
        int expected;
        int buttons;
    } cases[] = {
        {1, [] { tapBox(202, 223); }, 0, 1},
        {2, [] { tapBox(115, 223); }, 0, 2},
        {2, [] { tapBox(290, 223); }, 2, 2}, // the second button is 2, not 1
        {1, [] { postMessageBoxCommand(kMessageBoxMiddleCommand); }, 1, 1},
        {0, [] { closeMessageBox(); }, 0, 0},
        {0, [] { postMessageBoxCommand(kMessageBoxLastCommand); }, 2, 0},
        {4,
         [] {
             postMessageBoxCommand(kMessageBoxCheckBoxId);
             postMessageBoxCommand(kMessageBoxFirstCommand);
         },
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style * 10 + c.expected);
        int buttons = -1;
        bool openDuring = false;
        script->then(10, [&] {
            MessageBoxWindow* box = openMessageBox();
            ASSERT_NE(box, nullptr);
            openDuring = isMessageBoxOpen();
            buttons = (box->m_firstButton != nullptr) + (box->m_secondButton != nullptr);
            c.end();
        });
        EXPECT_EQ(showMessageBox(L"질문", L"제목", c.style, nullptr), c.expected);
        EXPECT_TRUE(openDuring);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_FALSE(isMessageBoxOpen());
        EXPECT_TRUE(script->finished());
    }
}

TEST_F(MessageBox, QuitEndsTheBoxWithoutAnAnswerAndIsPassedOn) {
    script->then(10, [] { PostQuitMessage(3); });
    EXPECT_EQ(showMessageBox(L"질문", nullptr, 1, nullptr), -1);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageBox, LineCountsAndContentHeights) {
    struct Case {
        const wchar_t* text;
        bool animation;
        bool checkBox;
        int lines;
        int height;
    } cases[] = {
        {L"", false, false, 1, 180},
        {L"한 줄", false, false, 1, 180},
        {L"가\n나", false, false, 2, 180},
        {L"가\n나\n다", false, false, 3, 218},
        {L"가\n나\n다\n라", false, false, 4, 250},
        {L"가\n나\n다\n라\n마", false, false, 5, 280},
        {L"1\n2\n3\n4\n5\n6\n7", false, false, 5, 280}, // measured as five
        {L"가\n\n\n나", false, false, 4, 250},          // measuring counts the empty lines
        {L"잠시만 기다려 주세요", true, false, 1, 210},
        {L"다시 보지 않기", false, true, 1, 240},
        {L"가\n나\n다", true, true, 3, 308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " " << c.height);
        MessageBoxOptions options;
        options.showAnimation = c.animation;
        options.showCheckBox = c.checkBox;
        int lines = 0, height = 0;
        uint32_t bottom = 0, body = 0;
        script->then(10, [&] {
            lines = openMessageBox()->m_lineCount;
            height = openMessageBox()->contentHeight();
            body = boxPixel(2, 79 + c.height - 1);
            bottom = boxPixel(2, 79 + c.height + 1);
            closeMessageBox();
        });
        showMessageBox(c.text, nullptr, 1, &options);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(body, kBody);     // the body stretched to the content height
        EXPECT_EQ(bottom, kBottom); // and the bottom image under it
    }
}

TEST_F(MessageBox, DrawsEveryPieceOnItsOwnLineButNoEmptyLines) {
    struct Case {
        const wchar_t* text;
        int lines;
    } cases[] = {
        {L"1\n2\n3\n4\n5\n6\n7", 7}, // all seven, the last ones below the text area
        {L"가\n\n\n나", 2},
        {L"", 0},
        {L"\n\n", 0},
        // Wider than a line: cut into chunks, each on a line of its own.
        {L"아주아주아주아주아주아주아주아주아주아주아주아주긴문장", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        int lines = -1;
        script->then(10, [&] {
            lines = textLines();
            closeMessageBox();
        });
        showMessageBox(c.text, nullptr, 0, nullptr);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(MessageBox, ChunksOfNarrowCharactersStayWithinTheirBuffer) {
    // About 4 pixels a character would give chunks of 80: they are cut at 63 instead.
    std::wstring text(300, L'i');
    int lines = 0;
    script->then(10, [&] {
        lines = textLines(0, kMessageBoxWidth);
        closeMessageBox();
    });
    EXPECT_EQ(showMessageBox(text.c_str(), nullptr, 0, nullptr), 0);
    EXPECT_GE(lines, 5);
}

TEST_F(MessageBox, NullTitleIsTheProductNameDrawnWhiteInTheBand) {
    std::wstring title;
    RECT ink{};
    script->then(10, [&] {
        title = openMessageBox()->m_title;
        platform::ScreenImage s = testui::screen();
        ink = RECT{400, 400, 0, 0};
        for (int y = 18; y < 74; ++y) {
            for (int x = 18; x < 386; ++x) {
                if (s.at(kMessageBoxX + x, kMessageBoxY + y) == 0xFFFFFF) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
            }
        }
        closeMessageBox();
    });
    showMessageBox(L"본문", nullptr, 1, nullptr);
    EXPECT_EQ(title, L"Kivo 지도");
    ASSERT_GT(ink.right, ink.left);
    EXPECT_NEAR((ink.left + ink.right) / 2, 202, 3); // centred
    EXPECT_GE(ink.top, 18);
    EXPECT_LE(ink.bottom, 74);
}

TEST_F(MessageBox, DimsTheScreenWithAlpha150AndSparesTheMenuBarBesideTheSipButton) {
    struct Case {
        bool sipButton;
        int darkBottom; // the last dimmed row
    } cases[] = {{false, 799}, {true, 747}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sipButton);
        if (c.sipButton) {
            platform::startShell();
            SHFullScreen(mainFrame, SHFS_SHOWSIPBUTTON);
            ASSERT_TRUE(IsWindowVisible(FindWindowW(L"MS_SIPBUTTON", nullptr)));
        }
        uint32_t outside = 0, lastDark = 0, belowDark = 0, beside = 0;
        script->then(10, [&] {
            outside = testui::pixel(10, 100);
            beside = testui::pixel(460, 400);
            lastDark = testui::pixel(240, c.darkBottom);
            belowDark = c.darkBottom < 799 ? testui::pixel(240, c.darkBottom + 1) : 0;
            closeMessageBox();
        });
        showMessageBox(L"어둡게", nullptr, 1, nullptr);
        EXPECT_EQ(outside, blend(kMap));
        EXPECT_EQ(beside, blend(kMap));
        EXPECT_EQ(lastDark, blend(kMap));
        if (c.sipButton) {
            EXPECT_NE(belowDark, blend(kMap)); // the menu bar and its button are drawn as they are
        }
        // Gone with the box: the map is drawn plainly again.
        testui::pump(1000);
        EXPECT_EQ(testui::pixel(10, 100), kMap);
    }
}

TEST_F(MessageBox, CheckBoxStateComesOutInTheOptions) {
    for (bool tick : {false, true}) {
        MessageBoxOptions options;
        options.showCheckBox = 1;
        options.checkBoxText = L"다시 보지 않기";
        options.checked = tick ? 0 : 1; // overwritten either way
        uint32_t look = 0;
        // One line with the check box: H = 240, the check box at (70, 207).
        script->then(10, [&] {
            if (tick) {
                tapBox(80, 215);
            }
        });
        script->then(10, [&] {
            look = boxPixel(75, 210);
            tapBox(202, 283);
        });
        EXPECT_EQ(showMessageBox(L"경고", nullptr, 1, &options), 0);
        EXPECT_EQ(options.checked, tick ? 1 : 0);
        EXPECT_EQ(look, tick ? kChecked : kUnchecked);
    }
}

TEST_F(MessageBox, AnimationShowsTheNextFrameEvery200Ms) {
    MessageBoxOptions options;
    options.showAnimation = 1;
    std::vector<uint32_t> seen;
    auto look = [&] { seen.push_back(boxPixel(200, 135)); };
    script->then(10, look).then(200, look).then(200, look).then(200, look).then(200, [&] {
        look();
        closeMessageBox();
    });
    showMessageBox(L"잠시만 기다려 주세요", nullptr, 0, &options);
    EXPECT_EQ(seen, (std::vector<uint32_t>{kFrames[0], kFrames[1], kFrames[2], kFrames[3], kFrames[0]}));
}

TEST_F(MessageBox, PushesTheInputPanelDownAndRaisesItAgain) {
    SipShowIM(SIPF_ON);
    SIPINFO during{};
    during.cbSize = sizeof during;
    script->then(10, [&] {
        SipGetInfo(&during);
        closeMessageBox();
    });
    showMessageBox(L"입력", nullptr, 1, nullptr);
    EXPECT_FALSE(during.fdwFlags & SIPF_ON);
    SIPINFO after{};
    after.cbSize = sizeof after;
    SipGetInfo(&after);
    EXPECT_TRUE(after.fdwFlags & SIPF_ON);
}

// The box and its dimming as they stand: box shown, dimming shown.
static std::pair<bool, bool> shown() {
    MessageBoxWindow* box = openMessageBox();
    return {box && IsWindowVisible(box->m_hWnd),
            box && box->m_dimming && IsWindowVisible(box->m_dimming->m_hWnd)};
}

TEST_F(MessageBox, HidesWhenDeactivatedAndComesBackOverAFreshMapOnceTheProgramIsInFront) {
    std::vector<std::pair<bool, bool>> states;
    uint32_t dimmed = 0;
    int framesAtReturn = -1;
    script->then(10, [&] {
        states.push_back(shown());
        SendMessageW(openMessageBox()->m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0); // another program in front
        states.push_back(shown());
    });
    script->then(500, [&] {
        states.push_back(shown());
        framesAtReturn = host.framesDrawn;
        SetForegroundWindow(mainFrame);
    });
    script->then(1100, [&] {
        states.push_back(shown());
        dimmed = testui::pixel(10, 100);
        postMessageBoxCommand(kMessageBoxLastCommand);
    });
    EXPECT_EQ(showMessageBox(L"위치 확인 중", nullptr, 1, nullptr), 2); // the result is untouched
    using S = std::pair<bool, bool>;
    EXPECT_EQ(states, (std::vector<S>{S{true, true}, S{false, false}, S{false, false}, S{true, true}}));
    EXPECT_EQ(framesAtReturn, 0);
    EXPECT_EQ(host.framesDrawn, 1); // one map frame drawn at once under the new dimming
    EXPECT_EQ(dimmed, blend(kMap));
}

TEST_F(MessageBox, ComesBackOverAnyWindowOfTheProgramNotOnlyTheMainFrame) {
    HWND screen = nullptr;
    std::vector<std::pair<bool, bool>> states;
    script->then(10, [&] {
        // An input screen of the program comes to the front.
        screen = spy->create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696, nullptr, testui::paints(0x6080A0));
        SetForegroundWindow(screen);
        states.push_back(shown());
    });
    script->then(1500, [&] {
        states.push_back(shown());
        closeMessageBox();
    });
    EXPECT_EQ(showMessageBox(L"저장할까요?", nullptr, 2, nullptr), 0);
    using S = std::pair<bool, bool>;
    EXPECT_EQ(states, (std::vector<S>{S{false, false}, S{true, true}}));
}

TEST_F(MessageBox, ABoxOpenedInsideAnotherKeepsTheOuterOneReachable) {
    MessageBoxWindow* outer = nullptr;
    int inner = -2;
    bool innerWasOnTop = false, outerBackOnTop = false, outerShown = false;
    script->then(10, [&] {
        outer = openMessageBox();
        inner = showMessageBox(L"네트워크 오류", nullptr, 1, nullptr); // an engine alert over a wait box
    });
    script->then(10, [&] {
        innerWasOnTop = openMessageBox() != outer && openMessageBox() != nullptr;
        closeMessageBox(); // reaches the inner box
    });
    script->then(1500, [&] {
        outerBackOnTop = openMessageBox() == outer && isMessageBoxOpen();
        outerShown = shown().first;
        postMessageBoxCommand(kMessageBoxMiddleCommand); // a GPS fix ends the wait box
    });
    MessageBoxOptions wait;
    wait.showAnimation = 1;
    EXPECT_EQ(showMessageBox(L"GPS 수신 중", nullptr, 0, &wait), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(innerWasOnTop);
    EXPECT_TRUE(outerBackOnTop);
    EXPECT_TRUE(outerShown);
    EXPECT_FALSE(isMessageBoxOpen());
}

TEST_F(MessageBox, DisablesItsOwnerAndEndsWhenTheOwnerIsDestroyed) {
    HWND owner = spy->create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696, nullptr, testui::paints(0x6080A0));
    SetForegroundWindow(owner);
    bool enabledDuring = true;
    script->then(10, [&] {
        enabledDuring = IsWindowEnabled(owner);
        closeMessageBox();
    });
    EXPECT_EQ(showMessageBox(L"취소할까요?", nullptr, 2, nullptr), 0);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // The screen goes away under its box (its soft key): the box ends without an answer.
    script->then(10, [&] { DestroyWindow(owner); });
    EXPECT_EQ(showMessageBox(L"취소할까요?", nullptr, 2, nullptr), -1);
    EXPECT_FALSE(isMessageBoxOpen());
    EXPECT_TRUE(script->finished());
}

} // namespace
