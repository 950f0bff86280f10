// System information of the handset and its display orientation.
#include <cwchar>

#include "internal.h"
#include "platform/display.h"
#include "platform/kernel.h"

namespace {

BOOL copyText(const wchar_t* text, UINT bytes, LPVOID out) {
    size_t room = bytes / sizeof(wchar_t);
    if (!out || room <= std::wcslen(text)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wcscpy(static_cast<wchar_t*>(out), text);
    return TRUE;
}

} // namespace

BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID info, UINT winIni) {
    switch (action) {
    case SPI_GETWORKAREA:
        if (!info) {
            return FALSE;
        }
        *static_cast<RECT*>(info) = platform::workArea();
        return TRUE;
    case SPI_GETPLATFORMTYPE:
        return copyText(L"PocketPC", param, info);
    case SPI_GETOEMINFO:
        return copyText(L"Kivo Linux Handset", param, info);
    case SPI_GETSIPINFO:
    case SPI_SETSIPINFO:
        return SHSipInfo(action, param, info, winIni);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 2;
    info->dwBuildNumber = 21234;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

LONG ChangeDisplaySettingsExW(LPCWSTR device, LPDEVMODEW mode, HWND, DWORD flags, LPVOID) {
    if (device || !mode || mode->dmSize < sizeof(DEVMODEW)) {
        return DISP_CHANGE_BADPARAM;
    }
    if (!(mode->dmFields & DM_DISPLAYORIENTATION)) {
        return DISP_CHANGE_BADMODE;
    }
    DWORD o = mode->dmDisplayOrientation;
    if (o != DMDO_0 && o != DMDO_90 && o != DMDO_180 && o != DMDO_270) {
        return DISP_CHANGE_BADMODE;
    }
    if (flags & CDS_TEST) {
        return DISP_CHANGE_SUCCESSFUL;
    }
    int w = platform::screenWidth(), h = platform::screenHeight();
    bool landscape = o == DMDO_90 || o == DMDO_270;
    int shortSide = w < h ? w : h, longSide = w < h ? h : w;
    int nw = landscape ? longSide : shortSide, nh = landscape ? shortSide : longSide;
    if (nw != w || nh != h) {
        platform::initScreen(nw, nh);
        platform::shell::layoutBars();
        InvalidateRect(nullptr, nullptr, TRUE);
        SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0);
    }
    return DISP_CHANGE_SUCCESSFUL;
}
