// The protocol between an info window and whoever asks for it: the source knows the target marker and the
// text, prepares the window and hears its events.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class BasicString;
class InfoWindow;
class MapOverlay;

// Result codes of the source's operations.
constexpr int32_t kInfoWindowHandled = 1;
// attach laid the window out itself; the window skips its own layout.
constexpr int32_t kInfoWindowLaidOut = 10;
// The window was tapped.
constexpr int32_t kInfoWindowEventTap = 100;

class InfoWindowSource : public BaseObject {
public:
    virtual int32_t onClosed(InfoWindow* window) = 0;
    virtual int32_t attach(InfoWindow* window) = 0;
    virtual int32_t onEvent(InfoWindow* window, int32_t event) = 0;
    virtual MapOverlay* target() = 0;
    // The text the window shows (not retained for the caller).
    virtual BasicString* content() = 0;
};

// The shared attach: the window's parent and coordinate become the target's, its offset the target's anchor
// when that is defined, and its content the source's text. Answers 1.
int32_t attachToTarget(InfoWindowSource* source, InfoWindow* window);
