// The composition root and the host rule: plugging the program's parts leaves no seam slot of the engine
// empty (and the check names one that is), and each host is its built-in value, then its setting, then the
// stand-in's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/engine/EngineGlobals.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "host/EngineHost.h"
#include "host/HostSettings.h"
#include "host/SeamCheck.h"
#include "map/tile/TileInfo.h"
#include "platform/registry.h"
#include "services/request/ServiceHosts.h"

namespace {

using hosts::Host;
using hosts::hostSetting;

// Stores a setting under the current user's key, creating the key if it is absent. ASSERT_EQ
// leaves only this helper when it fails, so the calling test carries on and its next comparison
// fails too.
void setSetting(Host host, const wchar_t* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kivo\\Kivo Maps", 0, nullptr, 0, 0, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size counts two bytes a character and includes the terminator: L"maps.test:81" has 12
    // characters, so (12 + 1) * 2 = 26 bytes are passed.
    RegSetValueExW(key, hosts::hostSettingName(host), 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((std::wcslen(value) + 1) * 2));
    RegCloseKey(key);
}

// Opens the key instead of creating it, so clearing a host that was never set leaves no empty key
// behind and is not an error.
void clearSetting(Host host) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kivo\\Kivo Maps", 0, 0, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, hosts::hostSettingName(host));
        RegCloseKey(key);
    }
}

// Keeps $KIVO_STANDIN out of the way while a test runs, since it outranks both other sources and
// would hide them. Only the variable is cleared beforehand: stored settings are removed
// afterwards, for every host, so a test that stops halfway leaves none to the next one.
class HostRule : public ::testing::Test {
protected:
    void SetUp() override {
        const char* standin = std::getenv("KIVO_STANDIN");
        saved = standin ? standin : "";
        unsetenv("KIVO_STANDIN");
    }
    void TearDown() override {
        for (int h = 0; h < static_cast<int>(Host::Count); ++h) {
            clearSetting(static_cast<Host>(h));
        }
        setenv("KIVO_STANDIN", saved.c_str(), 1);
    }
    std::string saved;
};

TEST_F(HostRule, EachHostIsItsBuiltInValueThenItsSettingThenTheStandins) {
    const struct {
        Host host;
        const wchar_t* setting;
        const wchar_t* standin; // with $KIVO_STANDIN=127.0.0.1:8641
    } cases[] = {
        {Host::Service, L"maps.test:81", L"127.0.0.1:8641"},
        {Host::TilesCoverage, L"tiles.test/cov", L"127.0.0.1:8641/tiles/coverage"},
        {Host::PanoramaImages, L"http://img.test", L"http://127.0.0.1:8641/pano"},
        {Host::PanoramaMirrorSuffix, L".img.test", L""},
        {Host::Update, L"update.test/u", L"127.0.0.1:8641/update"},
        {Host::PortalSearch, L"search.test", L"127.0.0.1:8641/portal"},
        {Host::CctvStreams, L"mms://cctv.test", L"http://127.0.0.1:8641/cctv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hosts::hostSettingName(c.host));
        EXPECT_EQ(hostSetting(c.host), hosts::builtInHost(c.host));
        setSetting(c.host, c.setting);
        EXPECT_EQ(hostSetting(c.host), c.setting);
        setenv("KIVO_STANDIN", "127.0.0.1:8641", 1);
        EXPECT_EQ(hostSetting(c.host), c.standin);
        unsetenv("KIVO_STANDIN");
    }
    // The CCTV streams keep the handset's scheme unless told otherwise.
    EXPECT_EQ(std::wstring(hosts::builtInHost(Host::CctvStreams)).rfind(L"mms://", 0), 0u);
}

TEST_F(HostRule, PluggingPointsTheEnginesHostsAndFillsEverySlot) {
    setenv("KIVO_STANDIN", "127.0.0.1:8641", 1);
    enginehost::plugEngineParts();
    EXPECT_EQ(enginehost::emptySeamSlots(enginehost::SlotOwner::Engine), std::vector<std::string>{});
    EXPECT_STREQ(serviceHost(), L"127.0.0.1:8641");
    EXPECT_EQ(TileHosts::host(kMapTypeTraffic, 0), L"127.0.0.1:8641/tiles/traffic");
    EXPECT_EQ(panoramaThumbnailUrl(L"/p/P1"), L"http://127.0.0.1:8641/pano/p/P1.jpg");
    EXPECT_EQ(panoramaTileUrl(L"/p/P1/P1", 1), L"http://127.0.0.1:8641/pano1/p/P1/P1_02.jpg");
    // A slot the root left empty is named; the application's are not the root's to fill.
    seam::drawLoopParts.busy.clear();
    // The slots are global, so the emptied one would outlast this test; plugging a second time
    // fills it again, which also shows that plugging can be repeated.
    EXPECT_EQ(enginehost::emptySeamSlots(enginehost::SlotOwner::Engine),
              std::vector<std::string>{"drawLoop.busy"});
    // Still not empty after plugging, which is why the check takes an owner: asking for the
    // engine's slots alone must not report these.
    EXPECT_FALSE(enginehost::emptySeamSlots(enginehost::SlotOwner::Application).empty());
    enginehost::plugEngineParts();
    EXPECT_TRUE(enginehost::emptySeamSlots(enginehost::SlotOwner::Engine).empty());
}

} // namespace
