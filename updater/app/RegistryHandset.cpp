/*
 * Reads and writes single registry values, opening and closing the key within each numeric call so
 * that no handle is held between calls. Failures are not reported: a number that can't be read
 * comes back as 0, just like a stored 0, and a failed write is dropped.
 */
#include "updater/app/RegistryHandset.h"

#include "platform/registry.h"
#include "updater/core/StoreVersions.h"

namespace updater {
namespace {

HKEY root(Hive hive) {
    return hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

} // namespace

DWORD RegistryHandsetServices::readDword(Hive hive, const std::wstring& key, const std::wstring& name) {
    HKEY opened = nullptr;
    DWORD value = 0;
    if (RegOpenKeyExW(root(hive), key.c_str(), 0, 0, &opened) == ERROR_SUCCESS) {
        DWORD type = 0, size = sizeof value;
        // A value of another type may have filled these four bytes, and a longer one fails the
        // query; both end as 0.
        if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD) {
            value = 0;
        }
        RegCloseKey(opened);
    }
    return value;
}

std::wstring RegistryHandsetServices::readString(Hive hive, const std::wstring& key,
                                                 const std::wstring& name) {
    std::wstring text;
    readRegistryText(root(hive), key.c_str(), name.c_str(), text);
    return text;
}

void RegistryHandsetServices::writeDword(Hive hive, const std::wstring& key, const std::wstring& name,
                                         DWORD value) {
    HKEY opened = nullptr;
    // Opens the key or creates it when missing, so a first write needs no preparation.
    if (RegCreateKeyExW(root(hive), key.c_str(), 0, nullptr, 0, 0, nullptr, &opened, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExW(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        RegCloseKey(opened);
    }
}

} // namespace updater
