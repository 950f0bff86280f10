/*
 * Passes the outcome of a check to the map program through the registry. storeVersions asks the
 * core for the offered version and writes it with the running program's path under kMapProgramKey;
 * the read functions fetch such texts back. Both sides count two bytes a character.
 */
#include "updater/core/StoreVersions.h"

#include <cwchar>
#include <vector>

#include "platform/kernel.h"
#include "platform/registry.h"

namespace updater {
namespace {

bool setText(HKEY key, const wchar_t* name, const std::wstring& text) {
    // Counted in the handset's units: two bytes a character, terminator included.
    const DWORD bytes = DWORD(text.size() + 1) * 2;
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
           ERROR_SUCCESS;
}

} // namespace

bool storeVersions(AutoUpdater& core) {
    std::wstring version;
    // Asked before the key is opened, so without an offer the registry stays as it was.
    if (!core.getValue(L"Kivo Maps.exe", L"newVersion", version)) {
        return false;
    }
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kMapProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The version goes first; if it fails, the path is not attempted.
    const bool ok =
        setText(key, L"updater.app.version", version) && setText(key, L"updater.app.installedPath", own);
    RegCloseKey(key);
    return ok;
}

bool readRegistryText(HKEY root, const wchar_t* keyName, const wchar_t* name, std::wstring& text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyName, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0, bytes = 0;
    bool ok = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ;
    if (ok) {
        // The first query gave the size: "1.2" with its terminator is 8 bytes, so the buffer gets
        // 5 characters. The extra one ends a text stored without a terminator.
        std::vector<wchar_t> buffer(bytes / 2 + 1, L'\0');
        ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &bytes) ==
             ERROR_SUCCESS;
        text = ok ? std::wstring(buffer.data()) : std::wstring();
    }
    RegCloseKey(key);
    return ok;
}

bool readMapProgramValue(const wchar_t* name, std::wstring& text) {
    return readRegistryText(HKEY_CURRENT_USER, kMapProgramKey, name, text);
}

} // namespace updater
