// The media-player host: the control, its events as messages, the loading box and the picture's hook.
#include "screens/cctv/MediaPlayerHost.h"

#include "core/App.h"
#include "screens/common/ScreenBox.h"
#include "toolkit/ShellFunctions.h"

// Posts instead of sending, so the player's callback returns before the host opens the loading
// box, whose loop runs inside onUser. Without a notify window the report is dropped.
void MediaPlayerEventSink::post(WPARAM what) {
    if (m_notifyWindow) {
        ::PostMessageW(m_notifyWindow, WM_USER, what, 0);
    }
}

void MediaPlayerEventSink::OpenStateChange(long state) {
    // One stream can report both states; while the box is up, showLoadingBox ignores the second.
    if (state == wmposMediaConnecting || state == wmposMediaOpen) {
        post(kVideoFetching);
    }
}

void MediaPlayerEventSink::PlayStateChange(long state) {
    if (state == wmppsBuffering) {
        m_buffering = 1;
    } else if (state == wmppsPlaying) {
        // Playing closes the box whether or not buffering came first: a stream that starts without it
        // would otherwise leave the box up with only its stopping button.
        m_buffering = 0;
        m_bufferingEnded = 0;
        post(kVideoFetched);
    } else if (state == wmppsStopped) {
        // When the stop comes from the box's own cancel, m_loadingBoxShown is already 0 and onUser
        // ignores this message.
        post(kVideoFetched);
    }
}

void MediaPlayerEventSink::Buffering(bool start) {
    if (!start) {
        m_bufferingEnded = 1;
    }
}

void MediaPlayerEventSink::Error() {
    post(kVideoFetched);
}

void MediaPlayerEventSink::MediaError() {
    post(kVideoFetched);
}

void MediaPlayerEventSink::Click(short, short, long, long) {
    setDisplayOrientation(0);
}

void VideoWindowHook::install(HWND hooked, HWND notify) {
    m_hooked = hooked;
    m_notify = notify;
    ::SetWindowLongW(hooked, GWL_USERDATA, (LONG_PTR)this);
    // The user data must be in place before the procedure is swapped, since proc looks its object
    // up there with the first message it gets.
    m_previous = (WNDPROC)::SetWindowLongW(hooked, GWL_WNDPROC, (LONG_PTR)&VideoWindowHook::proc);
}

// Called from onDestroy and from both destructors; m_hooked, cleared at the end, makes every later
// call do nothing. IsWindow covers a control window that was destroyed first. The old procedure
// goes back before the user data is cleared, so proc is not left running without its object.
void VideoWindowHook::remove() {
    if (m_hooked && ::IsWindow(m_hooked)) {
        ::SetWindowLongW(m_hooked, GWL_WNDPROC, (LONG_PTR)m_previous);
        ::SetWindowLongW(m_hooked, GWL_USERDATA, 0);
    }
    m_hooked = nullptr;
}

LRESULT CALLBACK VideoWindowHook::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* hook = (VideoWindowHook*)::GetWindowLongW(hwnd, GWL_USERDATA);
    if (!hook) {
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_LBUTTONDOWN) {
        ::SendMessageW(hook->m_notify, kLeaveFullScreenMessage, 0, 0);
        // Swallowed here, so the control's own procedure does not see the press.
        return 0;
    }
    return ::CallWindowProcW(hook->m_previous, hwnd, message, wParam, lParam);
}

MediaPlayerHost::~MediaPlayerHost() {
    m_videoHook.remove();
}

// Any -1 makes the window's creation fail. m_player is set only at the end, so play,
// showLoadingBox and onDestroy treat a half-built host as one without a player.
LRESULT MediaPlayerHost::onCreate(UINT, WPARAM, LPARAM, BOOL&) {
    AtlAxWinInit();
    RECT client;
    GetClientRect(&client);
    m_axWindow = ::CreateWindowExW(0, ATLAXWIN_CLASS, MEDIA_PLAYER_CLSID_TEXT, WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
                                   0, client.right, client.bottom, m_hWnd, nullptr, nullptr, nullptr);
    if (!m_axWindow) {
        return -1;
    }
    MediaPlayer* player = AtlAxGetControl(m_axWindow);
    if (!player) {
        ::DestroyWindow(m_axWindow);
        m_axWindow = nullptr;
        return -1;
    }
    player->putUiMode(L"none");
    // Set before advise, so that an event arriving as soon as the sink is connected has a window
    // to go to.
    m_events.m_notifyWindow = m_hWnd;
    if (!player->advise(&m_events, &m_adviseCookie)) {
        ::DestroyWindow(m_axWindow);
        m_axWindow = nullptr;
        return -1;
    }
    // The hook is optional: without a child window the video is still set up, but presses are not
    // passed to the parent.
    if (HWND video = ::GetWindow(m_axWindow, GW_CHILD)) {
        m_videoHook.install(video, ::GetParent(m_hWnd));
    }
    player->putStretchToFit(true);
    m_player = player;
    return 0;
}

LRESULT MediaPlayerHost::onSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (m_axWindow) {
        ::SetWindowPos(m_axWindow, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOMOVE | SWP_NOZORDER);
    }
    return 0;
}

bool MediaPlayerHost::play(const wchar_t* url) {
    if (!m_player || !m_player->putUrl(url)) {
        return false;
    }
    m_player->play();
    return true;
}

void MediaPlayerHost::showLoadingBox() {
    if (m_loadingBoxShown || !m_player) {
        return;
    }
    // Raised before the box opens, because kVideoFetched is handled while screenMessageBox is
    // still running and onUser closes the box only if this flag is up.
    m_loadingBoxShown = 1;
    MessageBoxOptions options;
    options.firstButtonText = L"취소";
    options.showAnimation = 1;
    m_inLoadingBox = 1;
    const int answer =
        screenMessageBox(loadString(kCctvLoadingString), loadString(kCctvTitleString), kMessageBoxOneButton, &options);
    m_inLoadingBox = 0;
    // The flag tells a cancel from a close by onUser, which clears it first: answer 0 with the
    // flag still 1 stops the player, with the flag at 0 the stream goes on. m_player is tested
    // again because onDestroy may have run during the box's loop.
    if (answer == 0 && m_loadingBoxShown && m_player) {
        m_loadingBoxShown = 0;
        m_player->stop();
    }
}

LRESULT MediaPlayerHost::onUser(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == kVideoFetching) {
        showLoadingBox();
    } else if (wParam == kVideoFetched && m_loadingBoxShown) {
        m_loadingBoxShown = 0; // first, so that the box's return knows it was closed for it
        closeMessageBox();
    }
    return 0;
}

LRESULT MediaPlayerHost::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const WORD id = LOWORD(wParam);
    if (id == IDOK || id == 100) {
        ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    }
    return 0;
}

LRESULT MediaPlayerHost::onLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    setDisplayOrientation(0);
    return 0;
}

// Draws nothing, but the BeginPaint and EndPaint pair validates the window; without it WM_PAINT
// would keep coming.
LRESULT MediaPlayerHost::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// WM_DESTROY reaches a parent before its children are destroyed, so the hooked window and the
// control still exist here. The sink is disconnected before stop, so that stopping sends no more
// events to it.
LRESULT MediaPlayerHost::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    m_videoHook.remove();
    if (m_player) {
        m_player->unadvise(m_adviseCookie);
        m_player->stop();
        m_player->close();
        m_player = nullptr;
    }
    m_axWindow = nullptr; // a child: it goes with this window
    return 0;
}
