// Start-up checks: the handset's programs that hold what the map needs, the version stamp, and which
// updater path may be started.
#include <cwctype>
#include <string>

#include "core/App.h"
#include "core/HandsetMessageBox.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "toolkit/HandsetPrograms.h"

bool closeConflictingPrograms() {
    if (!closeKnownConflictingPrograms(L"Kivo 지도", runHandsetMessageBox)) {
        return false; // the user keeps that program: the map does not start
    }
    writeVersionStamp();
    return true;
}

void writeVersionStamp() {
    wchar_t stamp[99];
    _snwprintf(stamp, 99, L"[Kivo] %hs %hs", __DATE__, __TIME__);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Belmora\\Ver", 0, const_cast<LPWSTR>(L""), 0, 0,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExW(key, L"Kivo Maps.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(stamp),
                   (DWORD)(std::wcslen(stamp) + 1) * 2);
    RegCloseKey(key);
}

bool isAcceptableUpdaterPath(const wchar_t* path) {
    if (!path || (path[0] != L'\\' && path[0] != L'/')) {
        return false;
    }
    std::wstring p(path);
    // No ".." level anywhere: the path must name what it shows.
    size_t start = 0;
    for (size_t i = 0; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == L'\\' || p[i] == L'/') {
            if (p.compare(start, i - start, L"..") == 0 && i - start == 2) {
                return false;
            }
            start = i + 1;
        }
    }
    size_t cut = p.find_last_of(L"\\/");
    std::wstring name = p.substr(cut + 1);
    if (_wcsicmp(name.c_str(), L"Kivo Maps Updater.exe") != 0) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
