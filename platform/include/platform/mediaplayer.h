// The media player control and the ActiveX host window that holds it ("AtlAxWin90").
//
// A host window created with the player's class id as its text makes the player and its own video window
// (the host's first child). The player plays a URL into that window, scaled to it, with no buttons; its
// open and play states, buffering and errors reach an advised MediaPlayerEvents on the UI thread, and a
// tap on the video is a Click (the video window also gets the WM_LBUTTONDOWN, so a subclass can take it).
// On Linux the player is GStreamer's playbin; without it (or without a plugin it needs to start) the
// host window's creation fails, as on a handset without the player.
#pragma once

#include <string>

#include "platform/win.h"

#define ATLAXWIN_CLASS L"AtlAxWin90"
#define MEDIA_PLAYER_CLSID_TEXT L"{6BF52A52-394A-11d3-B153-00C04F79FAA6}"

// Open states (OpenStateChange) and play states (PlayStateChange) as the player numbers them.
enum WMPOpenState {
    wmposUndefined = 0,
    wmposPlaylistOpenNoMedia = 6,
    wmposMediaChanging = 7,
    wmposMediaLocating = 8,
    wmposMediaConnecting = 10,
    wmposMediaLoading = 11,
    wmposMediaWaiting = 12,
    wmposMediaOpen = 13,
};
enum WMPPlayState {
    wmppsUndefined = 0,
    wmppsStopped = 1,
    wmppsPaused = 2,
    wmppsPlaying = 3,
    wmppsBuffering = 6,
    wmppsReady = 10,
};

// What the player reports; every call comes on the UI thread, from the host window's messages.
struct MediaPlayerEvents {
    virtual void OpenStateChange(long state) = 0;
    virtual void PlayStateChange(long state) = 0;
    virtual void Buffering(bool start) = 0;
    virtual void Error() = 0;
    virtual void MediaError() = 0;
    virtual void Click(short button, short shift, long x, long y) = 0;

protected:
    ~MediaPlayerEvents() = default;
};

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    // put_URL: false for an empty or unusable address; playing starts with play().
    virtual bool putUrl(const std::wstring& url) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    virtual void putUiMode(const std::wstring& mode) = 0; // "none": no buttons or status bar
    virtual void putStretchToFit(bool stretch) = 0;
    // One listener at a time; null detaches. The cookie of advise is 1.
    virtual bool advise(MediaPlayerEvents* events, DWORD* cookie) = 0;
    virtual void unadvise(DWORD cookie) = 0;
    // The state last reported, and whether a frame has been drawn since the last putUrl.
    virtual long playState() const = 0;
    virtual int framesShown() const = 0;
};

// Registers "AtlAxWin90" and the messages "WM_ATLGETHOST" and "WM_ATLGETCONTROL".
BOOL AtlAxWinInit();
// The control of a host window (its WM_ATLGETCONTROL answer), or null.
MediaPlayer* AtlAxGetControl(HWND host);
