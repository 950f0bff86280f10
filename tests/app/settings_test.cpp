// The settings store and the registry helpers: defaults, the edge cases of stored values, the save.
#include <cmath>
#include <filesystem>
#include <functional>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"

namespace {

// Checks how the settings are read from the registry, what they fall back to, and what a save
// writes back. The fixture's helpers put raw values under the application's key and read them out
// again, so load and save are tested from both ends. Most tests use a local Settings object, and
// the registry carries the data from one object to the next. The camera is shared by the whole
// program, so the save test puts it back. The last test leaves the registry out and calls the zoom
// check directly.
class SettingsStore : public testsupport::HandsetTest {
protected:
    void TearDown() override {
        Settings::destroyInstance();
        
    }
    static void setDword(const wchar_t* name, DWORD value) {
        // ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test runs
        // on.
        ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, name, value));
    }
    static void setText(const wchar_t* name, const std::wstring& value) {
        ASSERT_TRUE(regSetString(HKEY_CURRENT_USER, kAppRegistryKey, name, value.c_str()));
    }
    static DWORD dword(const wchar_t* name) {
        // The fallback 0xDEAD is a number no test expects, so a missing value cannot pass for a
        // stored one.
        return regGetDword(HKEY_CURRENT_USER, kAppRegistryKey, name, 0xDEAD);
    }
    static std::wstring text(const wchar_t* name) {
        wchar_t buf[260] = L"";
        regGetString(HKEY_CURRENT_USER, kAppRegistryKey, name, L"<none>", buf, 260);
        return buf;
    }
};

// Each case runs the full circle of store, load, check and save. The last two columns show that a
// save writes its own form of a setting rather than the number it read: view type 5 is saved as 1,
// layer set 100 as 0, and alignment 0 as 10.
TEST_F(SettingsStore, StoredValuesAreReadAsTheTableSays) {
    struct Case {
        const char* what;
        std::function<void()> store;
        std::function<void(const Settings&)> check;
        const wchar_t* savedName; // what the next save writes for it
        DWORD saved;
    } cases[] = {
        {"an empty key gives the defaults, a first run shows the panorama layer", [] {},
         [](const Settings& s) {
             EXPECT_FALSE(s.isGpsEnabled());
             EXPECT_TRUE(s.isUpdateCheckEnabled());
             EXPECT_FALSE(s.isZoomControlLeft());
             EXPECT_TRUE(s.isMenuShown());
             EXPECT_TRUE(s.isNormalMap() && !s.isAerialMap() && !s.isHybridMap());
             EXPECT_TRUE(s.isPanoramaLayer() && !s.isLayerNone() && !s.isTrafficLayer());
             EXPECT_FLOAT_EQ(s.m_zoom, 1.0f);
             EXPECT_FLOAT_EQ(s.m_viewX, 501217.375f);
             EXPECT_FLOAT_EQ(s.m_viewY, 1121571.875f);
             EXPECT_EQ(s.m_firstRun, 1);
         },
         L"settings.layerSet", 200},
        {"viewType 5 sets no map type", [] { setDword(L"settings.viewType", 5); },
         [](const Settings& s) { EXPECT_FALSE(s.isNormalMap() || s.isAerialMap() || s.isHybridMap()); },
         L"settings.viewType", 1},
        {"viewType 3 is hybrid", [] { setDword(L"settings.viewType", 3); },
         [](const Settings& s) { EXPECT_TRUE(s.isHybridMap() && !s.isNormalMap()); }, L"settings.viewType",
         3},
        {"layerSet 100 sets no layer", [] { setDword(L"settings.layerSet", 100); },
         [](const Settings& s) {
             EXPECT_FALSE(s.isLayerNone() || s.isPanoramaLayer() || s.isTrafficLayer());
         },
         L"settings.layerSet", 0},
        {"layerSet 300 is traffic", [] { setDword(L"settings.layerSet", 300); },
         [](const Settings& s) { EXPECT_TRUE(s.isTrafficLayer()); }, L"settings.layerSet", 300},
        {"alignment 0 puts the zoom control left", [] { setDword(L"settings.ui.zoomControl.alignment", 0); },
         [](const Settings& s) { EXPECT_TRUE(s.isZoomControlLeft()); }, L"settings.ui.zoomControl.alignment",
         10},
        {"a number of the wrong size is not read",
         [] {
             HKEY key;
             RegCreateKeyExW(HKEY_CURRENT_USER, kAppRegistryKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
             // Both bytes are zero, so reading them as a number would turn the update check off.
             // The setting staying on shows that the value was refused for its size and type.
             BYTE two[2] = {0, 0};
             RegSetValueExW(key, L"settings.update.enable", 0, REG_BINARY, two, 2);
             RegCloseKey(key);
         },
         [](const Settings& s) { EXPECT_TRUE(s.isUpdateCheckEnabled()); }, L"settings.update.enable", 1},
        {"a zoom that is no number keeps the current zoom", [] { setText(L"viewpoint.zoom", L"abc"); },
         [](const Settings& s) {
             EXPECT_FLOAT_EQ(s.m_zoom, 1.0f);
             EXPECT_FLOAT_EQ(s.m_viewX, 501217.375f);
         },
         L"app.isFirstRun", 0},
        {"zero, negative and endless zooms are refused", [] { setText(L"viewpoint.zoom", L"-0.5"); },
         [](const Settings& s) { EXPECT_FLOAT_EQ(s.m_zoom, 1.0f); }, L"app.isFirstRun", 0},
        {"a deep zoom written with six decimals comes back at its level",
         [] { setText(L"viewpoint.zoom", L"0.000488"); },
         [](const Settings& s) { EXPECT_EQ(s.m_zoom, 1.0f / 2048); }, L"app.isFirstRun", 0},
        {"a view point is read in the C locale",
         [] {
             // Leading blanks are skipped and the text after the number is ignored. Both numbers
             // fit a float exactly, so no rounding blurs the comparison.
             setText(L"viewpoint.wcong.x", L"  400000.5xyz");
             setText(L"viewpoint.wcong.y", L"1000000.25");
         },
         [](const Settings& s) {
             EXPECT_FLOAT_EQ(s.m_viewX, 400000.5f);
             EXPECT_FLOAT_EQ(s.m_viewY, 1000000.25f);
         },
         L"app.isFirstRun", 0},
        {"a text of 259 characters is read whole",
         [] { setText(L"path.imageSave", std::wstring(259, L'p')); },
         [](const Settings& s) { EXPECT_EQ(s.imageSavePath(), std::wstring(259, L'p')); }, L"app.isFirstRun",
         0},
        {"a text of 260 characters is refused for the default",
         [] { setText(L"path.imageSave", std::wstring(260, L'p')); },
         [](const Settings& s) { EXPECT_EQ(s.imageSavePath(), L"\\My Documents\\My Pictures\\Kivo Maps\\"); },
         L"app.isFirstRun", 0},
    };
    // The cases share one hive, so the key is deleted before each of them; otherwise a value
    // stored or saved by one case would be loaded by the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY root = nullptr;
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kivo", 0, 0, &root);
        // The root stays null when the parent key does not exist yet, and then there is nothing to
        // delete.
        if (root) {
            RegDeleteKeyW(root, L"Kivo Maps");
            RegCloseKey(root);
        }
        c.store();
        // A fresh object for each case, so that "keeps the current zoom" means the starting value
        // of 1.0 and not the zoom of an earlier case.
        Settings s;
        s.load();
        c.check(s);
        s.save();
        EXPECT_EQ(dword(c.savedName), c.saved);
    }
}

TEST_F(SettingsStore, AKeyThatCannotBeOpenedGivesTheDefaults) {
    // A directory stands where the hive file should be, so opening it as a file fails for reads
    // and writes alike.
    std::filesystem::create_directories(handsetRoot() + "/Windows/Registry/HKCU.hv"); // the hive cannot be opened
    EXPECT_EQ(regGetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"settings.update.enable", 1), 1u);
    wchar_t buf[8] = L"xxxxxxx";
    // The result is false, yet the buffer is filled with the default. Of its 8 characters one is
    // the terminator, so "default text" is cut to its first seven.
    EXPECT_FALSE(
        regGetString(HKEY_CURRENT_USER, kAppRegistryKey, L"path.imageSave", L"default text", buf, 8));
    EXPECT_STREQ(buf, L"default"); // cut to the buffer, never past it
    Settings s;
    s.load();
    EXPECT_TRUE(s.isUpdateCheckEnabled());
    EXPECT_TRUE(s.isMenuShown());
    EXPECT_TRUE(s.isNormalMap());
    EXPECT_TRUE(s.isPanoramaLayer());
    EXPECT_FLOAT_EQ(s.m_zoom, 1.0f);
    EXPECT_FLOAT_EQ(s.m_viewX, 501217.375f);
    EXPECT_EQ(s.m_firstRun, 1);
    // Writing reports the failure too, instead of dropping the value silently.
    EXPECT_FALSE(regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"x", 1));
}

// The saved view is made of two cameras: the scale comes from the target and the centre from the
// displayed one. That is why the test sets just one property on each.
TEST_F(SettingsStore, TheSaveTakesTheLiveCameraAndTheDeepestZoomSurvives) {
    MapCamera* camera = MapCamera::instance();
    float oldScale = camera->target()->getScale();
    CoordPoint oldCenter = camera->displayed()->getCenter();
    camera->target()->setScale(1.0f / 2048);
    camera->displayed()->setCenter(CoordPoint(480000.0, 1110000.5, kCoordSystemWcong));
    Settings s;
    s.m_zoom = 0.5f; // the record's own view is not what is saved
    s.setTrafficLayer(1);
    s.setPanoramaLayer(0);
    s.save();
    // The camera outlives this test, so its old values are restored as soon as the save is done
    // and before the checks.
    camera->target()->setScale(oldScale);
    camera->displayed()->setCenter(oldCenter);
    EXPECT_EQ(text(L"viewpoint.wcong.x"), L"480000.000000");
    EXPECT_EQ(text(L"viewpoint.wcong.y"), L"1110000.500000");
    EXPECT_EQ(dword(L"app.isFirstRun"), 0u);
    EXPECT_EQ(dword(L"settings.layerSet"), 300u);
    Settings back;
    back.load();
    // Written with six decimals, 1/2048 = 0.00048828125 becomes 0.000488. The exact comparison
    // holds only because the load snaps the number back to its level.
    EXPECT_EQ(back.m_zoom, 1.0f / 2048);
    EXPECT_EQ(back.m_firstRun, 0);
}

// Accepted zooms lie above zero and go up to 1.0. A number close to a power of two is snapped to
// it, as 0.000977 is to 1/1024 = 0.0009765625, while 0.3 is near none and stays as it is. Infinity
// and NaN are refused like numbers out of range.
TEST_F(SettingsStore, StoredZoomsAreCheckedAndSnappedToTheirLevel) {
    struct Case {
        double stored;
        bool accepted;
        float zoom;
    } cases[] = {
        {1.0, true, 1.0f},
        {0.5, true, 0.5f},
        {0.000488, true, 1.0f / 2048},
        {0.000977, true, 1.0f / 1024},
        {0.3, true, 0.3f},
        {0.0, false, 0},
        {-1.0, false, 0},
        {2.0, false, 0},
        {1e-9, false, 0},
        {INFINITY, false, 0},
        {NAN, false, 0},
    };
    for (const Case& c : cases) {
        // The start value of -7 matches no expected zoom, so an accepted case passes only if the
        // call has written its result.
        float zoom = -7;
        EXPECT_EQ(acceptStoredZoom(c.stored, zoom), c.accepted) << c.stored;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(zoom, c.zoom) << c.stored;
        }
    }
}

} // namespace
