// The GPS manager against the platform's GPS driver: one fix per activation, fixes off the positive
// quadrant ignored, the time-out and its retry, a cancelled search, a missing device, the configured
// sources, and the assisted-GPS switch.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "core/Gps.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "real_time.h"
#include "ui_harness.h"

namespace {

class Gps : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::setGpsSource("script");
        spy = std::make_unique<testui::MessageSpy>(); // made in the fresh window system
        window = spy->create(WS_POPUP, 0, 0, 10, 10);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        GpsManager::destroy();
        platform::setGpsSource("");
        spy.reset();
        testui::UiTest::TearDown();
    }
    int reports(WPARAM which) {
        testui::pump();
        int n = 0;
        for (const auto& e : spy->entries()) {
            n += e.hwnd == window && e.message == WM_USER && e.wParam == which ? 1 : 0;
        }
        return n;
    }
    // Waits (real time, the reader is a thread) until the window has count reports of the kind.
    bool awaitReports(WPARAM which, int count) {
        return testsupport::waitUntil([&] { return reports(which) >= count; });
    }
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }
    std::unique_ptr<testui::MessageSpy> spy;
    HWND window = nullptr;
};

TEST_F(Gps, OneFixPerActivationAndOnlyInThePositiveQuadrant) {
    GpsManager* gps = GpsManager::instance();
    ASSERT_EQ(gps->start(window), S_OK);
    EXPECT_EQ(gps->waitResult(), -1);
    platform::gpsPushFix(0.0, 127.0);
    platform::gpsPushFix(37.5, -1.0);
    platform::gpsPushFix(-37.5, 127.0);
    settle();
    EXPECT_EQ(reports(kGpsFixMessage), 0);
    double lat = 0, lon = 0;
    EXPECT_FALSE(gps->getFix(&lat, &lon));
    platform::gpsPushFix(37.5665, 126.978);
    ASSERT_TRUE(awaitReports(kGpsFixMessage, 1));
    platform::gpsPushFix(35.1, 129.0); // the activation has its fix: not reported
    settle();
    EXPECT_EQ(reports(kGpsFixMessage), 1);
    ASSERT_TRUE(gps->getFix(&lat, &lon));
    EXPECT_DOUBLE_EQ(lat, 37.5665);
    EXPECT_DOUBLE_EQ(lon, 126.978);
    // The next search reuses the open device and reports its own fix.
    ASSERT_EQ(gps->start(window), S_OK);
    EXPECT_EQ(platform::openGpsDeviceCount(), 1);
    platform::gpsPushFix(35.1, 129.0);
    ASSERT_TRUE(awaitReports(kGpsFixMessage, 2));
    ASSERT_TRUE(gps->getFix(&lat, &lon));
    EXPECT_DOUBLE_EQ(lat, 35.1);
}

TEST_F(Gps, NoFixWithinTheLimitTimesOutAndARetryStartsTheLimitAfresh) {
    GpsManager* gps = GpsManager::instance();
    ASSERT_EQ(gps->start(window), S_OK);
    testui::advance(kGpsFixLimitMs - 1000);
    platform::gpsPushDeviceChange(); // a wake-up inside the limit: nothing
    settle();
    EXPECT_EQ(reports(kGpsTimeoutMessage), 0);
    testui::advance(1001);
    platform::gpsPushDeviceChange();
    ASSERT_TRUE(awaitReports(kGpsTimeoutMessage, 1));
    EXPECT_FALSE(gps->reader()->isActive());
    // Retry: the same device, a fresh limit, and the fix is reported.
    ASSERT_EQ(gps->start(window), S_OK);
    EXPECT_EQ(platform::openGpsDeviceCount(), 1);
    testui::advance(kGpsFixLimitMs - 1000);
    platform::gpsPushFix(37.5, 127.0);
    ASSERT_TRUE(awaitReports(kGpsFixMessage, 1));
    EXPECT_EQ(reports(kGpsTimeoutMessage), 1);
}

TEST_F(Gps, ACancelledSearchReportsNoLateFix) {
    GpsManager* gps = GpsManager::instance();
    ASSERT_EQ(gps->start(window), S_OK);
    gps->stopReading();
    platform::gpsPushFix(37.5, 127.0);
    settle();
    EXPECT_EQ(reports(kGpsFixMessage), 0);
    double lat, lon;
    EXPECT_FALSE(gps->getFix(&lat, &lon));
}

TEST_F(Gps, AMissingDeviceFailsTheStartAndLeavesNothingRunning) {
    platform::setGpsSource("none");
    GpsManager* gps = GpsManager::instance();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_LT(gps->start(window), 0);
        EXPECT_FALSE(gps->reader()->isOpen());
        EXPECT_FALSE(gps->reader()->isActive());
    }
    EXPECT_EQ(platform::openGpsDeviceCount(), 0);
    EXPECT_EQ(gps->reader()->close(), E_INVALIDARG);
    platform::setGpsSource("nmea:/no/such/file.nmea");
    EXPECT_LT(gps->start(window), 0);
}

TEST_F(Gps, TheConfiguredSourcesDeliverTheirFixes) {
    platform::setGpsSource("fixed:37.25,127.5");
    GpsManager* gps = GpsManager::instance();
    ASSERT_EQ(gps->start(window), S_OK);
    ASSERT_TRUE(awaitReports(kGpsFixMessage, 1));
    double lat = 0, lon = 0;
    ASSERT_TRUE(gps->getFix(&lat, &lon));
    EXPECT_DOUBLE_EQ(lat, 37.25);
    GpsManager::destroy();

    // An NMEA recording: sentences without a fix or with a bad checksum are passed over.
    std::string path = platform::nativePath(L"\\track.nmea");
    std::ofstream(path) << "$GPGGA,120000.00,3733.990,N,12658.680,E,0,00,,,M,,M,,*72\n"
                           "$GPRMC,120001.00,A,3733.990,N,12658.680,E,0.0,0.0,010125,,,A*00\n"
                           "$GPRMC,120002.00,A,3733.990,N,12658.680,E,0.0,0.0,010125,,,A*5A\n";
    platform::setGpsSource("nmea:" + path);
    gps = GpsManager::instance();
    ASSERT_EQ(gps->start(window), S_OK);
    ASSERT_TRUE(awaitReports(kGpsFixMessage, 2)); // the window's second report, the first search's before
    ASSERT_TRUE(gps->getFix(&lat, &lon));
    EXPECT_NEAR(lat, 37.0 + 33.99 / 60.0, 1e-9);
    EXPECT_NEAR(lon, 126.0 + 58.68 / 60.0, 1e-9);
}

TEST_F(Gps, AssistedGpsIsSwitchedOnOnlyWhereTheKeyExistsAndItIsOff) {
    const wchar_t* path = L"Software\\Belmora\\RIL\\GPS\\XTRA";
    auto read = [&](DWORD* value) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS) {
            return false;
        }
        DWORD size = sizeof(*value);
        LSTATUS s = RegQueryValueExW(key, L"enable", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        return s == ERROR_SUCCESS;
    };
    DWORD value = 7;
    enableAssistedGps();
    EXPECT_FALSE(read(&value)); // no key on this handset: nothing is made
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    enableAssistedGps(); // missing value
    ASSERT_TRUE(read(&value));
    EXPECT_EQ(value, 1u);
}

} // namespace
