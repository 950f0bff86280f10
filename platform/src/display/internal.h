// The display's parts: the SDL2 presenter and the script player, both run from the UI thread's wait hook.
#pragma once

#include <cstdint>

namespace platform::display {

// SDL2 presenter.
bool sdlOpen(int width, int height);
void sdlClose();
bool sdlActive();
void sdlPump(uint32_t waitMs); // handles events (waiting up to waitMs for one) and shows new pixels

// Script player: plays what is due when the UI thread is idle. Returns how long the caller may wait
// before the next step is due (0: call again at once; UINT32_MAX: nothing scheduled).
bool scriptLoaded();
uint32_t scriptStep();

} // namespace platform::display
