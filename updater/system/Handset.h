// The handset's state as the updater judges it: its model class, its network state, the data connection
// with the handset's rules for using it, and its identity for the update request.
//
// What the handset reports comes through HandsetServices: the program binds it to the registry; tests give
// a table. Until a program installs one, the default reports no registry values (every value reads 0 or
// empty, as a missing registry value does) and asks the platform for the rest: the OEM text and the
// platform's version from the system information, the data connection from the Connection Manager.
#pragma once

#include <memory>
#include <string>

#include "platform/device.h"
#include "host/HostSettings.h"
#include "platform/types.h"

namespace updater {

enum class Hive { LocalMachine, CurrentUser };

class HandsetServices {
public:
    virtual ~HandsetServices() = default;
    // Registry values; a missing value reads 0 or the empty text.
    virtual DWORD readDword(Hive hive, const std::wstring& key, const std::wstring& name) = 0;
    virtual std::wstring readString(Hive hive, const std::wstring& key, const std::wstring& name) = 0;
    virtual void writeDword(Hive hive, const std::wstring& key, const std::wstring& name, DWORD value) = 0;
    // SPI_GETOEMINFO; false when the handset does not answer.
    virtual bool oemInfo(std::wstring& text) = 0;
    // SPI_GETPLATFORMTYPE, then the system's major and minor version; false without a platform type.
    virtual bool platformVersion(int& major, int& minor) = 0;
    // The destination network that serves url; false when it maps to none.
    virtual bool mapUrl(const std::wstring& url, ConnectionGuid& network) = 0;
    // Whether the handset knows a destination of that index (they are counted from 0).
    virtual bool hasDestination(int index) = 0;
    // One synchronous attempt to bring up a data connection to the network, within timeoutMs.
    virtual bool establishConnection(const ConnectionGuid& network, DWORD timeoutMs) = 0;
};

// The default services: see above.
class DefaultHandsetServices : public HandsetServices {
public:
    DWORD readDword(Hive, const std::wstring&, const std::wstring&) override { return 0; }
    std::wstring readString(Hive, const std::wstring&, const std::wstring&) override {
        return std::wstring();
    }
    void writeDword(Hive, const std::wstring&, const std::wstring&, DWORD) override {}
    bool oemInfo(std::wstring& text) override;
    bool platformVersion(int& major, int& minor) override;
    bool mapUrl(const std::wstring& url, ConnectionGuid& network) override;
    bool hasDestination(int index) override;
    bool establishConnection(const ConnectionGuid& network, DWORD timeoutMs) override;
};

// The services in use; never null.
HandsetServices& handsetServices();
// Installs services (null goes back to the default) and answers the previous ones.
std::shared_ptr<HandsetServices> setHandsetServices(std::shared_ptr<HandsetServices> services);

// The settings the updater's owner chooses: the portal page whose network the data connection is made
// for (by the host rule), and the names of the handset models with their classes.
struct HandsetSettings {
    std::wstring portalUrl = L"http://" + hosts::hostSetting(hosts::Host::Portal) + L"/";
    std::wstring classTwoModels[2] = {L"BM-M7200", L"BM-M7250"};
    std::wstring classThreeModel = L"BM-M8000";
    std::wstring classOneModel = L"BM-M6900";
};
HandsetSettings& handsetSettings();

// 2 or 3 for the listed models of those classes; 1 for every other name, and when it cannot be read.
int deviceModelClass();
bool isWifiConnected();
bool isWirelessConnected(); // WiBro, or Wi-Fi
bool isPhoneRadioOff();     // the phone radio is off and there is no Wi-Fi

// States of connectNetwork.
constexpr int kNetworkConnected = 1;
constexpr int kNetworkRefused = -1; // the handset's rules forbid the data connection
constexpr int kNetworkFailed = 0;
// Brings up the data connection for the portal page's network, one attempt per destination the handset
// knows: true with state 1; false with state -1 at the first refusal by the handset's rules, else 0.
// Blocks up to 10 s per attempt.
bool connectNetwork(int& state);

// "ce-%d.%d" of the system's version; text unchanged when the handset reports no platform type.
void platformString(std::wstring& text);
// The OEM information text (empty when the handset gives none).
void deviceModelName(std::wstring& text);

} // namespace updater
