// The current-position flow: the GPS question, one fix under the waiting box, then the map centred on the
// fix with its address in the info panel and the location marker on it. The main frame starts it for the
// toolbar's button (message 2025) and for command 32782; the route-search input asks only for the fix.
#pragma once

#include "platform/win.h"

// The whole flow; true when a fix was obtained.
bool startCurrentPositionSearch(HWND window);
// The part after the GPS question: GPS on with the waiting box, then the fix; true with one.
bool getCurrentGpsPosition(HWND window, double* latitude, double* longitude);
// On: the GPS starts for the window and the waiting box runs (its result is kept by the manager); off: the
// device closes. 1 on success, 0 when the device cannot be opened (the settings' flag stays as it was).
int setGpsEnabled(HWND window, bool on);
// The main frame's answer to a fix: the map centred on it.
void centreMapOnFix(HWND window);
// Centres the map on a WGS84 position once its address is known; false (the map stays) without one.
bool centreMapOnPosition(double latitude, double longitude);
// The question after a time-out; its first button asks the frame for the flow again.
void offerCurrentPositionRetry(HWND window);
