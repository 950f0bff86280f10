// What the main frame and the start-up call of parts that live elsewhere: the network connection and the
// current position, installed by their owners (and by tests, with fakes), and the message box.
#pragma once

#include <functional>

#include "toolkit/MessageBoxWindow.h"

struct AppLinks {
    // Starts a connection attempt; false when it cannot be started. Unset: the program runs without one.
    std::function<bool()> startConnection;
    // Stops the connection and its worker (the exit sequence).
    std::function<void()> stopConnection;
    // Centres the map on a position (the current-position flow's centring).
    std::function<void(double latitude, double longitude)> centreOnPosition;
    // Closes the GPS device and frees its manager (the main frame's WM_DESTROY).
    std::function<void()> closeGps;
    // Where the start-up's and the frame's boxes go; unset: showMessageBox.
    std::function<int(const wchar_t* text, const wchar_t* title, int style)> messageBox;
};

// A box through the installed link: text, title, style, no options; the answer as showMessageBox's.
int appMessageBox(const wchar_t* text, const wchar_t* title, int style);

AppLinks& appLinks();
