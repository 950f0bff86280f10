// The CCTV viewer: the live video of one expressway region with its roads and caption under it, a
// landscape full-screen picture, the region list, and a close after five minutes without a counted action.
#pragma once

#include <cstdint>
#include <string>

#include "screens/cctv/MediaPlayerHost.h"
#include "toolkit/BaseWindow.h"
#include "toolkit/ImageButton.h"

constexpr WORD kCctvViewerTemplate = 133;
constexpr UINT kCmdOtherRegion = 12002;
constexpr UINT_PTR kCctvFirstStreamTimer = 1000;
constexpr UINT_PTR kCctvIdleTimer = 1001;
constexpr DWORD kCctvIdleCloseMs = 300000;
constexpr const wchar_t* kCctvFirstStream = L"cctv35";
constexpr const wchar_t* kCctvNoMoreWarningValue = L"settings.cctv.nomorewarning";

class CctvViewer : public BaseWindow {
public:
    CctvViewer();
    ~CctvViewer() override;

    BEGIN_MSG_MAP(CctvViewer)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialogMessage)
    MESSAGE_HANDLER(WM_SIZE, onSizeMessage)
    MESSAGE_HANDLER(WM_COMMAND, onCommandMessage)
    MESSAGE_HANDLER(WM_TIMER, onTimerMessage)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(kLeaveFullScreenMessage, onLeaveFullScreen)
    MESSAGE_HANDLER(WM_ACTIVATE, onActivateMessage)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onIgnored)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onIgnored)
    MESSAGE_HANDLER(WM_DESTROY, onDestroyMessage)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;

    // The main frame's command: a new viewer over the parent, shown.
    static CctvViewer* open(HWND parent);
    // The same after the data-charge warning (unless the user asked not to see it again); null when the
    // user declined.
    static CctvViewer* openAfterWarning(HWND parent);
    // The stream base, "/" and the stream name. The base is the CCTV stream host of the host rule
    // (host/HostSettings.h): "mms://" and the expressway operator's video server, unless the setting or
    // $KIVO_STANDIN (the stand-in's HTTP streams) says otherwise.
    static std::wstring streamUrl(const wchar_t* stream);

    MediaPlayerHost* playerHost() const { return m_playerHost; }
    int regionIndex() const { return m_regionIndex; }
    bool isFullScreen() const { return m_fullScreen != 0; }
    HWND menuBar() const { return m_menuBar; }
    HWND regionButton() const { return m_regionButton.m_hWnd; }

private:
    LRESULT onInitDialogMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSizeMessage(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL&);
    // Only the viewer's own two timers; the others are the player's.
    LRESULT onTimerMessage(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT onUser(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onLeaveFullScreen(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onActivateMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroyMessage(UINT, WPARAM, LPARAM, BOOL&);
    void onInitDialog();
    void onSize(int width, int height);
    void onCommand(UINT command);
    void onTimer(UINT_PTR id);
    void selectRegion(LPARAM index);
    void setFullScreen(bool on);
    void openRegionWindow();
    void onDestroy();

    MediaPlayerHost* m_playerHost = nullptr;
    CImgBtn m_regionButton;
    int32_t m_regionIndex = 0;
    int32_t m_textTop = 431;
    int32_t m_fullScreen = 0;
    DWORD m_lastActionTick = 0;
    HWND m_menuBar = nullptr;
};
