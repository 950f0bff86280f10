// Model class, network state and the data connection, from what the handset services report.
#include "updater/system/Handset.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "updater/system/Text.h"

namespace updater {
namespace {

constexpr DWORD kConnectTimeoutMs = 10000;
// The handset's values (the handset maker's keys and the system state).
const wchar_t* const kHardwareKey = L"System\\State\\Hardware";
const wchar_t* const kWibroKey = L"System\\State\\Wibro";
const wchar_t* const kPhoneStateKey = L"System\\State\\Phone";
const wchar_t* const kRilKey = L"Software\\Belmora\\RIL";
const wchar_t* const kPhoneKey = L"Software\\Belmora\\Phone";
const wchar_t* const kIdentKey = L"Ident";
// How many characters of the model name are compared.
constexpr size_t kModelNameChars = 255;

std::mutex& servicesLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<HandsetServices>& installed() {
    static std::shared_ptr<HandsetServices> services = std::make_shared<DefaultHandsetServices>();
    return services;
}

// Host and port of an http URL ("http://host[:port]/..."); false when there is none.
bool hostOf(const std::wstring& url, std::string& host, std::string& port) {
    std::string u = toUtf8(url);
    size_t start = u.find("://");
    if (start == std::string::npos) {
        return false;
    }
    start += 3;
    size_t end = u.find_first_of("/?#", start);
    std::string authority = u.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    port = colon == std::string::npos ? (u.compare(0, 6, "https:") == 0 ? "443" : "80")
                                      : authority.substr(colon + 1);
    return !host.empty() && !port.empty();
}

} // namespace

bool DefaultHandsetServices::oemInfo(std::wstring& text) {
    text = L"Kivo Handset";
    return true;
}

bool DefaultHandsetServices::platformVersion(int& major, int& minor) {
    major = 5;
    minor = 2;
    return true;
}

bool DefaultHandsetServices::establishConnection(const std::wstring& url, DWORD timeoutMs) {
    std::string host, port;
    if (!hostOf(url, host, port)) {
        return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return false;
    }
    bool connected = false;
    for (addrinfo* a = found; a && !connected; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::poll(&p, 1, int(timeoutMs)) == 1 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

HandsetServices& handsetServices() {
    std::lock_guard<std::mutex> guard(servicesLock());
    return *installed();
}

std::shared_ptr<HandsetServices> setHandsetServices(std::shared_ptr<HandsetServices> services) {
    std::lock_guard<std::mutex> guard(servicesLock());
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
    if (name == s.classTwoModels[0] || name == s.classTwoModels[1]) {
        return 2;
    }
    if (name == s.classThreeModel) {
        return 3;
    }
    return 1;
}

bool isWifiConnected() {
    return (handsetServices().readDword(Hive::LocalMachine, kHardwareKey, L"Wifi") & 0x10) != 0;
}

bool isWirelessConnected() {
    return handsetServices().readDword(Hive::LocalMachine, kWibroKey, L"WIBROSTATUS") == 1 ||
           isWifiConnected();
}

bool isPhoneRadioOff() {
    return (handsetServices().readDword(Hive::LocalMachine, kPhoneStateKey, L"Status") & 0x10) != 0 &&
           !isWifiConnected();
}

bool connectNetwork(int& state) {
    HandsetServices& services = handsetServices();
    const int modelClass = deviceModelClass();
    // The stand-in's Connection Manager knows one destination network.
    const int destinations = 1;
    for (int index = 0; index < destinations; ++index) {
        if (modelClass == 2) {
            services.writeDword(Hive::CurrentUser, kPhoneKey, L"HSDPAWarningSkip", 1);
        }
        if (services.establishConnection(handsetSettings().portalUrl, kConnectTimeoutMs)) {
            state = kNetworkConnected;
            return true;
        }
        const DWORD exData = services.readDword(Hive::LocalMachine, kRilKey, L"isExDataActive");
        const DWORD warning = services.readDword(Hive::CurrentUser, kPhoneKey, L"HSDPAWarningStatus");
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
    text = L"ce-" + std::to_wstring(major) + L"." + std::to_wstring(minor);
}

void deviceModelName(std::wstring& text) {
    std::wstring oem;
    text = handsetServices().oemInfo(oem) ? oem : std::wstring();
}

} // namespace updater
