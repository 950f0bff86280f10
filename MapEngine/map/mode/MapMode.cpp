#include "map/mode/MapMode.h"

#include "foundation/core/NotificationCenter.h"

namespace {
// The program's one map mode, read and changed on the UI thread.
struct MapModeState {
    int32_t current = kMapModeNone;
    int32_t previous = kMapModeNone;
} gMapMode;
} // namespace

int32_t getMapMode() {
    return gMapMode.current;
}

int32_t previousMapMode() {
    return gMapMode.previous;
}

void setMapMode(int32_t mode) {
    if (mode == gMapMode.current) {
        return;
    }
    gMapMode.previous = gMapMode.current;
    gMapMode.current = mode;
    postNotification(kNotificationMapModeChanged);
}

bool isRouteMode(int32_t mode) {
    return mode == kMapModeCarRoute || mode == kMapModeTransitRoute;
}
