// Full screen through the shell: the task bar and input-panel button hidden, the menu bar parked off
// screen with its soft keys handed to the window, the window over the whole screen.
#include "toolkit/FullScreenHelper.h"

#include <cwctype>

#include "platform/shell.h"

namespace {

constexpr UINT kZOrderOnly = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
constexpr LPARAM kNotifyInsteadOfDefault = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);

bool equalNoCase(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        if (std::towlower(*a) != std::towlower(*b)) {
            return false;
        }
        if (!*a) {
            return true;
        }
    }
}

} // namespace

void FullScreenHelper::setFullScreen(HWND window, HWND menuBar, int on) {
    m_fullScreen = on;
    showTaskBar(window, m_fullScreen);
    placeMenuBar(menuBar, m_fullScreen);
    resizeToWorkArea(window, m_fullScreen);
}

void FullScreenHelper::restoreTaskBar() {
    showTaskBar(nullptr, 0);
}

void FullScreenHelper::showTaskBar(HWND window, int hide) {
    SHFullScreen(window, hide ? SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON : SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    if (isLegacySmartphone()) {
        if (HWND tray = FindWindowW(L"Tray", nullptr)) {
            SetWindowPos(tray, hide ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0, kZOrderOnly);
        }
    }
    if (!hide) {
        if (HWND taskBar = FindWindowW(L"HHTaskBar", nullptr)) {
            // Topmost and back brings it in front of whatever covered it.
            SetWindowPos(taskBar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
            SetWindowPos(taskBar, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        }
    }
}

bool FullScreenHelper::isLegacySmartphone() {
    wchar_t platformType[32] = L"";
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof platformType, platformType, 0) ||
        !equalNoCase(platformType, L"Smartphone")) {
        return false;
    }
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.dwMajorVersion <= 4 && version.dwMinorVersion <= 21;
}

void FullScreenHelper::placeMenuBar(HWND menuBar, int on) {
    if (!IsWindow(menuBar)) {
        return;
    }
    if (on) {
        SetWindowPos(menuBar, nullptr, -1, -1, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The hidden bar must not act on the soft keys; the window is told instead.
    SendMessageW(menuBar, SHCMBM_OVERRIDEKEY, VK_TSOFT1, kNotifyInsteadOfDefault);
    SendMessageW(menuBar, SHCMBM_OVERRIDEKEY, VK_TSOFT2, kNotifyInsteadOfDefault);
}

void FullScreenHelper::resizeToWorkArea(HWND window, int on) {
    if (on) {
        MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);
    }
}
