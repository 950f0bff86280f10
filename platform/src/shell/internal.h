// Shared inside the shell area: the geometry of the bars and the state of the input panel.
#pragma once

#include <mutex>

#include "platform/shell.h"
#include "platform/win.h"

namespace platform::shell {

constexpr int kBarHeight = 52;     // the task bar and the menu bar
constexpr int kSipPanelHeight = 248; // the input panel above the menu bar
constexpr int kSipButtonWidth = 80;

// Lays the bars out again for the current screen size (after an orientation change).
void layoutBars();
// The rectangle of the input panel when it is up, and the work area left above it.
RECT sipPanelRect();
void resetSip();

} // namespace platform::shell
