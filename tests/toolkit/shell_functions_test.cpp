// The shell functions of the screens: soft keys, full screen, starting programs, deleting, texts and
// the program's folder.
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/core/AutoreleasePool.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "toolkit/FullScreenHelper.h"
#include "toolkit/ShellFunctions.h"
#include "toolkit_support.h"
#include "ui_harness.h"

namespace {

// Runs the functions against a started shell and a window at y 52 to 748, which leaves 52 pixels
// for the menu bar at the bottom of the 800 pixel screen. Taps at y 774 hit the middle of that
// strip.
class ShellFunctions : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::startShell();
        spyHolder = std::make_unique<testui::MessageSpy>();
        window = spyHolder->create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    }
    // Removes the launch hook as well, because the hook set in one of the tests captures that
    // test's local variables by reference.
    void TearDown() override {
        spyHolder.reset();
        platform::setLaunchHook(nullptr);
        testui::UiTest::TearDown();
    }
    // Asks by command id, not by position. If the bar has no such button, info stays zeroed and
    // the answer is false.
    bool enabled(HWND bar, int command) {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_STATE;
        SendMessageW(bar, TB_GETBUTTONINFOW, command, (LPARAM)&info);
        return info.fsState & TBSTATE_ENABLED;
    }
    // The buffer starts out empty, so a missing button reads as an empty text; texts are cut to
    // fit 32 characters including the terminator.
    std::wstring text(HWND bar, int command) {
        wchar_t buf[32] = L"";
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT;
        info.pszText = buf;
        info.cchText = 32;
        SendMessageW(bar, TB_GETBUTTONINFOW, command, (LPARAM)&info);
        return buf;
    }
    ToolkitResources resources;
    std::unique_ptr<testui::MessageSpy> spyHolder;
    HWND window = nullptr;
};

TEST_F(ShellFunctions, SoftKeysAreEnabledExactlyWhenTheyHaveText) {
    HWND bar = createSoftKeyBar(window, L"취소", L"검색", 0);
    ASSERT_NE(bar, nullptr);
    struct Case {
        const wchar_t* left;
        const wchar_t* right;
        bool leftOn, rightOn;
    } cases[] = {
        {L"", L"검색", false, true},
        {nullptr, L"x", false, true},
        {L"이전", nullptr, true, false},
        {L"a", L"b", true, true},
    };
    // Null and an empty string both count as no text. All cases run on the same bar, so each also
    // has to undo the state the one before it left.
    for (const Case& c : cases) {
        EXPECT_EQ(setSoftKeysOfWindow(window, c.left, c.right), 0);
        EXPECT_EQ(enabled(bar, kSoftKeyLeft), c.leftOn);
        EXPECT_EQ(enabled(bar, kSoftKeyRight), c.rightOn);
        EXPECT_EQ(text(bar, kSoftKeyLeft), c.left ? c.left : L"");
    }
    EXPECT_EQ(setMenuBarItemText(window, kSoftKeyRight, nullptr), 0);
    EXPECT_FALSE(enabled(bar, kSoftKeyRight));
    // Enabling directly works even though the text has just been removed: a text sets the state
    // when it is assigned, and a later call may change it.
    EXPECT_EQ(enableMenuBarItem(window, kSoftKeyRight, 1), 0);
    EXPECT_TRUE(enabled(bar, kSoftKeyRight));
    // A tap on a key without text sends nothing.
    setSoftKeyTexts(bar, L"", L"검색");
    testui::tap(40, 774);
    EXPECT_EQ(spyHolder->count(window, WM_COMMAND), 0);
    testui::tap(440, 774);
    // The total since the window was made, so the earlier tap on the left key added nothing.
    EXPECT_EQ(spyHolder->count(window, WM_COMMAND), 1);
}

TEST_F(ShellFunctions, MissingBarsAndButtonsAreReported) {
    // Has to come before the bar is created: -1 reports that the window has no menu bar, while -2
    // further down means the bar exists but has no button with that command.
    EXPECT_EQ(setSoftKeysOfWindow(window, L"a", L"b"), -1);
    EXPECT_EQ(setMenuBarItemText(window, kSoftKeyLeft, L"a"), -1);
    EXPECT_EQ(enableMenuBarItem(window, kSoftKeyLeft, 1), -1);
    HWND bar = createMenuBar(window, kSoftKeyMenuBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(setToolbarButtonEnabled(bar, 40099, 1), -2);
    // The text comes from the menu bar template; no text has been set on this bar.
    EXPECT_EQ(text(bar, kSoftKeyLeft), L"취소");
    EXPECT_EQ(createMenuBar(window, 999), nullptr); // no such template
}

TEST_F(ShellFunctions, FullScreenHidesTheBarsParksTheMenuBarAndCoversTheScreen) {
    HWND bar = createMenuBar(window, kSoftKeyMenuBar);
    FullScreenHelper helper;
    helper.setFullScreen(window, bar, 1);
    EXPECT_EQ(helper.fullScreen(), 1);
    EXPECT_FALSE(IsWindowVisible(FindWindowW(L"HHTaskBar", nullptr)));
    EXPECT_FALSE(IsWindowVisible(FindWindowW(L"MS_SIPBUTTON", nullptr)));
    RECT r;
    GetWindowRect(bar, &r);
    // The menu bar is moved to (-1, -1) and given no width rather than destroyed, so it can still
    // hold the key overrides checked below.
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, -1);
    EXPECT_EQ(r.right - r.left, 0);
    DWORD both = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
    EXPECT_EQ(platform::menuBarKeyOverride(bar, VK_TSOFT1), both);
    EXPECT_EQ(platform::menuBarKeyOverride(bar, VK_TSOFT2), both);
    GetWindowRect(window, &r);
    // The window started at y 52 with a height of 696 and must now cover the screen from edge to
    // edge.
    RECT screen{0, 0, 480, 800};
    EXPECT_TRUE(EqualRect(&r, &screen));
    EXPECT_FALSE(helper.isLegacySmartphone());
    helper.restoreTaskBar();
    EXPECT_TRUE(IsWindowVisible(FindWindowW(L"HHTaskBar", nullptr)));
    EXPECT_TRUE(IsWindowVisible(FindWindowW(L"MS_SIPBUTTON", nullptr)));
}

TEST_F(ShellFunctions, ShellOpenStartsNothingWithoutAFileAndHandsOnWhatItGets) {
    std::vector<std::pair<std::wstring, std::wstring>> started;
    // Takes the place of really starting a program: it notes each request and reports success for
    // the updater alone. A false from it comes back from shellOpen as 0.
    platform::setLaunchHook([&](const std::wstring& file, const std::wstring& params) {
        started.emplace_back(file, params);
        return file == L"\\Windows\\Kivo Maps Updater.exe";
    });
    EXPECT_EQ(shellOpen(nullptr, nullptr), 0);
    EXPECT_TRUE(started.empty());
    EXPECT_NE(shellOpen(L"\\Windows\\Kivo Maps Updater.exe", nullptr), 0);
    EXPECT_EQ(shellOpen(L"opera9.exe", L"http://127.0.0.1/a b"), 0);
    // The failed start was handed on too, but the call with a null file never reached the hook.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].second, L"http://127.0.0.1/a b");
}

TEST_F(ShellFunctions, DeletePathRemovesTreesAndIsFalseForAMissingPath) {
    // Paths given to deletePath start with a backslash and lie under this folder of the host,
    // where the test creates and checks the same tree with forward slashes.
    std::string root = platform::handsetRoot();
    std::filesystem::create_directories(root + "/Kivo/Kivo Maps/map/data");
    std::ofstream(root + "/Kivo/Kivo Maps/map/data/favorite.db") << "x";
    EXPECT_TRUE(deletePath(window, L"\\Kivo\\Kivo Maps"));
    EXPECT_FALSE(std::filesystem::exists(root + "/Kivo/Kivo Maps"));
    // The same call again, now that the folder is gone, covers the missing path.
    EXPECT_FALSE(deletePath(window, L"\\Kivo\\Kivo Maps"));
    EXPECT_FALSE(deletePath(window, nullptr));
    // A path longer than the handset's buffer is neither cut nor overrun.
    std::wstring deep = L"\\" + std::wstring(300, L'd');
    EXPECT_FALSE(deletePath(window, deep.c_str()));
}

TEST_F(ShellFunctions, LoadStringGivesTheTextOrAnEmptyOne) {
    // Set up before the first loadString call; the test does not free the strings it gets back.
    createGlobalAutoreleasePool();
    EXPECT_STREQ(loadString(1), L"Kivo 지도");
    const wchar_t* missing = loadString(4321);
    // A missing id gives an empty string and not null. This stops the test before the comparison
    // if that ever changes.
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing, L"");
}

TEST_F(ShellFunctions, TheModuleFolderEndsBeforeTheLastBackslash) {
    platform::setModuleFileName(L"\\Program Files\\X\\prog.exe");
    EXPECT_EQ(getModuleFolder(), L"\\Program Files\\X");
    // TearDown does not undo this setting, so the test resets it itself.
    platform::setModuleFileName(nullptr);
}

} // namespace
