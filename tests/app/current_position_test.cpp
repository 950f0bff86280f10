// The current-position flow in the real main frame: the GPS question and its refusal, a fix centring the map
// with the stand-in's address in the info panel, a missing device, and a time-out that offers the retry.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/CurrentPosition.h"
#include "core/Gps.h"
#include "core/MainFrame.h"
#include "core/MainToolbar.h"
#include "core/MapViewWindow.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/geo/CoordPoint.h"
#include "host/EngineHost.h"
#include "host/HostSettings.h"
#include "map/camera/MapCamera.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntry.h"
#include "map/layer/LayerRegistry.h"
#include "map/overlay/MapCoreViewHolder.h"
#include "msgbox_support.h"
#include "platform/device.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/messaging.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "screens/common/PageHelpers.h"
#include "screens/route/RouteSearchInput.h"
#include "standin/StandinProcess.h"
#include "toolkit/MessageBoxWindow.h"
#include "ui_harness.h"

namespace {

// A point of the stand-in's fixture that has an address (Seoul Station's square).
const CoordPoint kStation(501043, 1120809, kCoordSystemCong);

class CurrentPosition : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::startShell();
        ASSERT_TRUE(standin.start());
        standin.useForAllHosts();
        enginehost::applyHostSettings(); // the engine was plugged in by an earlier test's frame
        platform::setGpsSource("script");
        frame = std::make_unique<MainFrame>();
        RECT r{0, 52, 480, 748};
        ASSERT_NE(frame->Create(nullptr, r, L"Kivo 지도", WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
                  nullptr);
        host_.mainFrame = frame->m_hWnd;
        setToolkitHost(&host_);
        spy = std::make_unique<testui::MessageSpy>();
        helper = spy->create(WS_POPUP, 0, 0, 1, 1);
        script = std::make_unique<msgboxtest::Script>(*spy, helper);
        testui::pump();
        msgboxtest::moveTheClockWhileLoopsWait();
    }
    void TearDown() override {
        platform::setWaitHook(nullptr);
        setToolkitHost(nullptr);
        frame.reset();
        script.reset();
        spy.reset();
        GpsManager::destroy();
        platform::setGpsSource("");
        Settings::destroyInstance();
        LayerRegistry::instance()->stop();
        testui::pump();
        destroyGlobalAutoreleasePool();
        testui::UiTest::TearDown();
    }
    // Records the open box's text, then ends it with the command.
    std::function<void()> answer(int command) {
        return [this, command] {
            MessageBoxWindow* box = openMessageBox();
            texts.push_back(box ? box->m_text : L"(no box)");
            postMessageBoxCommand(command);
        };
    }
    // Waits (step by step) for a box whose text starts with the prefix, then answers it like `answer`.
    void answerWhenShown(std::wstring prefix, int command) {
        script->then(10, [this, prefix, command] {
            MessageBoxWindow* box = openMessageBox();
            if (!box || box->m_text.rfind(prefix, 0) != 0) {
                answerWhenShown(prefix, command);
                return;
            }
            answer(command)();
        });
    }
    // While the waiting box is open, feeds it the fix again and again: the virtual clock races on in the
    // box's loop, so a fix the reader thread is slow to take may already be too old for it.
    void feedFixWhileWaiting(double latitude, double longitude) {
        script->then(10, [this, latitude, longitude] {
            MessageBoxWindow* box = openMessageBox();
            if (!box) {
                return;
            }
            if (texts.empty() || texts.back() != box->m_text) {
                texts.push_back(box->m_text);
            }
            platform::gpsPushFix(latitude, longitude);
            feedFixWhileWaiting(latitude, longitude);
        });
    }
    static std::wstring shownTopText() {
        InfoPanelMessage* message = InfoPanelMessage::shownMessage(kInfoPanelTop);
        return message && message->text() ? message->text()->c_str() : L"";
    }

    kivo::standin::harness::StandinProcess standin;
    msgboxtest::FrameHost host_;
    msgboxtest::BoxResources resources;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND helper = nullptr;
    std::unique_ptr<msgboxtest::Script> script;
    std::vector<std::wstring> texts;
};

TEST_F(CurrentPosition, RefusingTheGpsQuestionStartsNothing) {
    script->then(10, answer(kMessageBoxLastCommand));
    EXPECT_FALSE(startCurrentPositionSearch(frame->m_hWnd));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], L"GPS를 구동하여\n 현재 위치를 검색합니다.");
    EXPECT_EQ(platform::openGpsDeviceCount(), 0);
    EXPECT_FALSE(Settings::instance()->isGpsEnabled());
}

TEST_F(CurrentPosition, AFixCentresTheMapWithItsAddressAndTheMarker) {
    CoordPoint wgs = kStation.toWgs84(); // latitude in x, as a receiver reports it first
    ASSERT_NEAR(wgs.x, 37.54, 0.05);
    script->then(10, answer(kMessageBoxFirstCommand)).then(10, [] {
        platform::gpsPushFix(0.0, 127.0); // ignored: the reader keeps waiting
    });
    feedFixWhileWaiting(wgs.x, wgs.y);
    EXPECT_TRUE(startCurrentPositionSearch(frame->m_hWnd));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], L"현재위치를 찾고 있습니다.");
    EXPECT_TRUE(Settings::instance()->isGpsEnabled());
    EXPECT_EQ(shownTopText().rfind(L"현위치 : 서울특별시 중구", 0), 0u) << platform::toUtf8(shownTopText());
    CoordPoint target = MapCamera::instance()->target()->getCenter().toCong();
    EXPECT_NEAR(target.x, kStation.x, 3.0);
    EXPECT_NEAR(target.y, kStation.y, 3.0);
    MapViewEntry* marker = MapCoreViewHolder::instance()->locationMarker();
    ASSERT_NE(marker, nullptr);
    testui::advance(1000); // the marker fades in
    EXPECT_TRUE(marker->isVisible());

    // GPS is on now: the next search asks nothing before the waiting box.
    texts.clear();
    feedFixWhileWaiting(wgs.x, wgs.y);
    EXPECT_TRUE(startCurrentPositionSearch(frame->m_hWnd));
    EXPECT_EQ(texts, std::vector<std::wstring>{L"현재위치를 찾고 있습니다."});
}

TEST_F(CurrentPosition, AMissingDeviceSaysSoAndLeavesTheGpsFlagAlone) {
    platform::setGpsSource("none");
    Settings::instance()->setGpsEnabled(0);
    script->then(10, answer(kMessageBoxFirstCommand)).then(10, answer(kMessageBoxFirstCommand));
    EXPECT_FALSE(startCurrentPositionSearch(frame->m_hWnd));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], L"현재 위치를 찾을 수 없습니다.\nGPS설정 상태를 확인하신 후 다시 시도해 주세요.");
    EXPECT_FALSE(Settings::instance()->isGpsEnabled());
}

TEST_F(CurrentPosition, ATimeOutEndsTheWaitAndOffersTheRetry) {
    Settings::instance()->setGpsEnabled(1);
    script->then(10, [] {
        platform::advanceVirtualClock(kGpsFixLimitMs + 1000);
        platform::gpsPushDeviceChange(); // wakes the reader, which finds its limit passed
    });
    EXPECT_FALSE(startCurrentPositionSearch(frame->m_hWnd));
    EXPECT_EQ(GpsManager::instance()->waitResult(), 2);
    // The retry question comes from the command the frame posted; refusing it asks nothing more.
    answerWhenShown(L"현재위치를 찾을 수 없습니다.\n 실내에 있거나", kMessageBoxLastCommand);
    testui::pump();
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_FALSE(isMessageBoxOpen());
}

} // namespace

namespace {

// The frame's commands on the map centre share the frame and the stand-in of the position flow.
using MapCentreCommands = CurrentPosition;

TEST_F(MapCentreCommands, TheCentreBecomesARoutePointNamedByItsAddress) {
    MapCamera* camera = MapCamera::instance();
    camera->target()->setCenter(kStation.toWcong());
    camera->displayed()->assign(*camera->target());
    std::vector<UINT> reached;
    MainFrame::setNotAvailableHook([&](UINT command) { reached.push_back(command); });
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32824, 0); // "도착지로 설정"
    MainFrame::setNotAvailableHook(nullptr);
    ASSERT_TRUE(isRoutePointSet(kPointKindEnd));
    EXPECT_EQ(std::wstring(routePointName(kPointKindEnd)->c_str()).rfind(L"서울특별시 중구", 0), 0u);
    CoordPoint at = routePointCoordinate(kPointKindEnd).toCong();
    EXPECT_NEAR(at.x, kStation.x, 3.0);
    EXPECT_NEAR(at.y, kStation.y, 3.0);
    EXPECT_FALSE(isRoutePointSet(kPointKindStart));
    // Outside the route modes the car route's input is asked for next.
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(getMapMode(), kMapModeCarRoute);
    if (RouteSearchInput* input = RouteSearchInput::current()) {
        ::DestroyWindow(input->m_hWnd);
        testui::pump();
    }
}

TEST_F(MapCentreCommands, NoPanoramaNearTheCentreSaysSo) {
    MapCamera* camera = MapCamera::instance();
    camera->target()->setCenter(CoordPoint(300000, 500000, kCoordSystemCong).toWcong());
    camera->displayed()->assign(*camera->target());
    script->then(10, answer(kMessageBoxFirstCommand));
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32826, 0); // "스트레비오 보기"
    EXPECT_EQ(texts, std::vector<std::wstring>{L"스트레비오 지역이 아닙니다."});
}

TEST_F(MapCentreCommands, TheMapPositionGoesByMailAsTheMapPortalsLinkToWhereTheMapIsGoing) {
    const std::string accounts = platform::nativePath(platform::mailAccountsFile());
    std::filesystem::create_directories(std::filesystem::path(accounts).parent_path());
    std::ofstream(accounts) << "집 <home@example.com>\n";
    std::filesystem::create_directories(platform::nativePath(L"\\My Documents\\My Pictures"));
    std::vector<std::wstring> started;
    platform::setLaunchHook([&](const std::wstring&, const std::wstring& parameters) {
        started.push_back(parameters);
        return true;
    });
    // The map is on its way to the station: the link names the target, not the point passed on the way.
    MapCamera* camera = MapCamera::instance();
    camera->displayed()->setCenter(CoordPoint(300000, 500000, kCoordSystemCong).toWcong());
    camera->target()->setCenter(kStation.toWcong());
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32913, 0); // "위치를 이메일로 전송"
    platform::setLaunchHook(nullptr);
    ASSERT_EQ(started.size(), 1u);
    const std::vector<std::wstring> args = platform::splitCommandLine(started[0]);
    ASSERT_EQ(args.size(), 10u);
    const std::wstring& body = args[7];
    // The portal is the stand-in's too, by the host rule.
    const std::wstring prefix = L"http://" + hosts::hostSetting(hosts::Host::Portal) + L"/map/look?p=";
    const size_t at = body.find(prefix);
    ASSERT_NE(at, std::wstring::npos) << platform::toUtf8(body);
    EXPECT_EQ(body.rfind(L"주소 : 서울특별시 중구", 0), 0u) << platform::toUtf8(body);
    double latitude = 0, longitude = 0;
    ASSERT_EQ(swscanf(body.c_str() + at + prefix.size(), L"%lf,%lf", &latitude, &longitude), 2);
    const CoordPoint wgs = kStation.toWgs84();
    EXPECT_NEAR(latitude, wgs.x, 1e-4);
    EXPECT_NEAR(longitude, wgs.y, 1e-4);
}

} // namespace
