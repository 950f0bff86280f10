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

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
    void onPaint(HDC dc) override;

    const std::wstring& currentVersion() const { return m_currentVersion; }
    const std::wstring& latestVersion() const { return m_latestVersion; }

private:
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
