// Model class, network state and the data connection, from what the handset services report.
#include "updater/system/Handset.h"

#include <mutex>

#include "platform/shell.h"

namespace updater {
namespace {

// Answers the updater's questions about the handset from registry values and platform calls, which
// go through one shared HandsetServices object. The model class and the network states are read
// afresh at each call, so newly installed services count from the next call on. The connection
// attempt brings the parts together: the portal URL selects the network, the known destinations
// limit the number of attempts, and the model class decides which refusals end them.
constexpr DWORD kConnectTimeoutMs = 10000;
// The buffer of the OEM and platform texts, in characters.
constexpr size_t kOemInfoChars = 260;
// The handset's values (the handset maker's keys and the system state).
const wchar_t* const kHardwareKey = L"System\\State\\Hardware";
const wchar_t* const kWibroKey = L"System\\State\\Wibro";
const wchar_t* const kPhoneStateKey = L"System\\State\\Phone";
const wchar_t* const kRilKey = L"Software\\Belmora\\RIL";
const wchar_t* const kPhoneKey = L"Software\\Belmora\\Phone";
const wchar_t* const kIdentKey = L"Ident";
// How many characters of the model name are compared.
constexpr size_t kModelNameChars = 255;

// The lock and the services slot are function statics, made at first use, so they are ready even
// when another file's static initialisation asks for them.
std::mutex& servicesLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<HandsetServices>& installed() {
    static std::shared_ptr<HandsetServices> services = std::make_shared<DefaultHandsetServices>();
    return services;
}

} // namespace

bool DefaultHandsetServices::oemInfo(std::wstring& text) {
    wchar_t oem[kOemInfoChars] = {};
    if (!SystemParametersInfoW(SPI_GETOEMINFO, sizeof oem, oem, 0)) {
        return false;
    }
    text = oem;
    return true;
}

bool DefaultHandsetServices::platformVersion(int& major, int& minor) {
    wchar_t type[kOemInfoChars] = {};
    // The type text is only a test of whether the platform answers; the numbers come from
    // GetVersionExW.
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) {
        return false;
    }
    OSVERSIONINFOW version{};
    // GetVersionExW needs the structure's size filled in before the call, or it fails.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    major = static_cast<int>(version.dwMajorVersion);
    minor = static_cast<int>(version.dwMinorVersion);
    return true;
}

bool DefaultHandsetServices::mapUrl(const std::wstring& url, ConnectionGuid& network) {
    return ConnMgrMapURL(url.c_str(), &network, nullptr) == S_OK;
}

bool DefaultHandsetServices::hasDestination(int index) {
    CONNMGR_DESTINATION_INFO destination{};
    return ConnMgrEnumDestinations(index, &destination) == S_OK;
}

bool DefaultHandsetServices::establishConnection(const ConnectionGuid& network, DWORD timeoutMs) {
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof info;
    // This flag marks guidDestNet as a field to be honoured; without it the Connection Manager
    // would not take the network from there.
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = 0;                              // no HTTP proxy
    info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND; // 0x200, as the user is waiting for the check
    info.bExclusive = FALSE;
    info.bDisabled = FALSE;
    info.guidDestNet = network;
    // The connection stays up for the check's downloads: its handle is kept open.
    HANDLE connection = nullptr;
    DWORD status = 0;
    return ConnMgrEstablishConnectionSync(&info, &connection, timeoutMs, &status) == S_OK;
}

HandsetServices& handsetServices() {
    std::lock_guard<std::mutex> guard(servicesLock());
    return *installed();
}

std::shared_ptr<HandsetServices> setHandsetServices(std::shared_ptr<HandsetServices> services) {
    std::lock_guard<std::mutex> guard(servicesLock());
    // The old pointer is copied before the slot is overwritten, so the caller can put the previous
    // services back later. If it drops the answer and nobody else holds them, they are destroyed.
    std::shared_ptr<HandsetServices> previous = installed();
    installed() = services ? std::move(services) : std::make_shared<DefaultHandsetServices>();
    return previous;
}

HandsetSettings& handsetSettings() {
    static HandsetSettings settings;
    return settings;
}

int deviceModelClass() {
    std::wstring name = handsetServices().readString(Hive::LocalMachine, kIdentKey, L"OrigName");
    if (name.empty()) {
        return 1;
    }
    name = name.substr(0, kModelNameChars);
    const HandsetSettings& s = handsetSettings();
    // The match is exact and case-sensitive. With the default settings "BM-M7250" gives 2 and
    // "BM-M8000" gives 3, while "BM-M6900" matches neither test and falls through to 1.
    if (name == s.classTwoModels[0] || name == s.classTwoModels[1]) {
        return 2;
    }
    if (name == s.classThreeModel) {
        return 3;
    }
    return 1;
}

bool isWifiConnected() {
    // Only this one bit counts: a value of 0x13 reads as connected, 0x03 does not. A missing value
    // reads 0, so it means not connected.
    return (handsetServices().readDword(Hive::LocalMachine, kHardwareKey, L"Wifi") & 0x10) != 0;
}

bool isWirelessConnected() {
    // Here the whole value must equal 1; it is not tested as a bit like the Wi-Fi value.
    return handsetServices().readDword(Hive::LocalMachine, kWibroKey, L"WIBROSTATUS") == 1 ||
           isWifiConnected();
}

bool isPhoneRadioOff() {
    // Wi-Fi overrides the radio bit: with the bit set and Wi-Fi connected the answer is false.
    return (handsetServices().readDword(Hive::LocalMachine, kPhoneStateKey, L"Status") & 0x10) != 0 &&
           !isWifiConnected();
}

bool connectNetwork(int& state) {
    HandsetServices& services = handsetServices();
    const int modelClass = deviceModelClass();
    // Every attempt asks for the portal's network; the destinations only count the attempts. A URL that
    // maps to no network leaves the empty one, which no attempt reaches.
    ConnectionGuid network{};
    services.mapUrl(handsetSettings().portalUrl, network);
    // Without any destination the body never runs and the state is kNetworkFailed. With three
    // destinations that all time out, the call blocks for about 30 s.
    for (int index = 0; services.hasDestination(index); ++index) {
        if (modelClass == 2) {
            // Class 2 gets this value written before each attempt, and neither refusal below
            // applies to it.
            services.writeDword(Hive::CurrentUser, kPhoneKey, L"HSDPAWarningSkip", 1);
        }
        if (services.establishConnection(network, kConnectTimeoutMs)) {
            state = kNetworkConnected;
            return true;
        }
        const DWORD exData = services.readDword(Hive::LocalMachine, kRilKey, L"isExDataActive");
        const DWORD warning = services.readDword(Hive::CurrentUser, kPhoneKey, L"HSDPAWarningStatus");
        // Looked at only after a failed attempt. Class 1 is refused by an isExDataActive of 1 or 2
        // or by a warning status of 2, class 3 only by the warning status. Otherwise the next
        // destination gives another attempt.
        if ((modelClass == 1 && (exData == 1 || exData == 2)) || (modelClass != 2 && warning == 2)) {
            state = kNetworkRefused;
            return false;
        }
    }
    state = kNetworkFailed;
    return false;
}

void platformString(std::wstring& text) {
    int major = 0, minor = 0;
    if (!handsetServices().platformVersion(major, minor)) {
        return;
    }
    // Version 5 and 2 gives "ce-5.2".
    text = L"ce-" + std::to_wstring(major) + L"." + std::to_wstring(minor);
}

void deviceModelName(std::wstring& text) {
    std::wstring oem;
    // A failed query empties the caller's text, whereas platformString leaves it as it was.
    text = handsetServices().oemInfo(oem) ? oem : std::wstring();
}

} // namespace updater
