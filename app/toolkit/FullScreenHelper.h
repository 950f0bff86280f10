// Taking a window over the whole screen (task bar, input-panel button and menu bar out of the way) and
// giving the screen back to the shell. A window keeps one of these while it is in full screen.
#pragma once

#include <cstdint>

#include "platform/win.h"

class FullScreenHelper {
public:
    // Stores the flag, then hides the task bar and the input-panel button, parks the menu bar and moves
    // the window over the whole screen (for on = 1).
    void setFullScreen(HWND window, HWND menuBar, int on);
    // Gives the task bar and the input-panel button back to the shell.
    void restoreTaskBar();
    void showTaskBar(HWND window, int hide);
    bool isLegacySmartphone();
    void placeMenuBar(HWND menuBar, int on);
    void resizeToWorkArea(HWND window, int on);

    int32_t fullScreen() const { return m_fullScreen; }

private:
    int32_t m_fullScreen = 0;
};
