#include "host/HostSettings.h"

#include <cstdlib>

#include "platform/registry.h"
#include "platform/text.h"

namespace hosts {

namespace {

struct HostDefinition {
    const wchar_t* setting;
    const wchar_t* builtIn;
    // $KIVO_STANDIN's form: this scheme, the stand-in's "HOST:PORT", then this path prefix (the stand-in
    // plays each host under its own prefix, tools/standin/src/Hosts.h).
    const wchar_t* standinScheme;
    const wchar_t* standinPrefix;
};

// The built-in values name the service's own hosts; a handset without settings talks to them.
constexpr HostDefinition kHosts[] = {
    {L"host.service", L"map.kivomaps.example", L"", L""},
    {L"host.service.numeric", L"198.51.100.20", L"", L""},
    {L"host.tiles.map", L"tile.kivomaps.example/map", L"", L"/tiles/map"},
    {L"host.tiles.aerial", L"tile.kivomaps.example/aerial", L"", L"/tiles/aerial"},
    {L"host.tiles.hybrid", L"tile.kivomaps.example/hybrid", L"", L"/tiles/hybrid"},
    {L"host.tiles.traffic", L"tile.kivomaps.example/traffic", L"", L"/tiles/traffic"},
    {L"host.tiles.coverage", L"tile.kivomaps.example/coverage", L"", L"/tiles/coverage"},
    {L"host.panorama", L"http://img.kivomaps.example", L"http://", L"/pano"},
    {L"host.panorama.mirrorPrefix", L"http://img", L"http://", L"/pano"},
    // The stand-in's mirrors are "/pano0" to "/pano3": nothing follows the number.
    {L"host.panorama.mirrorSuffix", L".kivomaps.example", nullptr, L""},
    {L"host.update", L"update.kivomaps.example", L"", L"/update"},
    {L"host.portal", L"m.kivomaps.example", L"", L""},
    {L"host.portalSearch", L"search.kivomaps.example", L"", L"/portal"},
    {L"host.cctv", L"mms://cctv.kivomaps.example", L"http://", L"/cctv"},
};
// Catches a missing or surplus row but not two swapped ones: the rows must follow the order of the
// Host enum.
static_assert(sizeof kHosts / sizeof kHosts[0] == static_cast<size_t>(Host::Count));

constexpr const wchar_t* kSettingsKey = L"Software\\Kivo\\Kivo Maps";
constexpr DWORD kSettingCapacity = 260;

// Host::Count is not a valid argument, as it would index one past the last row.
const HostDefinition& definition(Host host) {
    return kHosts[static_cast<size_t>(host)];
}

// Leaves value untouched when it returns false. A setting that exists but is empty counts as
// found.
bool readSetting(const wchar_t* name, std::wstring& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t buffer[kSettingCapacity] = {};
    // The size is passed in bytes, 260 * 2 = 520. A longer value makes the query fail, and the
    // caller then uses the built-in one.
    DWORD type = 0, size = kSettingCapacity * 2;
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    // Registry strings may be stored without a terminator, so the last element is forced to zero
    // before the copy.
    buffer[kSettingCapacity - 1] = 0;
    value = buffer;
    return true;
}

} // namespace

std::wstring hostSetting(Host host) {
    const HostDefinition& d = definition(host);
    const char* standin = std::getenv("KIVO_STANDIN");
    if (standin && *standin) {
        return d.standinScheme ? d.standinScheme + platform::fromUtf8(standin) + d.standinPrefix
                               : std::wstring(d.standinPrefix);
    }
    std::wstring value;
    return readSetting(d.setting, value) ? value : std::wstring(d.builtIn);
}

const wchar_t* hostSettingName(Host host) {
    return definition(host).setting;
}

const wchar_t* builtInHost(Host host) {
    return definition(host).builtIn;
}

} // namespace hosts
