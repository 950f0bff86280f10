// Small steps the view factories share: the pin shadow, the scale spring of popping views, and moving the
// map so that a screen rectangle becomes visible.
#pragma once

#include "foundation/geo/Geometry.h"
#include "map/infowindow/InfoWindowRoles.h"

class ImageBox;
class MapViewEntry;
struct TextLabelStyle;

// An autoreleased box of image 1000 with its anchor.
ImageBox* createPinImageBox();
// The entry's visibility animation becomes a new scale spring.
void applyScaleSpring(MapViewEntry* entry);

// The info window's scale spring, bubble background, text margins and colour, hit margin, badge and z order.
void dressInfoWindow(MapViewEntry* window, InfoWindowDressing* parts);

// Pans the camera (animated) so that the rect (view coordinates) lies inside the view, clear of a shown info
// panel; false when nothing had to move, for an empty rect, or, with requireOverlap, for a rect wholly off
// the view.
bool scrollRectIntoView(const Rect& rect, bool requireOverlap);
