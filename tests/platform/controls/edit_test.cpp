// EDIT: typing, deleting and selecting, the input method's composition, and what the parent hears.
#include "platform/controls.h"
#include "ui_harness.h"

namespace {

std::wstring textOf(HWND hwnd) {
    wchar_t buffer[260] = {};
    GetWindowTextW(hwnd, buffer, 260);
    return buffer;
}

class Edit : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::registerControlClasses();
        spy = std::make_unique<testui::MessageSpy>();
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 200, nullptr, testui::paints(0x00FF00));
        edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 300, 40,
                               parent, (HMENU)77, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        testui::pump();
    }
    void TearDown() override {
        spy.reset();
        testui::UiTest::TearDown();
    }
    // The notification codes the parent got from the field, in order.
    std::vector<WORD> notifications() const {
        std::vector<WORD> codes;
        for (const auto& e : spy->entries()) {
            if (e.hwnd == parent && e.message == WM_COMMAND && LOWORD(e.wParam) == 77 &&
                (HWND)e.lParam == edit) {
                codes.push_back(HIWORD(e.wParam));
            }
        }
        return codes;
    }
    int changes() const {
        auto c = notifications();
        return (int)std::count(c.begin(), c.end(), (WORD)EN_CHANGE);
    }
    std::pair<DWORD, DWORD> selection() const {
        DWORD a = 0, b = 0;
        SendMessageW(edit, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
        return {a, b};
    }
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
    HWND edit = nullptr;
};

TEST_F(Edit, TypingBackspaceDeleteAndSelection) {
    testui::tap(100, 40);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(notifications(), (std::vector<WORD>{EN_SETFOCUS}));
    testui::typeText(L"abc");
    EXPECT_EQ(textOf(edit), L"abc");
    EXPECT_EQ(changes(), 3);
    testui::key(VK_BACK);
    EXPECT_EQ(textOf(edit), L"ab");
    testui::key(VK_LEFT);
    testui::key(VK_LEFT);
    testui::typeText(L"X");
    EXPECT_EQ(textOf(edit), L"Xab");
    testui::key(VK_DELETE);
    EXPECT_EQ(textOf(edit), L"Xb");
    testui::key(VK_BACK);
    testui::key(VK_BACK); // nothing before the caret: no change
    EXPECT_EQ(textOf(edit), L"b");
    EXPECT_EQ(changes(), 7);

    // Select all, then typing replaces the selection.
    SetWindowTextW(edit, L"hello");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 5}));
    testui::typeText(L"w");
    EXPECT_EQ(textOf(edit), L"w");
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{1, 1}));
    SendMessageW(edit, EM_SETSEL, 0, 1);
    testui::key(VK_BACK);
    EXPECT_EQ(textOf(edit), L"");
}

TEST_F(Edit, SetWindowTextNotifiesBeforeItReturns) {
    int seenInside = -1;
    bool inside = false;
    spy->setHandler(parent, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE && inside) {
            seenInside = (int)textOf(edit).size();
        }
        return std::nullopt;
    });
    inside = true;
    SetWindowTextW(edit, L"서울역");
    inside = false;
    EXPECT_EQ(seenInside, 3); // the new text is in place when the parent hears of it
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(textOf(edit), L"서울역");
}

TEST_F(Edit, CompositionIsShownAndReplacedByTheCommittedSyllable) {
    SetFocus(edit);
    testui::pump();
    testui::typeText(L"가");
    platform::ScreenImage before = testui::capture(edit);
    testui::compose({L"ㄴ", L"나"}, L"");
    // While composing the field's text is unchanged, yet the composing character shows.
    platform::injectComposition(L"날");
    testui::pump();
    EXPECT_EQ(textOf(edit), L"가");
    platform::ScreenImage composing = testui::capture(edit);
    EXPECT_NE(composing.pixels, before.pixels);
    platform::injectCommit(L"날");
    testui::pump();
    EXPECT_EQ(textOf(edit), L"가날");
    platform::injectComposition(L"ㄱ");
    testui::pump();
    platform::injectComposition(L"");
    testui::pump();
    EXPECT_EQ(textOf(edit), L"가날"); // a cancelled composition leaves nothing
}

TEST_F(Edit, ParentColoursAndTheNoBrushAnswer) {
    SetWindowTextW(edit, L"WWWW");
    // Answer 1: no brush, so the parent's green stays under transparent text.
    spy->setHandler(parent, [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CTLCOLOREDIT) {
            SetBkMode((HDC)w, TRANSPARENT);
            SetTextColor((HDC)w, 0x0000FF);
            return 1;
        }
        return std::nullopt;
    });
    InvalidateRect(parent, nullptr, TRUE);
    testui::pump();
    platform::ScreenImage shot = testui::screen();
    bool red = false;
    int green = 0;
    for (int y = 20; y < 60; ++y) {
        for (int x = 20; x < 320; ++x) {
            red |= shot.at(x, y) == 0xFF0000;
            green += shot.at(x, y) == 0x00FF00;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_GT(green, 300 * 40 / 2);
    EXPECT_EQ(shot.at(310, 25), 0x00FF00u);

    // A real brush fills the field.
    HBRUSH blue = CreateSolidBrush(0xFF0000);
    spy->setHandler(parent, [blue](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CTLCOLOREDIT) {
            return (LRESULT)blue;
        }
        return std::nullopt;
    });
    InvalidateRect(edit, nullptr, TRUE);
    testui::pump();
    EXPECT_EQ(testui::pixel(310, 25), 0x0000FFu);
    DestroyWindow(edit);
    DeleteObject(blue);
}

TEST_F(Edit, StylusPlacesTheCaretAndLimitHolds) {
    SetWindowTextW(edit, L"0123456789");
    testui::tap(21, 40); // at the very start
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 0}));
    testui::tap(319, 40); // past the end
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{10, 10}));
    testui::drag(319, 40, 21, 40, 100);
    EXPECT_EQ(selection(), (std::pair<DWORD, DWORD>{0, 10}));
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    SetWindowTextW(edit, L"");
    testui::typeText(L"abcdef");
    EXPECT_EQ(textOf(edit), L"abcd");
}

} // namespace
