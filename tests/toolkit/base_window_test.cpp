// The own window base: modal runs and their loop, self-deletion of modeless windows, minimising, the
// dialog keys and the base message map.
#include <functional>
#include <memory>

#include "toolkit/BaseWindow.h"
#include "toolkit_support.h"
#include "ui_harness.h"

namespace {

class TestWindow : public BaseWindow {
public:
    explicit TestWindow(WORD templateId = 180, int* deletions = nullptr)
        : BaseWindow(templateId), m_deletions(deletions) {}
    ~TestWindow() override {
        if (m_deletions) {
            ++*m_deletions;
        }
    }

    BEGIN_MSG_MAP(TestWindow)
        MESSAGE_RANGE_HANDLER(WM_USER, WM_USER + 100, onUser)
        MESSAGE_HANDLER(WM_SIZE, onSize)
        MESSAGE_HANDLER(WM_INITDIALOG, onInit)
        CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void onPaint(HDC) override { ++m_paints; }
    void onActivate(WPARAM, LPARAM) override { ++m_activations; }
    void onSettingChange(WPARAM wParam, LPARAM) override { m_setting = wParam; }

    LRESULT onUser(UINT msg, WPARAM, LPARAM, BOOL&) {
        if (m_onUser) {
            m_onUser(msg);
        }
        return 0;
    }
    LRESULT onSize(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        m_sizes.push_back(wParam);
        handled = FALSE;
        return 0;
    }
    LRESULT onInit(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (m_onInit) {
            m_onInit();
        }
        handled = FALSE; // the base map answers it
        return 0;
    }

    int* m_deletions;
    std::function<void(UINT)> m_onUser;
    std::function<void()> m_onInit;
    std::vector<WPARAM> m_sizes;
    int m_paints = 0;
    int m_activations = 0;
    WPARAM m_setting = 0;
};

class Window : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        spyHolder = std::make_unique<testui::MessageSpy>();
        setToolkitHost(&host);
    }
    void TearDown() override {
        setToolkitHost(nullptr);
        spyHolder.reset();
        testui::UiTest::TearDown();
    }
    testui::MessageSpy& spy() { return *spyHolder; }
    ToolkitResources resources;
    CountingHost host;
    std::unique_ptr<testui::MessageSpy> spyHolder;
};

TEST_F(Window, AModalRunAnswersTheLastEndModalAndDisablesItsParentMeanwhile) {
    HWND parent = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    TestWindow w;
    bool parentEnabledDuring = true;
    w.m_onInit = [&] { PostMessageW(w.m_hWnd, WM_USER + 1, 0, 0); };
    w.m_onUser = [&](UINT) {
        parentEnabledDuring = IsWindowEnabled(parent);
        w.endModal(5);
        w.endModal(7);
    };
    EXPECT_EQ(w.doModal(parent), 7);
    EXPECT_FALSE(parentEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(parent));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(w.m_isModal, 0);
}

TEST_F(Window, TheModalLoopTicksAfterEveryPumpedMessageAndPassesQuitOn) {
    TestWindow w;
    w.m_onInit = [&] {
        for (int i = 0; i < 3; ++i) {
            PostMessageW(w.m_hWnd, WM_USER + 2, 0, 0);
        }
        PostQuitMessage(9);
    };
    int before = host.ticks;
    EXPECT_EQ(w.doModal(nullptr), 0);
    EXPECT_GE(host.ticks - before, 3);
    // The quit that ended the loop is waiting for the application's own loop.
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0u);
}

TEST_F(Window, AModelessWindowDestroyedInItsOwnHandlerIsDeletedOnceAfterTheHandler) {
    int deletions = 0;
    auto* w = new TestWindow(180, &deletions);
    w->m_autoDelete = 0;
    HWND h = w->create(nullptr, 0);
    ASSERT_NE(h, nullptr);
    w->m_autoDelete = 1;
    ShowWindow(h, SW_SHOW);
    int deletionsInHandler = -1;
    w->m_onUser = [&](UINT) {
        w->endModal(3); // not modal: destroys the window
        deletionsInHandler = deletions;
    };
    SendMessageW(h, WM_USER + 3, 0, 0);
    EXPECT_EQ(deletionsInHandler, 0);
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(IsWindow(h));
    testui::pump();
    EXPECT_EQ(deletions, 1);
}

TEST_F(Window, AModelessWindowDestroyedFromOutsideIsDeletedAtOnce) {
    int deletions = 0;
    auto* w = new TestWindow(180, &deletions);
    HWND h = w->create(nullptr, 0);
    w->m_autoDelete = 1;
    DestroyWindow(h);
    EXPECT_EQ(deletions, 1);
}

TEST_F(Window, MinimisingAnyOwnWindowAsksTheMainFrameToClose) {
    host.mainFrame = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    TestWindow w;
    HWND h = w.create(nullptr, 0);
    SendMessageW(h, WM_SIZE, SIZE_RESTORED, 0);
    SendMessageW(h, WM_SIZE, SIZE_MINIMIZED, 0);
    testui::pump();
    ASSERT_EQ(spy().count(host.mainFrame, WM_CLOSE), 1);
    for (const auto& e : spy().entries()) {
        if (e.message == WM_CLOSE) {
            EXPECT_EQ(e.wParam, (WPARAM)h);
            EXPECT_EQ(e.lParam, kMinimizeCloseMarker);
        }
    }
    EXPECT_EQ(w.m_sizes, std::vector<WPARAM>{SIZE_RESTORED});
    // Without the rule, the map sees it.
    w.m_minimizeClosesProgram = 0;
    SendMessageW(h, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(w.m_sizes.back(), (WPARAM)SIZE_MINIMIZED);
    DestroyWindow(h);
}

TEST_F(Window, EnterAndEscapeGoToTheForegroundDialogOnly) {
    TestWindow w;
    HWND h = w.create(nullptr, 0);
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    testui::pump();
    struct Case {
        UINT message;
        WPARAM key;
        bool taken;
    } cases[] = {
        {WM_KEYDOWN, VK_RETURN, true}, {WM_KEYDOWN, VK_ESCAPE, true}, {WM_KEYUP, VK_RETURN, true},
        {WM_KEYDOWN, 'A', false},      {WM_CHAR, 'A', false},         {WM_LBUTTONDOWN, VK_RETURN, false},
    };
    for (const Case& c : cases) {
        MSG m{h, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(preTranslateDialogKey(&m) != 0, c.taken) << c.message << " " << c.key;
    }
    HWND other = spy().create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetForegroundWindow(other);
    testui::pump();
    MSG enter{other, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_EQ(preTranslateDialogKey(&enter), 0);
    DestroyWindow(h);
}

TEST_F(Window, AnInvisibleModalWindowShowsOnTheFirstSystemTimer) {
    TestWindow w(181);
    HWND h = w.create(nullptr, 0);
    ASSERT_FALSE(IsWindowVisible(h));
    w.m_isModal = 1;
    PostMessageW(h, WM_USER + 4, 0, 0);
    PostMessageW(h, WM_SYSTIMER, 0, 0);
    PostMessageW(h, WM_USER + 5, 0, 0);
    bool visibleBeforeSystemTimer = true, visibleAfter = false;
    w.m_onUser = [&](UINT msg) {
        if (msg == WM_USER + 4) {
            visibleBeforeSystemTimer = IsWindowVisible(h);
        } else {
            visibleAfter = IsWindowVisible(h);
            w.endModal(1);
        }
    };
    EXPECT_EQ(w.runModalLoop(), 0);
    EXPECT_FALSE(visibleBeforeSystemTimer);
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(w.m_modalResult, 1);
    w.m_isModal = 0;
    DestroyWindow(h);
}

TEST_F(Window, TheBaseMapPaintsActivatesAndPassesSettingChanges) {
    TestWindow w;
    HWND h = w.create(nullptr, 0);
    ShowWindow(h, SW_SHOW);
    testui::pump();
    EXPECT_GE(w.m_paints, 1);
    SendMessageW(h, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(w.m_active, 1);
    SendMessageW(h, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(w.m_active, 0);
    SendMessageW(h, WM_ACTIVATE, 7, 0); // not a state: the flag stays, the hook still runs
    EXPECT_EQ(w.m_active, 0);
    EXPECT_GE(w.m_activations, 3);
    SendMessageW(h, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    EXPECT_EQ(w.m_setting, (WPARAM)SPI_SETSIPINFO);
    DestroyWindow(h);
}

} // namespace
