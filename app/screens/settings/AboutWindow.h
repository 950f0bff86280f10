// The program information: the installed version, the latest one the updater found, and buttons that
// open the portal's mobile home page and the legal notice in the browser. Modal, over the settings.
#pragma once

#include <string>
#include <vector>

#include "toolkit/BaseWindow.h"
#include "toolkit/TextButton.h"

constexpr WORD kAboutTemplate = 180;
constexpr UINT kCmdWebsite = 32878;
constexpr UINT kCmdLegalNotice = 32812;
// The highlight of a latest version that differs from the installed one.
constexpr COLORREF kNewerVersionColour = RGB(250, 182, 254);

class AboutWindow : public BaseWindow {
public:
    AboutWindow();
    ~AboutWindow() override;

    BEGIN_MSG_MAP(AboutWindow)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialogMessage)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONUP, onStylus)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onIgnored)
    MESSAGE_HANDLER(WM_SIZE, onIgnored)
    MESSAGE_HANDLER(WM_ACTIVATE, onIgnored)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onIgnored)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()
    void onPaint(HDC dc) override;

    const std::wstring& currentVersion() const { return m_currentVersion; }
    const std::wstring& latestVersion() const { return m_latestVersion; }

private:
    LRESULT onInitDialogMessage(UINT, WPARAM, LPARAM, BOOL&) {
        onInitDialog();
        return 0;
    }
    LRESULT onCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    // The two text buttons have no windows: the stylus reaches them through the window.
    LRESULT onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void onInitDialog();

    HWND m_softKeyBar = nullptr;
    TextButton* m_websiteButton = nullptr;
    TextButton* m_legalButton = nullptr;
    std::wstring m_currentVersion;
    std::wstring m_latestVersion;
};

int showAboutWindow(HWND parent);

// A four-part version as its first three parts ("1.0.5.0" → "1.0.5"); shorter texts whole.
std::wstring shortVersion(const std::wstring& text);
