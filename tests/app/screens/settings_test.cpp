// The settings window and the about window.
#include <gtest/gtest.h>

#include "core/RegistryHelpers.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/store/StorePlatform.h"
#include "foundation/store/WordHistory.h"
#include "host/HostSettings.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "screen_support.h"
#include "screens/settings/AboutWindow.h"
#include "screens/settings/SettingsWindow.h"
#include "standin/StandinProcess.h"
#include "toolkit/ShellFunctions.h"
#include "updater/core/AutoUpdaterCore.h"
#include "updater/core/StoreVersions.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/system/Handset.h"

namespace {

using screentest::ScreenTest;

// Drives the settings and about windows with the messages a finger or a soft key would send, then
// compares the rows, the Settings singleton, the registry and the file system. SettingsScreen
// creates its window directly, so that a test can look at it between two taps; one test goes
// through showSettingsWindow instead and has its tap delivered from inside the modal loop. Row
// positions come from rowOf, and m_modalResult tells how the window was closed. The about test
// first lets the updater find and store a version from a local server, then expects the window to
// show it.
class SettingsScreen : public ScreenTest {
protected:
    // The window as its modal run has it, driven by messages; endModal keeps the result.
    SettingsWindow* open() {
        auto* w = new SettingsWindow();
        w->m_isModal = 1;
        w->create(_frame, 0);
        ShowWindow(w->m_hWnd, SW_SHOW);
        testui::pump();
        // TearDown deletes the window kept here. A test that opens a second one has to delete the
        // first itself, or the pointer to it is lost.
        window = w;
        return w;
    }
    void TearDown() override {
        if (window) {
            // The handle goes while the object behind it still exists, and both go before the base
            // class stops the window system.
            if (IsWindow(window->m_hWnd)) {
                DestroyWindow(window->m_hWnd);
            }
            delete window;
        }
        ScreenTest::TearDown();
    }
    // The command must belong to a row, because the pointer from rowOf is used unchecked.
    bool checked(UINT command) { return (window->rowOf(command)->flags & kRowChecked) != 0; }
    // A tap at a row's middle, in client coordinates (after scrolling).
    void tapRow(UINT command) {
        const SettingsRow* row = window->rowOf(command);
        // Row rectangles are in content coordinates, so the scroll offset is taken off: a row from
        // 600 to 680 with the content scrolled by 100 is tapped at 640 - 100 = 540.
        const int y = (row->row.top + row->row.bottom) / 2 - window->scrollOffset();
        SendMessageW(window->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, y));
        SendMessageW(window->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(240, y));
    }
    // The pointer goes dy away and returns to its starting point before the release, so press and
    // release share one position although a drag lay between them.
    void dragBy(int x, int y, int dy) {
        SendMessageW(window->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + dy));
        SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(window->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    SettingsWindow* window = nullptr;
};

TEST_F(SettingsScreen, ChoicesReachTheRegistryOnlyWithDone) {
    Settings* s = Settings::instance();
    open();
    EXPECT_FALSE(checked(kCmdGps));
    EXPECT_TRUE(checked(kCmdUpdateNotice));
    EXPECT_TRUE(checked(kCmdZoomRight));
    tapRow(kCmdGps);
    tapRow(kCmdHideBottomButtons);
    tapRow(kCmdZoomLeft);
    tapRow(kCmdZoomLeft); // a second tap keeps it
    EXPECT_TRUE(checked(kCmdGps));
    EXPECT_TRUE(checked(kCmdZoomLeft));
    // The two zoom rows exclude each other: tapping the left one cleared the right one, which was
    // not tapped itself.
    EXPECT_FALSE(checked(kCmdZoomRight));
    // The disabled update row (no newer version recorded) ignores taps.
    EXPECT_TRUE(window->rowOf(kCmdUpdate)->flags & kRowDisabled);
    EXPECT_EQ(window->rowOf(kCmdUpdate)->label, L"업데이트 정보 없음");
    tapRow(kCmdUpdate);
    EXPECT_TRUE(boxes.empty());

    SendMessageW(window->m_hWnd, WM_COMMAND, kSoftKeyLeft, 0);
    EXPECT_EQ(window->m_modalResult, kSettingsCancelled);
    // The GPS row was checked, yet the setting is still off. Taps change the rows, and cancelling
    // drops them with the window.
    EXPECT_FALSE(s->isGpsEnabled());

    delete window;
    window = nullptr;
    // The new window takes its rows from Settings again, so the same taps start from the defaults
    // and not from the cancelled choices.
    open();
    tapRow(kCmdGps);
    tapRow(kCmdHideBottomButtons);
    tapRow(kCmdZoomLeft);
    tapRow(kCmdUpdateNotice);
    SendMessageW(window->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
    EXPECT_EQ(window->m_modalResult, kSettingsConfirmed);
    ASSERT_TRUE(s->save());
    // A second object that loads from the registry shows that the values were really stored, not
    // just held in the singleton's memory.
    Settings reloaded;
    ASSERT_TRUE(reloaded.load());
    EXPECT_TRUE(reloaded.isGpsEnabled());
    // This row is the inverse of its setting: a checked "hide" row is stored as a menu that is not
    // shown.
    EXPECT_FALSE(reloaded.isMenuShown());
    EXPECT_TRUE(reloaded.isZoomControlLeft());
    EXPECT_FALSE(reloaded.isUpdateCheckEnabled());
}

TEST_F(SettingsScreen, ADragScrollsWithinTheContentAndIsNoTap) {
    open();
    RECT client;
    GetClientRect(window->m_hWnd, &client);
    // The client rectangle starts at 0, so its bottom is the height. Content of 1000 pixels in a
    // client of 700 could scroll by 300; content shorter than the client gives 0, not a negative
    // range.
    EXPECT_EQ(window->maxScroll(), std::max(0, kSettingsContentHeight - (int)client.bottom));
    const SettingsRow* gps = window->rowOf(kCmdGps);
    const int y = (gps->row.top + gps->row.bottom) / 2;
    // Moved 40 pixels and back: it ends where it began, yet it was a scroll.
    SendMessageW(window->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, y));
    SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, y - 40));
    // Moving the finger up by 40 scrolls down by 40, or less if the content ends sooner.
    EXPECT_EQ(window->scrollOffset(), std::min(40, window->maxScroll()));
    SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, y));
    SendMessageW(window->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(240, y));
    EXPECT_FALSE(checked(kCmdGps));
    // Far down, then far up: stops at the ends.
    dragBy(240, 700, -2000);
    // The finger travels 600 pixels, from 700 to 100. A layout that could scroll further than this
    // from the offset at the press would not reach its end here.
    SendMessageW(window->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 700));
    SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, 100));
    EXPECT_EQ(window->scrollOffset(), window->maxScroll());
    // The button is still down, so this goes on with the same drag and runs far past the top.
    SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, 2000));
    EXPECT_EQ(window->scrollOffset(), 0);
    SendMessageW(window->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(240, 2000));
}

TEST_F(SettingsScreen, ResetDeletesTheDataAndPutsTheDefaultsBack) {
    Settings* s = Settings::instance();
    // These values are the opposite of what is expected after the reset, so a setting that the
    // reset passes over shows up as a failure.
    s->setGpsEnabled(1);
    s->setZoomControlLeft(1);
    s->setMenuShown(0);
    s->setUpdateCheckEnabled(0);
    s->setAerialMap(1);
    s->setNormalMap(0);
    MapCorePlatformAbstraction* core = new MapCorePlatformAbstractionWin();
    MapCore::getInstance()->set(core);
    core->release();
    // Before the map view exists the document folder is relative: nothing is deleted from the root.
    CreateDirectoryW(L"\\map", nullptr);
    EXPECT_FALSE(deleteDataFolder());
    EXPECT_NE(GetFileAttributesW(L"\\map"), INVALID_FILE_ATTRIBUTES);
    setMapViewWindow(_glWindow);
    BasicString* documents = store::documentDirectory();
    ASSERT_NE(documents, nullptr);
    const std::wstring data = std::wstring(documents->c_str()) + L"\\map\\";
    CreateDirectoryW(data.c_str(), nullptr);
    CreateDirectoryW((data + L"cache").c_str(), nullptr);
    // This file marks the old data: its absence after the reset proves that the folder's contents
    // were deleted. The handle is closed at once, since an open one could hold up the deletion.
    HANDLE tile = CreateFileW((data + L"cache\\old tile").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    CloseHandle(tile);
    regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.usenetwork", 1);

    open();
    answer = 0; // "초기화", then the box that says it is done
    tapRow(kCmdReset);
    // An ASSERT, because the next lines index the first two entries.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, loadString(23));
    EXPECT_EQ(boxes[1].text, loadString(24));
    EXPECT_EQ(GetFileAttributesW((data + L"cache\\old tile").c_str()), INVALID_FILE_ATTRIBUTES);
    // The reset does more than delete: a history database exists again straight afterwards,
    // although this test put none there.
    EXPECT_NE(GetFileAttributesW((data + L"data\\history.db").c_str()), INVALID_FILE_ATTRIBUTES); // fresh
    EXPECT_FALSE(checked(kCmdGps));
    EXPECT_TRUE(checked(kCmdUpdateNotice));
    EXPECT_TRUE(checked(kCmdZoomRight));
    EXPECT_FALSE(checked(kCmdHideBottomButtons));
    // The 7 is the fallback for a missing value, so reading 0 proves that the value is present and
    // was set to 0, not removed.
    EXPECT_EQ(regGetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.usenetwork", 7), 0u);
    // These settings are back at their defaults while the window is still open. GPS and the menu
    // are different: their rows have changed, but Settings keeps the old values until the window
    // is confirmed.
    EXPECT_TRUE(s->isNormalMap());
    EXPECT_TRUE(s->isPanoramaLayer());
    EXPECT_EQ(s->imageSavePath(), L"\\My Documents\\My Pictures\\Kivo Maps\\");

    // Cancelled afterwards: the choices stay as they were.
    SendMessageW(window->m_hWnd, WM_COMMAND, kSoftKeyLeft, 0);
    EXPECT_TRUE(s->isGpsEnabled());
    EXPECT_FALSE(s->isMenuShown());

    // The same again, confirmed: the defaults.
    delete window;
    window = nullptr;
    open();
    tapRow(kCmdReset);
    SendMessageW(window->m_hWnd, WM_COMMAND, kSoftKeyRight, 0);
    EXPECT_FALSE(s->isGpsEnabled());
    EXPECT_TRUE(s->isUpdateCheckEnabled());
    EXPECT_FALSE(s->isZoomControlLeft());
    EXPECT_TRUE(s->isMenuShown());
    // Both globals would outlast the test, and the window is about to be destroyed by the fixture.
    setMapViewWindow(nullptr);
    MapCore::getInstance()->set(nullptr);
}

TEST_F(SettingsScreen, ANewerVersionOffersTheUpdateWhichEndsWithResultTwo) {
    // Higher than the version of the program under test, which is what makes the update row accept
    // a tap.
    regSetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.version", L"9.9.9.9");
    // The whole modal run: the tap comes from the parent's message inside the window's own loop.
    int result = -1;
    // Returning nullopt leaves other messages to their usual handling; only WM_APP triggers the
    // tap.
    _spy->setHandler(_frame, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_APP) {
            return std::nullopt;
        }
        // showSettingsWindow does not hand out the window while it runs, so the handler takes the
        // foreground window. For the same reason tapRow cannot be used, and the fixed y of 371 has
        // to lie within the update row of the unscrolled window.
        HWND settings = GetForegroundWindow();
        SendMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 371));
        SendMessageW(settings, WM_LBUTTONUP, 0, MAKELPARAM(240, 371));
        return 0;
    });
    // Posted before the call below, which blocks until the window closes; the message waits in the
    // queue until the modal loop fetches it.
    PostMessageW(_frame, WM_APP, 0, 0);
    answer = 0;
    result = showSettingsWindow(_frame);
    EXPECT_EQ(result, kSettingsUpdateRequested);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, loadString(47));
    EXPECT_EQ(boxes[0].title, loadString(88));
}

// A picture for a person to look at; the title band and the checked box of notification are checked.
TEST_F(SettingsScreen, TheRowsAsShown) {
    open();
    testui::advance(50);
    std::printf("screenshot: %s\n", testui::saveScreen("settings.png").c_str());
    // The low byte of a pixel is blue and the third byte is red, as in 0x305CA8 with blue 0xA8 and
    // red 0x30.
    EXPECT_GT(testui::pixel(10, 60) & 0xFF, (testui::pixel(10, 60) >> 16) & 0xFF); // the band is blue
    RECT client;
    // Despite the variable's name this is the window's rectangle on the screen, which is what
    // pixel needs. The row's own top can be added to it because nothing has been scrolled.
    GetWindowRect(window->m_hWnd, &client);
    const SettingsRow* notice = window->rowOf(kCmdUpdateNotice);
    EXPECT_EQ(testui::pixel(client.left + 49 + 9, client.top + notice->row.top + 18 + 7),
              0x305CA8u); // ticked
}

// A connection that always comes up, for the updater's check.
class Connecting : public updater::DefaultHandsetServices {
public:
    // Each registry number the updater asks for through this class reads as 0, whatever the
    // registry holds.
    DWORD readDword(updater::Hive, const std::wstring&, const std::wstring&) override { return 0; }
    bool establishConnection(const ConnectionGuid&, DWORD) override { return true; }
};

class About : public ScreenTest {};

TEST(AboutVersions, FourPartsShowThreeShorterOnesWhole) {
    EXPECT_EQ(shortVersion(L"1.0.5.0"), L"1.0.5");
    EXPECT_EQ(shortVersion(L"1.0.5"), L"1.0.5");
    EXPECT_EQ(shortVersion(L""), L"");
}

TEST_F(About, ShowsTheInstalledVersionAndTheOneTheUpdaterFound) {
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start({"--update-version", "1.0.6.0"}));
    // The map program as installed, and a check of the updater against the stand-in's update server.
    const std::wstring program = L"\\Windows\\Kivo Maps.exe";
    {
        // The program's own version record (its VERSION resource), in a file at its handset path.
        HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_VERSION);
        // The null module is the running test program, so that program must itself be linked with
        // a version resource numbered 1.
        ASSERT_NE(found, nullptr);
        const void* record = LockResource(LoadResource(nullptr, found));
        HANDLE f = CreateFileW(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, record, SizeofResource(nullptr, found), &written, nullptr);
        CloseHandle(f);
    }
    updater::setHandsetServices(std::make_shared<Connecting>());
    // The host has to be replaced before buildUpdateInfoUrl runs, or the check would not go to the
    // local server.
    updateHosts()[0].name = platform::fromUtf8(standin.host("/update"));
    platform::setModuleFileName(L"\\Windows\\Kivo Maps Updater.exe");
    AutoUpdaterCore core;
    std::wstring url;
    buildUpdateInfoUrl(url);
    int result = 0;
    ASSERT_EQ(core.checkForUpdate(url, &result, 0), AutoUpdaterCore::AUTOUPDATE_SUCCESS);
    EXPECT_TRUE(updater::storeVersions(core));
    updater::setHandsetServices(nullptr);
    updateHosts()[0].name = hosts::hostSetting(hosts::Host::Update);

    // The module name was the updater's during the check. It becomes the map program's before the
    // about window is created, so that the window finds the version record written above.
    platform::setModuleFileName(program.c_str());
    auto* about = new AboutWindow();
    about->m_isModal = 1;
    about->create(_frame, 0);
    ShowWindow(about->m_hWnd, SW_SHOW);
    testui::pump();
    EXPECT_EQ(about->currentVersion(), L"1.0.5");
    EXPECT_EQ(about->latestVersion(), L"1.0.6");
    testui::advance(50);
    std::printf("screenshot: %s\n", testui::saveScreen("about.png").c_str());

    std::vector<std::wstring> opened;
    // Returning true reports a successful launch without starting a browser. The hook refers to
    // the local vector, so it is removed before the test ends.
    platform::setLaunchHook([&](const std::wstring& file, const std::wstring& parameters) {
        opened.push_back(file + L" " + parameters);
        return true;
    });
    RECT r;
    GetWindowRect(about->m_hWnd, &r);
    // Pressed on the website button, released outside it: nothing opens; a full tap opens the page.
    SendMessageW(about->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 345));
    SendMessageW(about->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(240, 600));
    testui::pump();
    EXPECT_TRUE(opened.empty());
    // This tap is at y 435, not at 345 where the press above began, and what it opens is the legal
    // notice.
    SendMessageW(about->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 435));
    SendMessageW(about->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(240, 435));
    testui::pump();
    platform::setLaunchHook(nullptr);
    platform::setModuleFileName(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    // The legal notice's fixed path on the portal's host.
    EXPECT_EQ(opened[0],
              L"opera9.exe http://" + hosts::hostSetting(hosts::Host::Portal) + L"/map_doc/law_notice.html");
    DestroyWindow(about->m_hWnd);
    delete about;
}

} // namespace
