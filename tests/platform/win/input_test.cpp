// Input: hit-testing, disabled windows, capture, double clicks, activation and focus, keys and the input
// method.
#include "platform/kernel.h"
#include "ui_harness.h"

using testui::MessageSpy;

namespace {

class Input : public testui::UiTest {};

const std::initializer_list<UINT> kMouse = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE};

TEST_F(Input, DisabledWindowsGetNoStylusInput) {
    MessageSpy spy;
    HWND top = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND box = spy.create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top);
    HWND button = spy.create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, box);
    testui::pump();

    // A disabled top-level window: the tap on its child's child reaches nobody.
    EnableWindow(top, FALSE);
    spy.clear();
    testui::tap(30, 30);
    EXPECT_TRUE(spy.messages(nullptr, kMouse).empty());

    // A disabled child: neither it nor its children get the tap; its parent does.
    EnableWindow(top, TRUE);
    EnableWindow(box, FALSE);
    spy.clear();
    testui::tap(30, 30);
    EXPECT_TRUE(spy.messages(button, kMouse).empty());
    EXPECT_TRUE(spy.messages(box, kMouse).empty());
    EXPECT_EQ(spy.messages(top, kMouse), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

    EnableWindow(box, TRUE);
    spy.clear();
    testui::tap(30, 30);
    EXPECT_EQ(spy.messages(button, kMouse), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    for (const auto& e : spy.entries()) {
        if (e.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(GET_X_LPARAM(e.lParam), 10); // client coordinates of the button
            EXPECT_EQ(GET_Y_LPARAM(e.lParam), 10);
        }
    }
}

TEST_F(Input, ACapturedDragOutsideTheWindowKeepsReportingToIt) {
    MessageSpy spy;
    spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800);
    HWND w = spy.create(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    spy.setHandler(w, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) {
            SetCapture(h);
        }
        if (m == WM_LBUTTONUP) {
            ReleaseCapture();
        }
        return std::nullopt;
    });
    testui::pump();
    spy.clear();
    testui::press(150, 150);
    EXPECT_EQ(GetCapture(), w);
    testui::move(10, 20);
    testui::release(5, 5);
    EXPECT_EQ(spy.messages(w, kMouse), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    for (const auto& e : spy.entries()) {
        if (e.hwnd == w && e.message == WM_MOUSEMOVE) {
            EXPECT_EQ(GET_X_LPARAM(e.lParam), -90);
            EXPECT_EQ(GET_Y_LPARAM(e.lParam), -80);
            EXPECT_EQ(e.wParam & MK_LBUTTON, (WPARAM)MK_LBUTTON);
        }
    }
    EXPECT_EQ(GetCapture(), nullptr);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 5);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskAndWithinTheThresholds) {
    struct Case {
        bool dblclks;
        uint64_t gapMs;
        int dx;
        UINT second;
    } cases[] = {
        {true, 200, 2, WM_LBUTTONDBLCLK}, {false, 200, 2, WM_LBUTTONDOWN},  {true, 600, 0, WM_LBUTTONDOWN},
        {true, 100, 10, WM_LBUTTONDOWN},  {true, 500, 4, WM_LBUTTONDBLCLK},
    };
    for (const Case& c : cases) {
        MessageSpy spy;
        HWND w = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, testui::doubleClicks(c.dblclks));
        testui::tap(50, 50);
        testui::advance(c.gapMs);
        testui::tap(50 + c.dx, 50);
        EXPECT_EQ(spy.messages(w, kMouse),
                  (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP}))
            << "dblclks " << c.dblclks << " gap " << c.gapMs << " dx " << c.dx;
        DestroyWindow(w);
        testui::advance(1000);
    }
    // A third quick tap starts over with a plain press.
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, testui::doubleClicks(true));
    for (int i = 0; i < 3; ++i) {
        testui::tap(50, 50);
        testui::advance(100);
    }
    EXPECT_EQ(spy.messages(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(Input, TappingAnotherTopLevelWindowMovesActivationAndFocus) {
    MessageSpy spy;
    HWND a = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 400);
    HWND field = spy.create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, a);
    HWND b = spy.create(WS_POPUP | WS_VISIBLE, 250, 0, 200, 400);
    HWND dimmer =
        spy.create(WS_POPUP | WS_VISIBLE, 0, 500, 480, 100, nullptr, testui::withExStyle(WS_EX_NOACTIVATE));
    SetActiveWindow(a);
    SetFocus(field);
    testui::pump();
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(GetFocus(), field);

    spy.clear();
    testui::tap(300, 100);
    struct Seen {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
    };
    std::vector<Seen> seen;
    for (const auto& e : spy.entries()) {
        if (e.message == WM_ACTIVATE || e.message == WM_SETFOCUS || e.message == WM_KILLFOCUS ||
            e.message == WM_LBUTTONDOWN) {
            seen.push_back({e.hwnd, e.message, e.message == WM_ACTIVATE ? (WPARAM)LOWORD(e.wParam) : 0});
        }
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].hwnd, a);
    EXPECT_EQ(seen[0].message, (UINT)WM_ACTIVATE);
    EXPECT_EQ(seen[0].wParam, (WPARAM)WA_INACTIVE);
    EXPECT_EQ(seen[1].hwnd, b);
    EXPECT_EQ(seen[1].wParam, (WPARAM)WA_CLICKACTIVE);
    EXPECT_EQ(seen[2].hwnd, field);
    EXPECT_EQ(seen[2].message, (UINT)WM_KILLFOCUS);
    EXPECT_EQ(seen[3].hwnd, b);
    EXPECT_EQ(seen[3].message, (UINT)WM_SETFOCUS);
    EXPECT_EQ(seen[4].message, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b);

    // A window that never activates takes taps without taking activation.
    spy.clear();
    testui::tap(100, 550);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_TRUE(spy.saw(dimmer, WM_LBUTTONDOWN));
    EXPECT_FALSE(spy.saw(dimmer, WM_ACTIVATE));

    // Hiding the active window hands activation on.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a);
    // The lowest bit brings the owner's last active owned window forward.
    HWND popup = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, a);
    SetActiveWindow(a);
    EXPECT_TRUE(SetForegroundWindow((HWND)((uintptr_t)a | 1)));
    EXPECT_EQ(GetForegroundWindow(), popup);
}

TEST_F(Input, AWindowThatAnswersActivationItselfStillGetsTheFocusAndLosesItOnATapElsewhere) {
    // As a popup menu does: shown without activation, brought to the front, and closed on WM_KILLFOCUS.
    MessageSpy spy;
    HWND owner = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800);
    HWND popup = spy.create(WS_POPUP, 0, 0, 10, 10, owner);
    spy.setHandler(popup, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_ACTIVATE ? std::optional<LRESULT>(0) : std::nullopt; // no default handling
    });
    SetWindowPos(popup, HWND_TOPMOST, 100, 100, 200, 200, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetWindowPos(popup, HWND_NOTOPMOST, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_TRUE(SetForegroundWindow(popup));
    EXPECT_EQ(GetFocus(), popup);
    spy.clear();
    testui::tap(400, 700);
    EXPECT_EQ(spy.messages(nullptr, {WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}),
              (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}));
    EXPECT_TRUE(spy.saw(popup, WM_KILLFOCUS));
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(Input, KeysGoToTheFocusAndBecomeCharacters) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
    spy.clear();
    platform::injectKey('A', true);
    EXPECT_LT(GetKeyState('A'), 0);
    testui::pump();
    platform::injectKey('A', false);
    testui::pump();
    EXPECT_GE(GetKeyState('A'), 0);
    testui::key(VK_F1);
    testui::typeText(L"가");
    EXPECT_EQ(spy.messages(w, {WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
    std::vector<WPARAM> chars;
    for (const auto& e : spy.entries()) {
        if (e.message == WM_CHAR) {
            chars.push_back(e.wParam);
        }
    }
    EXPECT_EQ(chars, (std::vector<WPARAM>{L'a', L'가'}));

    // The input method: composition shown in steps, then the result as WM_IME_CHAR (and WM_CHAR from
    // the default handling).
    spy.clear();
    testui::compose({L"ㅎ", L"하", L"한"}, L"한");
    EXPECT_EQ(spy.messages(w, {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION,
                               WM_IME_CHAR, WM_CHAR}),
              (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                 WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_CHAR, WM_CHAR,
                                 WM_IME_ENDCOMPOSITION}));
    for (const auto& e : spy.entries()) {
        if (e.message == WM_IME_COMPOSITION && (e.lParam & GCS_COMPSTR)) {
            EXPECT_TRUE(e.lParam & CS_INSERTCHAR);
        }
    }

    // Disabled: keys reach nobody.
    EnableWindow(w, FALSE);
    spy.clear();
    testui::key(VK_RETURN);
    EXPECT_TRUE(spy.messages(w, {WM_KEYDOWN, WM_CHAR}).empty());
}

TEST_F(Input, CursorState) {
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), (HCURSOR)(uintptr_t)32514);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_TRUE(platform::cursorIsWait());
    EXPECT_EQ(SetCursor(LoadCursorW(nullptr, IDC_ARROW)), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_FALSE(platform::cursorIsWait());
    SetCursor(nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
}

} // namespace
