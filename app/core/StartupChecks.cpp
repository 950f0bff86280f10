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

namespace {

struct ConflictingProgram {
    const wchar_t* title;
    const wchar_t* windowClass;
    const wchar_t* question;
};

const ConflictingProgram kConflictingPrograms[] = {
    {L"DMB", L"DMB", L"Kivo 지도 실행을 위해 DMB를 종료 합니다."},
    {L"OZ Lite", L"FBROWSER", L"Kivo 지도 실행을 위해 OZ Lite를 종료 합니다."},
    {L"OZ 웹서핑", L"FBROWSER", L"Kivo 지도 실행을 위해 OZ 웹서핑을 종료 합니다."},
    {L"T Store", L"a000z00040", L"Kivo 지도 실행을 위해 T Store를 종료 합니다."},
    {L"NATE", L"WapBrowser", L"Kivo 지도 실행을 위해 NATE를 종료 합니다."},
    {L"NATE Player", L"a00000000d", L"Kivo 지도 실행을 위해 NATE Player를 종료 합니다."},
    {L"NATE 벨소리함", L"LIVEBELLMGR", L"Kivo 지도 실행을 위해 NATE 벨소리함을 종료 합니다."},
};

HWND isWindowPresent(const ConflictingProgram& p) {
    return FindWindowW(p.windowClass, p.title);
}

// Asks the window to close and waits for it, up to 20 looks half a second apart.
void closeProgramWindow(const ConflictingProgram& p, HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    for (int look = 0; look < 20 && isWindowPresent(p); ++look) {
        Sleep(500);
    }
}

} // namespace

bool closeConflictingPrograms() {
    for (const ConflictingProgram& p : kConflictingPrograms) {
        HWND window = isWindowPresent(p);
        if (!window) {
            continue;
        }
        int answer = runHandsetMessageBox(L"Kivo 지도", p.question);
        if (answer == 1) {
            closeProgramWindow(p, window);
        } else if (answer != 3) {
            return false; // the user keeps that program: the map does not start
        }
    }
    writeVersionStamp();
    return true;
}

void writeVersionStamp() {
    wchar_t stamp[99];
    _snwprintf(stamp, 99, L"[Kivo] %hs %hs", __DATE__, __TIME__);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Belmora\\Ver", 0, const_cast<LPWSTR>(L""), 0, 0, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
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
