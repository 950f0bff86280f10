// The shell's bars, soft keys, full screen, dialog sizes, input panel, launcher and file operations.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dialog.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "real_time.h"
#include "ui_harness.h"

namespace {

// Menu-bar template 475 and its two texts in the program's own module.
struct MenuBarResource {
    MenuBarResource() {
        const WORD words[] = {102, 2,      I_IMAGENONE, 40003, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE,
                              3,   NOMENU, I_IMAGENONE, 40004, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE,
                              4,   NOMENU};
        bytes.assign(reinterpret_cast<const uint8_t*>(words),
                     reinterpret_cast<const uint8_t*>(words) + sizeof words);
        item = platform::ResourceItem{nullptr, 10, nullptr, 475, bytes.data(), bytes.size()};
        table = platform::ResourceTable{nullptr, &item, 1, strings, 2};
        platform::registerResourceTable(&table);
    }
    ~MenuBarResource() { platform::unregisterResourceTable(&table); }
    std::vector<uint8_t> bytes;
    platform::ResourceItem item{};
    platform::ResourceString strings[2] = {{3, L"취소", 2}, {4, L"검색", 2}};
    platform::ResourceTable table{};
};

class Shell : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::startShell();
        testui::pump();
        spyHolder = std::make_unique<testui::MessageSpy>(); // its class goes with the window system's reset
    }
    void TearDown() override {
        spyHolder.reset();
        platform::setLaunchHook(nullptr);
        testui::UiTest::TearDown();
    }
    HWND menuBarFor(HWND owner) {
        SHMENUBARINFO info{};
        info.cbSize = sizeof info;
        info.hwndParent = owner;
        info.nToolBarId = 475;
        info.hInstRes = GetModuleHandleW(nullptr);
        EXPECT_TRUE(SHCreateMenuBar(&info));
        testui::pump();
        return info.hwndMB;
    }
    BYTE state(HWND bar, int command) {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_STATE;
        EXPECT_NE(SendMessageW(bar, TB_GETBUTTONINFOW, command, (LPARAM)&info), -1);
        return info.fsState;
    }
    MenuBarResource resource;
    std::unique_ptr<testui::MessageSpy> spyHolder;
    testui::MessageSpy& spy() { return *spyHolder; }
};

TEST_F(Shell, BarsStandAroundTheWorkArea) {
    const RECT kTaskBar{0, 0, 480, 52};
    HWND task = FindWindowW(L"HHTaskBar", nullptr), sip = FindWindowW(L"MS_SIPBUTTON", nullptr);
    ASSERT_TRUE(task && sip);
    RECT r;
    GetWindowRect(task, &r);
    EXPECT_TRUE(EqualRect(&r, &kTaskBar));
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    RECT expected{0, 52, 480, 748};
    EXPECT_TRUE(EqualRect(&work, &expected));
    GetWindowRect(sip, &r);
    EXPECT_EQ(r.top, 748);
    EXPECT_EQ(r.bottom, 800);
}

TEST_F(Shell, AnEnabledSoftKeySendsItsCommandAndADisabledOneNothing) {
    HWND owner = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    HWND bar = menuBarFor(owner);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SHFindMenuBar(owner), bar);
    EXPECT_EQ(SHFindMenuBar(nullptr), nullptr);
    testui::tap(60, 774);
    ASSERT_EQ(spy().count(owner, WM_COMMAND), 1);
    EXPECT_EQ(LOWORD(spy().entries().back().wParam), 40003);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    info.fsState = 0;
    SendMessageW(bar, TB_SETBUTTONINFOW, 40004, (LPARAM)&info);
    spy().clear();
    testui::tap(420, 774);
    EXPECT_EQ(spy().count(owner, WM_COMMAND), 0);
    // Press on one key and release on the other: nothing either.
    testui::press(60, 774);
    testui::release(420, 774);
    EXPECT_EQ(spy().count(owner, WM_COMMAND), 0);
    EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 40099, (LPARAM)&info), -1);
}

TEST_F(Shell, HardwareSoftKeysActOnTheForegroundBarUnlessGivenToTheWindow) {
    HWND owner = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    HWND bar = menuBarFor(owner);
    SetForegroundWindow(owner);
    SetFocus(owner);
    testui::pump();
    testui::key(VK_TSOFT2);
    ASSERT_EQ(spy().count(owner, WM_COMMAND), 1);
    EXPECT_EQ(LOWORD(spy().entries().back().wParam), 40004);
    EXPECT_FALSE(spy().saw(owner, WM_KEYDOWN));
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TSOFT1,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    testui::key(VK_TSOFT1);
    EXPECT_EQ(spy().count(owner, WM_COMMAND), 1);
    EXPECT_TRUE(spy().saw(owner, WM_KEYDOWN));
}

TEST_F(Shell, AnOwnedWindowUsesItsOwnersBarButAModalOneKeepsTheSoftKeys) {
    HWND owner = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    menuBarFor(owner);
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        spy().clear();
        HWND popup = spy().create(WS_POPUP | WS_VISIBLE, 36, 154, 404, 400, owner);
        EnableWindow(owner, modal ? FALSE : TRUE); // a modal box or dialog disables its owner
        SetForegroundWindow(popup);
        SetFocus(popup);
        testui::pump();
        testui::key(VK_TSOFT2);
        EXPECT_EQ(spy().count(owner, WM_COMMAND), modal ? 0 : 1);
        EXPECT_EQ(spy().saw(popup, WM_KEYDOWN), modal);
        EnableWindow(owner, TRUE);
        DestroyWindow(popup);
    }
}

TEST_F(Shell, TheTemplateGivesTheTextsAndTheOverrideKeyIsKept) {
    HWND owner = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    HWND bar = menuBarFor(owner);
    wchar_t text[16] = L"";
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 16;
    SendMessageW(bar, TB_GETBUTTONINFOW, 40004, (LPARAM)&info);
    EXPECT_STREQ(text, L"검색");
    EXPECT_EQ(state(bar, 40003) & TBSTATE_ENABLED, TBSTATE_ENABLED);
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TSOFT2,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NOTIFY));
    EXPECT_EQ(platform::menuBarKeyOverride(bar, VK_TSOFT2), (DWORD)SHMBOF_NOTIFY);
    EXPECT_EQ(platform::menuBarKeyOverride(bar, VK_TSOFT1), 0u);
    // The bar goes with its owner.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(SHFindMenuBar(owner), nullptr);
}

TEST_F(Shell, FullScreenFlagsShowAndHideTheBarsAsFindWindowSeesThem) {
    struct Case {
        DWORD flags;
        bool taskBar, sipButton;
    } cases[] = {
        {SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON, false, false},
        {SHFS_SHOWTASKBAR, true, false},
        {SHFS_SHOWSIPBUTTON, true, true},
        {SHFS_HIDESIPBUTTON, true, false},
        {SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON, true, true},
    };
    for (const Case& c : cases) {
        SHFullScreen(nullptr, c.flags);
        EXPECT_EQ(IsWindowVisible(FindWindowW(L"HHTaskBar", nullptr)) != 0, c.taskBar) << c.flags;
        EXPECT_EQ(IsWindowVisible(FindWindowW(L"MS_SIPBUTTON", nullptr)) != 0, c.sipButton) << c.flags;
    }
}

TEST_F(Shell, InitDialogSizesByItsFlags) {
    struct Case {
        DWORD flags;
        RECT expected;
    } cases[] = {
        {SHIDIF_SIZEDLG, {0, 52, 480, 748}},
        {SHIDIF_SIZEDLGFULLSCREEN, {0, 52, 480, 748}},
        {SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR, {0, 52, 480, 800}},
    };
    for (const Case& c : cases) {
        HWND w = spy().create(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50);
        SHINITDLGINFO info{SHIDIM_FLAGS, w, c.flags};
        ASSERT_TRUE(SHInitDialog(&info));
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << c.flags << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        DestroyWindow(w);
    }
}

TEST_F(Shell, TheInputPanelStateIsReportedAndBroadcast) {
    HWND top = spy().create(WS_POPUP | WS_VISIBLE, 0, 52, 480, 696);
    SIPINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SipGetInfo(&info));
    EXPECT_FALSE(info.fdwFlags & SIPF_ON);
    EXPECT_EQ(info.rcVisibleDesktop.bottom, 748);
    SHSipPreference(top, SIP_UP);
    ASSERT_TRUE(SipGetInfo(&info));
    EXPECT_TRUE(info.fdwFlags & SIPF_ON);
    EXPECT_EQ(info.rcVisibleDesktop.bottom, info.rcSipRect.top);
    EXPECT_LT(info.rcVisibleDesktop.bottom, 748);
    ASSERT_EQ(spy().count(top, WM_SETTINGCHANGE), 1);
    EXPECT_EQ(spy().entries().back().wParam, (WPARAM)SPI_SETSIPINFO);
    SHSipPreference(top, SIP_UP); // no change, no broadcast
    SipShowIM(SIPF_OFF);
    EXPECT_EQ(spy().count(top, WM_SETTINGCHANGE), 2);
}

TEST_F(Shell, CommandLinesSplitByTheHandsetsQuotingRule) {
    struct Case {
        std::wstring line;
        std::vector<std::wstring> args;
    } cases[] = {
        {L"", {}},
        {L"a b\tc", {L"a", L"b", L"c"}},
        {L"\"two words\" x", {L"two words", L"x"}},
        {L"a\\\\\"b c\"", {L"a\\b c"}},
        {L"a\\\"b", {L"a\"b"}},
        {L"\\\\server\\share", {L"\\\\server\\share"}},
        {L"\"\"", {L""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::splitCommandLine(c.line), c.args);
    }
}

TEST_F(Shell, UnknownProgramsFailToStartAndMappedOnesGetTheirArguments) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.lpFile = L"\\Windows\\nothing.exe";
    EXPECT_FALSE(ShellExecuteExW(&info));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // A mapped program really runs, with the parameters split into arguments and no shell between.
    std::string out = platform::handsetRoot() + "/out.txt";
    std::string script = platform::handsetRoot() + "/record.sh";
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$KIVO_HANDSET_ROOT/out.txt\"\n";
    }
    ::chmod(script.c_str(), 0755);
    platform::mapProgram(L"tmail.exe", script);
    info.lpFile = L"tmail.exe";
    info.lpParameters = L"-to \"a b\" ;rm x";
    ASSERT_TRUE(ShellExecuteExW(&info));
    // The program writes its arguments in one go.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(out, missing);
        return !missing && size > 0;
    }));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "-to|a b|;rm|x|");
    platform::clearProgramMap();
}

TEST_F(Shell, DeleteRemovesWholeTreesReportsMissingPathsAndKeepsTheRoot) {
    std::string root = platform::handsetRoot();
    std::filesystem::create_directories(root + "/Kivo/Kivo Maps/map/data");
    std::ofstream(root + "/Kivo/Kivo Maps/map/data/history.db") << "x";
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    op.pFrom = L"\\Kivo\\Kivo Maps\0";
    EXPECT_EQ(SHFileOperationW(&op), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "/Kivo/Kivo Maps"));
    EXPECT_TRUE(std::filesystem::exists(root + "/Kivo"));
    EXPECT_EQ(SHFileOperationW(&op), ERROR_FILE_NOT_FOUND);
    op.pFrom = L"\\\0";
    EXPECT_NE(SHFileOperationW(&op), 0);
    EXPECT_TRUE(std::filesystem::exists(root + "/Kivo"));
}

TEST_F(Shell, TurningTheDisplaySwapsTheScreenAndLaysTheBarsOut) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = DMDO_270;
    ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_RESET, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    RECT r;
    GetWindowRect(FindWindowW(L"HHTaskBar", nullptr), &r);
    EXPECT_EQ(r.right, 800);
    mode.dmDisplayOrientation = DMDO_0;
    ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_RESET, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    mode.dmDisplayOrientation = 3;
    EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_RESET, nullptr), DISP_CHANGE_BADMODE);
}

TEST_F(Shell, SystemInformationIsThatOfAPocketPc) {
    wchar_t type[32];
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0));
    EXPECT_STREQ(type, L"PocketPC");
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 8, type, 0));
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExW(&v));
    EXPECT_EQ(v.dwMajorVersion, 5u);
    EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_CE);
}

} // namespace
