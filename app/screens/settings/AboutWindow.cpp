// The about window: versions, the two links and its paint.
#include "screens/settings/AboutWindow.h"

#include "core/App.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "core/VersionHelpers.h"
#include "host/HostSettings.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kButtonBitmaps[6] = {539, 543, 541, 540, 538, 542};
// DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX draws an ampersand as it
// is instead of underlining the next character.
constexpr UINT kLineFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// A page of the map portal: the string's address with the portal's host (the host rule).
std::wstring portalPage(UINT text) {
    wchar_t address[1024];
    // The string resource is itself the format, and the portal's host fills its placeholder.
    _snwprintf(address, 1024, loadString(text), hosts::hostSetting(hosts::Host::Portal).c_str());
    return address;
}

} // namespace

std::wstring shortVersion(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t dot = text.find(L'.'); dot != std::wstring::npos; dot = text.find(L'.', start)) {
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    // The text after the last dot is a part too, so "1.0.5" gives three parts and is returned
    // whole, while "2.1.3.4.5" gives five and becomes "2.1.3". An empty text gives one empty part
    // and comes back empty.
    parts.push_back(text.substr(start));
    if (parts.size() < 4) {
        return text;
    }
    return parts[0] + L"." + parts[1] + L"." + parts[2];
}

int showAboutWindow(HWND parent) {
    auto* window = new AboutWindow();
    // doModal returns when the window has ended, so the object can be deleted right after it.
    const int result = window->doModal(parent);
    delete window;
    return result;
}

AboutWindow::AboutWindow() : BaseWindow(kAboutTemplate) {}

AboutWindow::~AboutWindow() {
    // Both pointers are still null if the dialog was never initialised, and deleting null does
    // nothing.
    delete m_websiteButton;
    delete m_legalButton;
}

void AboutWindow::onInitDialog() {
    SHSipPreference(m_hWnd, SIP_DOWN);
    // In full-screen mode no bar is made and m_softKeyBar stays null, which onDestroy checks for.
    if (Settings::instance()->m_fullScreen == 0) {
        m_softKeyBar = createSoftKeyBar(m_hWnd, L"", loadString(103), 0);
    }
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    // onPaint uses both buttons without a null check, so they have to exist before the first
    // paint.
    m_websiteButton = new TextButton();
    m_websiteButton->init(m_hWnd, loadString(82), 36, 309, 408, 72, kCmdWebsite, kButtonBitmaps);
    m_legalButton = new TextButton();
    m_legalButton->init(m_hWnd, loadString(83), 36, 399, 408, 72, kCmdLegalNotice, kButtonBitmaps);
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    wchar_t fileVersion[50] = L"";
    fileVersionOf(module, fileVersion, 50);
    wchar_t latest[260] = {};
    regGetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.version", L"", latest, 260);
    m_currentVersion = shortVersion(fileVersion);
    m_latestVersion = shortVersion(latest);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    App::setSipButtonHidden(1);
}

void AboutWindow::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Everything is drawn into a buffer and copied in one step. As WM_ERASEBKGND is answered
    // without erasing, the window does not flicker between background and text.
    OffscreenBuffer buffer;
    if (!buffer.create(m_hWnd, client.right, client.bottom)) {
        return;
    }
    HDC out = buffer.dc();
    {
        BitmapDC background;
        background.load(out, 544);
        background.draw(0, 0);
    }
    FontSelector font(out);
    font.select(18, 700);
    // Lets the background bitmap show between the letters instead of filling a box behind them.
    SetBkMode(out, TRANSPARENT);
    SetTextColor(out, RGB(255, 255, 255));
    wchar_t line[128];
    _snwprintf(line, 128, loadString(80), m_currentVersion.c_str());
    RECT current{0, 164, client.right, 184};
    DrawTextW(out, line, -1, &current, kLineFormat);
    // Tests for a difference, not for a higher number: a latest version of 1.0.4 beside an
    // installed 1.0.5 is highlighted too.
    if (m_latestVersion != m_currentVersion) {
        SetTextColor(out, kNewerVersionColour);
    }
    _snwprintf(line, 128, loadString(81), m_latestVersion.c_str());
    RECT latest{0, 194, client.right, 214};
    DrawTextW(out, line, -1, &latest, kLineFormat);
    m_websiteButton->onPaint(out);
    m_legalButton->onPaint(out);
    BitBlt(dc, 0, 0, client.right, client.bottom, out, 0, 0, SRCCOPY);
}

LRESULT AboutWindow::onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    switch (LOWORD(wParam)) {
    case IDCANCEL:
    case kSoftKeyAltLeft:
    case kSoftKeyLeft:
    case kSoftKeyRight:
        // endModal ends the loop that doModal runs; a window opened without that loop is destroyed
        // directly.
        if (m_isModal) {
            endModal(2);
        } else {
            ::DestroyWindow(m_hWnd);
        }
        break;
    case kCmdWebsite:
    case kCmdLegalNotice:
        shellOpen(loadString(118), portalPage(LOWORD(wParam) == kCmdWebsite ? 74 : 75).c_str());
        break;
    default:
        // Passes other commands on to the next entries of the message map.
        handled = FALSE;
        break;
    }
    return 0;
}

LRESULT AboutWindow::onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // One check serves both buttons, since onInitDialog creates them together. The message map
    // sends only button-down and button-up here, so the else branch is the release.
    if (m_websiteButton) {
        if (message == WM_LBUTTONDOWN) {
            m_websiteButton->onLButtonDown(wParam, lParam);
            m_legalButton->onLButtonDown(wParam, lParam);
        } else {
            m_websiteButton->onLButtonUp(wParam, lParam);
            m_legalButton->onLButtonUp(wParam, lParam);
        }
    }
    return 0;
}

LRESULT AboutWindow::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_softKeyBar) {
        ::DestroyWindow(m_softKeyBar);
        m_softKeyBar = nullptr;
    }
    return 0;
}
