// The map program as its start-up assembles it, with its own resources, links and the stand-in: every link
// of its own code filled at start, the settings applied on "완료", the layers with their services, soft keys
// under a box, the input panel after the favourite name, and a place search from a route mode.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/App.h"
#include "core/Gps.h"
#include "core/MainFrame.h"
#include "core/MainToolbar.h"
#include "core/MapControls.h"
#include "core/MapViewWindow.h"
#include "core/ProgramLinks.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Timer.h"
#include "foundation/engine/EngineGlobals.h"
#include "map/control/InfoPanelMessage.h"
#include "map/layer/LayerRegistry.h"
#include "map/overlay/RouteOverlayGroup.h"
#include "map/tile/TileInfo.h"
#include "map/traffic/TrafficLegend.h"
#include "map/traffic/TrafficRefreshService.h"
#include "msgbox_support.h"
#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "real_time.h"
#include "screens/common/PageHelpers.h"
#include "screens/route/RouteSearchInput.h"
#include "screens/search/PlaceSearchInput.h"
#include "screens/settings/SettingsLinks.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/route/RouteManager.h"
#include "standin/StandinProcess.h"
#include "toolkit/MessageBoxWindow.h"
#include "ui_harness.h"

namespace {

constexpr UINT kCmdSettings = 32815, kCmdFavourite = 32827, kCmdPlaceSearch = 32783, kCmdNearbySearch = 32822;
constexpr UINT kCmdCarRoute = 32784, kCmdLayerNone = 32805, kCmdLayerTraffic = 32806,
               kCmdLayerPanorama = 32807;
// The middles of the settings rows in the window's content (the rows of 69 pixels under its 47-pixel title).
constexpr int kGpsRow = 165, kLeftRow = 510, kRightRow = 578, kHideToolbarRow = 716, kResetRow = 785;
constexpr int kSettingsScroll = 200;
// Two points of the stand-in's map a car route joins.
const CoordPoint kStation(501043, 1120809, kCoordSystemCong);
const CoordPoint kCityHall(501217, 1121571, kCoordSystemCong);

RECT windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The text and state of a soft key of the window's bar.
std::wstring softKeyText(HWND window, int command, bool* enabled) {
    wchar_t text[64] = L"";
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT | TBIF_STATE;
    info.pszText = text;
    info.cchText = 64;
    SendMessageW(SHFindMenuBar(window), TB_GETBUTTONINFOW, command, (LPARAM)&info);
    *enabled = (info.fsState & TBSTATE_ENABLED) != 0;
    return text;
}

class WholeProgram : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        ASSERT_TRUE(standin.start());
        standin.useForAllHosts();
        platform::setGpsSource("script");
        app = std::make_unique<App>();
        ASSERT_TRUE(app->initInstance(GetModuleHandleW(nullptr))); // the program's start-up, links and all
        spy = std::make_unique<testui::MessageSpy>();
        helper = spy->create(WS_POPUP, 0, 0, 1, 1);
        script = std::make_unique<msgboxtest::Script>(*spy, helper);
        msgboxtest::moveTheClockWhileLoopsWait();
    }
    void TearDown() override {
        platform::setWaitHook(nullptr);
        if (app) {
            app->exitInstance();
        }
        app.reset();
        script.reset();
        spy.reset();
        GpsManager::destroy();
        platform::setGpsSource("");
        TrafficRefreshService::instance()->setEnabled(false);
        StrevioMode::instance()->resetForTest();
        RouteManager::instance()->clearRoute();
        setMapMode(kMapModeNone); // as a new run starts
        InfoPanelMessage::clearShownForTest();
        Settings::destroyInstance();
        LayerRegistry::instance()->stop();
        testui::pump();
        destroyGlobalAutoreleasePool();
        testui::UiTest::TearDown();
    }
    void startFrame() {
        ASSERT_TRUE(app->createMainFrame());
        frame = app->mainFrame();
        testui::pump();
    }
    // A tap on a settings row, the content scrolled up by `scroll`.
    static void tapSettingsRow(int row, int scroll = 0) {
        testui::tap(240, windowRect(GetForegroundWindow()).top + row - scroll);
    }
    static void scrollSettings() { testui::drag(240, 600, 240, 600 - kSettingsScroll, 400); }
    // A step that notes the open box's text (its start) and ends the box with the command.
    std::function<void()> answer(int command) {
        return [this, command] {
            MessageBoxWindow* box = openMessageBox();
            boxes.push_back(box ? box->m_text : L"");
            postMessageBoxCommand(command);
        };
    }
    bool legendShown() {
        InfoPanelMessage* shown = InfoPanelMessage::shownMessage(kInfoPanelBottom);
        return shown && shown->content() == TrafficRefreshService::instance()->legend();
    }
    // Frames until the condition holds, each taking as much real time as it moves the virtual clock, so
    // that a request the stand-in answers slowly on a loaded machine is not timed out by the clock alone.
    template <class Condition> bool frameUntil(Condition condition) {
        return testsupport::waitUntil(condition, [] {
            const auto began = std::chrono::steady_clock::now();
            testui::advance(22);
            std::this_thread::sleep_until(began + std::chrono::milliseconds(22));
        });
    }
    bool routeDrawn() {
        RouteRequest* request = RouteManager::instance()->currentRouteRequest();
        RouteOverlayGroup* group = RouteServiceHolder::instance()->overlayGroup();
        return request && request->hasResult() && group && group->isVisible();
    }
    bool checked(UINT button) { return frame->toolbar().button(button).isChecked() != 0; }

    AutoreleasePoolScope pool;
    kivo::standin::harness::StandinProcess standin;
    std::unique_ptr<App> app;
    MainFrame* frame = nullptr;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND helper = nullptr;
    std::unique_ptr<msgboxtest::Script> script;
    std::vector<std::wstring> boxes;
};

TEST_F(WholeProgram, EveryLinkOfItsOwnIsFilledAtStartAndAnEmptyOneIsNamed) {
    EXPECT_EQ(emptyProgramLinks(), std::vector<std::string>{});
    settingsLinks().setMenuShown = nullptr;
    routeInputLinks().positionSource = nullptr;
    EXPECT_EQ(emptyProgramLinks(),
              (std::vector<std::string>{"routeInput.positionSource", "settings.setMenuShown"}));
    installProgramLinks();
    EXPECT_EQ(emptyProgramLinks(), std::vector<std::string>{});
}

TEST_F(WholeProgram, DoneAppliesTheZoomSideTheToolbarAndGpsOffAtOnce) {
    startFrame();
    Settings::instance()->setGpsEnabled(1);
    ASSERT_EQ(GpsManager::instance()->start(frame->m_hWnd), 0);
    ASSERT_EQ(platform::openGpsDeviceCount(), 1);
    MapViewWindow& view = frame->mapView();
    const RECT frameRect = windowRect(frame->m_hWnd), withToolbar = windowRect(view.m_hWnd);
    auto zoomButtonsLeft = [&] {
        ZoomControl* zoom = view.zoomControl();
        const float x = zoom->zoomInButton(kZoomSideRight)->getScreenPosition().x;
        return x < 240 && zoom->zoomOutButton(kZoomSideRight)->getScreenPosition().x < 240;
    };
    ASSERT_FALSE(zoomButtonsLeft());

    // GPS off, the zoom buttons to the left, the bottom buttons hidden, then "완료" by its soft key.
    script->then(10, [] {
        tapSettingsRow(kGpsRow);
        tapSettingsRow(kLeftRow);
        scrollSettings();
        tapSettingsRow(kHideToolbarRow, kSettingsScroll);
        testui::key(VK_TSOFT2);
    });
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdSettings, 0);
    testui::pump();
    EXPECT_EQ(platform::openGpsDeviceCount(), 0);
    EXPECT_EQ(GpsManager::instance()->reader(), nullptr); // its thread ended with it
    EXPECT_FALSE(Settings::instance()->isGpsEnabled());
    EXPECT_TRUE(zoomButtonsLeft());
    EXPECT_FALSE(IsWindowVisible(frame->toolbar().m_hWnd));
    EXPECT_EQ(windowRect(view.m_hWnd).bottom, frameRect.bottom); // the map takes the toolbar's room
    bool enabled = false;
    EXPECT_EQ(softKeyText(frame->m_hWnd, 40003, &enabled), L"장소검색"); // the hidden search button's key
    EXPECT_TRUE(enabled);

    // And back: right, the toolbar shown again over the map's old bottom.
    script->then(10, [] {
        tapSettingsRow(kRightRow);
        scrollSettings();
        tapSettingsRow(kHideToolbarRow, kSettingsScroll);
        testui::key(VK_TSOFT2);
    });
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdSettings, 0);
    testui::pump();
    EXPECT_FALSE(zoomButtonsLeft());
    EXPECT_TRUE(IsWindowVisible(frame->toolbar().m_hWnd));
    EXPECT_EQ(windowRect(view.m_hWnd).bottom, withToolbar.bottom);
    EXPECT_EQ(windowRect(view.m_hWnd).top, withToolbar.top);
    EXPECT_EQ(softKeyText(frame->m_hWnd, 40003, &enabled), L"");
    EXPECT_FALSE(enabled);
}

TEST_F(WholeProgram, TheBottomPanelUnderTheToolbarIsDrawnOnlyForACapture) {
    startFrame();
    MapViewWindow& view = frame->mapView();
    ASSERT_TRUE(view.isEngineInitialized());
    createInfoPanelMessage(BasicString::create(L"아래"), kInfoPanelBottom)->show();
    int frames = 0;
    ASSERT_TRUE(frameUntil([&] { return ++frames > 100; })); // past the panel's fade
    // GL rows count from the bottom: row 20 lies under the toolbar, in the bottom panel's strip; row 600
    // in the top panel's, on screen. Column 5 is the panels' plain background.
    auto pixel = [&](int y) {
        view.makeGlCurrent(1);
        uint8_t rgba[4] = {};
        glReadPixels(5, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return std::vector<int>{rgba[0], rgba[1], rgba[2]};
    };
    const std::vector<int> hidden = pixel(20), top = pixel(600);
    view.drawForReading();
    const std::vector<int> captured = pixel(20);
    EXPECT_EQ(pixel(600), top);
    // The panel's translucent white lightens the map under it.
    EXPECT_GT(captured[0] + captured[1] + captured[2], hidden[0] + hidden[1] + hidden[2] + 10)
        << hidden[0] << "," << hidden[1] << "," << hidden[2] << " / " << captured[0] << "," << captured[1]
        << "," << captured[2];
}

TEST_F(WholeProgram, EachLayerCommandSwitchesItsServicesAndNoLayerStopsThem) {
    startFrame();
    TrafficRefreshService* traffic = TrafficRefreshService::instance();
    StrevioMode* panorama = StrevioMode::instance();
    LayerRegistry* layers = LayerRegistry::instance();
    const struct {
        UINT command;
        bool traffic;
        bool panorama;
    } steps[] = {{kCmdLayerTraffic, true, false},
                 {kCmdLayerPanorama, false, true},
                 {kCmdLayerTraffic, true, false},
                 {kCmdLayerNone, false, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        SendMessageW(frame->m_hWnd, WM_COMMAND, step.command, 0);
        testui::pump();
        EXPECT_EQ(traffic->isEnabled(), step.traffic);
        EXPECT_EQ(legendShown(), step.traffic);
        EXPECT_EQ(layers->contains(kMapTypeTraffic), step.traffic);
        EXPECT_EQ(panorama->isWanted(), step.panorama);
        EXPECT_EQ(panorama->isApplied(), step.panorama); // the area was asked and answered
        EXPECT_EQ(layers->contains(kMapTypePanorama), step.panorama);
        EXPECT_TRUE(layers->contains(kMapTypeBase));
    }
    // Traffic again: its tiles are asked anew every 300 s until "선택하지 않음".
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdLayerTraffic, 0);
    Timer* refresh = traffic->refreshTimer();
    ASSERT_NE(refresh, nullptr);
    refresh->retain();
    EXPECT_DOUBLE_EQ(refresh->interval(), 300.0);
    testui::advance(100);
    EXPECT_EQ(refresh->firedCount(), 0);
    platform::advanceVirtualClock(300000);
    testui::advance(100);
    EXPECT_EQ(refresh->firedCount(), 1);
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdLayerNone, 0);
    testui::pump();
    EXPECT_FALSE(legendShown());
    EXPECT_TRUE(refresh->isFinished());
    platform::advanceVirtualClock(300000);
    testui::advance(100);
    EXPECT_EQ(refresh->firedCount(), 1);
    refresh->release();
}

TEST_F(WholeProgram, TheLayerRestoredAtStartComesWithItsService) {
    Settings* s = Settings::instance();
    s->setLayerNone(0);
    s->setTrafficLayer(1);
    startFrame();
    EXPECT_TRUE(TrafficRefreshService::instance()->isEnabled());
    EXPECT_TRUE(legendShown());
    EXPECT_TRUE(TrafficRefreshService::instance()->refreshTimer()->isStarted());
}

TEST_F(WholeProgram, TheResetLeavesTrafficOffAndThePanoramaLayerOn) {
    startFrame();
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdLayerTraffic, 0);
    ASSERT_TRUE(legendShown());
    // The reset row, its question and its notice, then "취소": the reset's changes stay all the same.
    script->then(10, [] { scrollSettings(); }).then(1000, [] {
        HWND settings = GetForegroundWindow();
        const LPARAM at = MAKELPARAM(240, kResetRow - kSettingsScroll);
        PostMessageW(settings, WM_LBUTTONDOWN, MK_LBUTTON, at); // played by the window's own loop
        PostMessageW(settings, WM_LBUTTONUP, 0, at);
    });
    script->then(100, answer(kMessageBoxFirstCommand)).then(100, answer(kMessageBoxFirstCommand));
    script->then(100, [] { testui::key(VK_TSOFT1); });
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdSettings, 0);
    testui::pump();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind(L"Kivo 지도를 초기화 합니다.", 0), 0u);
    EXPECT_EQ(boxes[1], L"Kivo 지도를\n 초기화 하였습니다.");
    TrafficRefreshService* traffic = TrafficRefreshService::instance();
    EXPECT_FALSE(traffic->isEnabled());
    EXPECT_FALSE(legendShown());
    EXPECT_TRUE(traffic->refreshTimer()->isFinished());
    EXPECT_FALSE(LayerRegistry::instance()->contains(kMapTypeTraffic));
    EXPECT_TRUE(StrevioMode::instance()->isWanted());
    EXPECT_TRUE(StrevioMode::instance()->isApplied());
    EXPECT_TRUE(LayerRegistry::instance()->contains(kMapTypePanorama));
    EXPECT_TRUE(Settings::instance()->isPanoramaLayer());
    EXPECT_FALSE(Settings::instance()->isTrafficLayer());
}

TEST_F(WholeProgram, SoftKeysUnderABoxBelongToTheBox) {
    startFrame();
    bool boxStayed = false, menuOpened = true;
    script->then(10, [] { testui::key(VK_TSOFT2); }).then(10, [&] {
        boxStayed = isMessageBoxOpen();
        menuOpened = IsWindow(frame->toolbar().mainMenuWindow());
        postMessageBoxCommand(kMessageBoxLastCommand);
    });
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdFavourite, 0); // "즐겨찾기에 추가 하시겠습니까?"
    testui::pump();
    EXPECT_TRUE(boxStayed);
    EXPECT_FALSE(menuOpened); // the frame's right soft key ("메뉴") did not act behind the box
    EXPECT_FALSE(IsWindow(frame->toolbar().mainMenuWindow()));
}

TEST_F(WholeProgram, TheFavouriteNameTakesItsInputPanelAlong) {
    startFrame();
    script->then(10, answer(kMessageBoxFirstCommand)).then(50, [] {
        testui::typeText(L"집");
        testui::key(VK_TSOFT2); // "확인"
    });
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdFavourite, 0);
    testui::pump();
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"지도에서 선택한 위치를 즐겨찾기 목록에 추가 하시겠습니까?"});
    SIPINFO sip{};
    sip.cbSize = sizeof sip;
    ASSERT_TRUE(SipGetInfo(&sip));
    EXPECT_FALSE(sip.fdwFlags & SIPF_ON);
    // The route input opened next is laid out over the whole work area.
    SendMessageW(frame->m_hWnd, WM_COMMAND, kCmdCarRoute, 0);
    testui::pump();
    ASSERT_NE(RouteSearchInput::current(), nullptr);
    EXPECT_EQ(windowRect(RouteSearchInput::current()->m_hWnd).bottom, platform::workArea().bottom);
}

TEST_F(WholeProgram, APlaceSearchFromARouteModeLeavesTheRouteThroughTheToolbar) {
    startFrame();
    setRoutePoint(kPointKindStart, BasicString::create(L"서울역"), kStation);
    setRoutePoint(kPointKindEnd, BasicString::create(L"시청"), kCityHall);
    RECT toolbar = windowRect(frame->toolbar().m_hWnd);
    for (UINT command : {kCmdPlaceSearch, kCmdNearbySearch}) {
        SCOPED_TRACE(command);
        testui::tap(241, toolbar.top + 36); // "길찾기": both points are set, the route is searched at once
        ASSERT_TRUE(frameUntil([&] { return routeDrawn(); }));
        EXPECT_TRUE(checked(MainToolbar::kCarRouteButton));
        SendMessageW(frame->m_hWnd, WM_COMMAND, command, 0);
        testui::pump();
        EXPECT_EQ(getMapMode(), kMapModeSearch);
        EXPECT_FALSE(RouteServiceHolder::instance()->overlayGroup()->isVisible()); // the route line went
        EXPECT_TRUE(checked(MainToolbar::kPlaceSearchButton));
        EXPECT_FALSE(checked(MainToolbar::kCarRouteButton));
        ASSERT_NE(PlaceSearchInput::current(), nullptr);
        DestroyWindow(PlaceSearchInput::current()->m_hWnd);
        testui::pump();
    }
}

TEST_F(WholeProgram, WithoutTheToolbarTheLeftSoftKeySearchesFromARouteModeAsItsButtonWould) {
    Settings::instance()->setMenuShown(0);
    startFrame();
    frame->toolbar().setMode(kMapModeTransitRoute); // a route mode without a route
    SendMessageW(frame->m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    bool enabled = false;
    ASSERT_EQ(softKeyText(frame->m_hWnd, 40003, &enabled), L"장소검색");
    testui::key(VK_TSOFT1);
    EXPECT_EQ(getMapMode(), kMapModeSearch);
    EXPECT_TRUE(checked(MainToolbar::kPlaceSearchButton));
    EXPECT_FALSE(checked(MainToolbar::kTransitRouteButton));
    EXPECT_NE(PlaceSearchInput::current(), nullptr);
}

} // namespace
