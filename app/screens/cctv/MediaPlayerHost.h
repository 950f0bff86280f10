// The CCTV viewer's video: a child window that holds the media player control in an ActiveX host window,
// the events object that turns the player's reports into messages to it (1124 fetching, 1125 fetched,
// stopped or failed), and the hook on the control's own window through which a tap on the picture reaches
// the viewer.
#pragma once

#include <cstdint>

#include "platform/classlib.h"
#include "platform/mediaplayer.h"

constexpr WPARAM kVideoFetching = 1124;
constexpr WPARAM kVideoFetched = 1125;
// Sent to the viewer by a tap on the picture: leave full screen.
constexpr UINT kLeaveFullScreenMessage = WM_USER + 1;
constexpr UINT kCctvTitleString = 646;
constexpr UINT kCctvLoadingString = 137;

class MediaPlayerEventSink : public MediaPlayerEvents {
public:
    void OpenStateChange(long state) override;
    void PlayStateChange(long state) override;
    void Buffering(bool start) override;
    void Error() override;
    void MediaError() override;
    void Click(short button, short shift, long x, long y) override;

    uint8_t m_buffering = 0;
    uint8_t m_bufferingEnded = 0;
    HWND m_notifyWindow = nullptr;

private:
    void post(WPARAM what);
};

// A subclass of the control's own window: the press goes to the viewer, not to the control.
class VideoWindowHook {
public:
    ~VideoWindowHook() { remove(); }
    void install(HWND hooked, HWND notify);
    void remove();

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hooked = nullptr;
    HWND m_notify = nullptr;
    WNDPROC m_previous = nullptr;
};

class MediaPlayerHost : public CWindowImpl<MediaPlayerHost> {
public:
    DECLARE_WND_CLASS_EX(L"KIVO_MEDIA_PLAYER_HOST", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    MediaPlayerHost() = default;
    ~MediaPlayerHost() override;

    BEGIN_MSG_MAP(MediaPlayerHost)
    MESSAGE_HANDLER(WM_CREATE, onCreate)
    MESSAGE_HANDLER(WM_SIZE, onSize)
    MESSAGE_HANDLER(WM_USER, onUser)
    MESSAGE_HANDLER(WM_COMMAND, onCommand)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onLButtonDown)
    MESSAGE_HANDLER(WM_ACTIVATE, onActivate)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    END_MSG_MAP()

    // put_URL, then the controls' play; true when the player took the address.
    bool play(const wchar_t* url);
    MediaPlayer* player() const { return m_player; }
    bool loadingBoxShown() const { return m_loadingBoxShown != 0; }
    // The loading box's own loop is running inside this window's message.
    bool inLoadingBox() const { return m_inLoadingBox != 0; }
    MediaPlayerEventSink& events() { return m_events; }

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onUser(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onActivate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void showLoadingBox();

    HWND m_axWindow = nullptr;
    VideoWindowHook m_videoHook;
    MediaPlayer* m_player = nullptr;
    MediaPlayerEventSink m_events;
    DWORD m_adviseCookie = 0;
    uint8_t m_loadingBoxShown = 0;
    uint8_t m_inLoadingBox = 0;
};
