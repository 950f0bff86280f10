// The input panel: its up or down state, the area it leaves, and the per-window bookkeeping of the
// activation helpers. A change is broadcast to the top-level windows as WM_SETTINGCHANGE.
#include "internal.h"

namespace platform::shell {

namespace {

struct SipState {
    std::mutex mu;
    DWORD flags = SIPF_DOCKED;
};

SipState& sip() {
    static SipState* s = new SipState;
    return *s;
}

void fillInfo(SIPINFO* info, DWORD flags) {
    RECT work = platform::workArea();
    info->fdwFlags = flags;
    info->rcSipRect = sipPanelRect();
    info->rcVisibleDesktop = work;
    if (flags & SIPF_ON) {
        info->rcVisibleDesktop.bottom = info->rcSipRect.top;
    }
    info->dwImDataSize = 0;
}

// Sets the panel up or down; answers whether that changed anything.
bool setOn(bool on) {
    std::lock_guard<std::mutex> g(sip().mu);
    DWORD flags = on ? (sip().flags | SIPF_ON) : (sip().flags & ~DWORD(SIPF_ON));
    if (flags == sip().flags) {
        return false;
    }
    sip().flags = flags;
    return true;
}

void changed() {
    SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
}

} // namespace

void resetSip() {
    std::lock_guard<std::mutex> g(sip().mu);
    sip().flags = SIPF_DOCKED;
}

RECT sipPanelRect() {
    RECT work = platform::workArea();
    return RECT{work.left, work.bottom - kSipPanelHeight, work.right, work.bottom};
}

} // namespace platform::shell

using namespace platform::shell;

BOOL SipGetInfo(SIPINFO* info) {
    if (!info || info->cbSize < sizeof(SIPINFO)) {
        return FALSE;
    }
    DWORD flags;
    {
        std::lock_guard<std::mutex> g(sip().mu);
        flags = sip().flags;
    }
    fillInfo(info, flags);
    return TRUE;
}

BOOL SipSetInfo(SIPINFO* info) {
    if (!info || info->cbSize < sizeof(SIPINFO)) {
        return FALSE;
    }
    if (setOn((info->fdwFlags & SIPF_ON) != 0)) {
        changed();
    }
    return TRUE;
}

BOOL SipShowIM(DWORD flags) {
    if (setOn((flags & SIPF_ON) != 0)) {
        changed();
    }
    return TRUE;
}

BOOL SHSipInfo(UINT action, UINT, LPVOID info, UINT) {
    auto* sipInfo = static_cast<SIPINFO*>(info);
    if (action == SPI_GETSIPINFO) {
        return SipGetInfo(sipInfo);
    }
    if (action == SPI_SETSIPINFO) {
        return SipSetInfo(sipInfo);
    }
    return FALSE;
}

BOOL SHSipPreference(HWND hwnd, SIPSTATE state) {
    if (hwnd && !IsWindow(hwnd)) {
        return FALSE;
    }
    if (state == SIP_UP || state == SIP_INPUTDIALOG) {
        return SipShowIM(SIPF_ON);
    }
    if (state == SIP_DOWN || state == SIP_FORCEDOWN) {
        return SipShowIM(SIPF_OFF);
    }
    return TRUE;
}

BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    if (!info) {
        return FALSE;
    }
    SIPINFO now{};
    now.cbSize = sizeof now;
    SipGetInfo(&now);
    if (LOWORD(wParam) == WA_INACTIVE) {
        info->fSipOnDeactivation = (now.fdwFlags & SIPF_ON) != 0;
        info->fActive = 0;
    } else {
        info->fActive = 1;
        if (info->fSipUp) {
            SipShowIM(SIPF_ON);
        }
    }
    (void)hwnd;
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
    if (!info) {
        return FALSE;
    }
    if (wParam == SPI_SETSIPINFO && info->fActive) {
        SIPINFO now{};
        now.cbSize = sizeof now;
        SipGetInfo(&now);
        info->fSipUp = (now.fdwFlags & SIPF_ON) != 0;
    }
    return TRUE;
}
