// The program's map mode, shared by every screen and service: the plain map, a place search, or one of the
// two kinds of route. The main frame changes it; a change is posted as a notification, which also
// dismisses the info-panel messages of the mode that ended.
#pragma once

#include <cstdint>

constexpr int32_t kMapModeNone = 0;
constexpr int32_t kMapModeSearch = 100;
constexpr int32_t kMapModeCarRoute = 200;
constexpr int32_t kMapModeTransitRoute = 201;

// Posted on the notification centre when the mode changes.
constexpr int32_t kNotificationMapModeChanged = 10;

int32_t getMapMode();
int32_t previousMapMode();
// An unchanged mode does nothing; otherwise the old mode becomes the previous one and the change is
// posted.
void setMapMode(int32_t mode);
// 200 and 201.
bool isRouteMode(int32_t mode);
