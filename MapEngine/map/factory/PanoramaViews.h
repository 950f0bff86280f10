// The panorama view factory's products that the engine owns: the walker control with its button and the
// panorama point marker. The panorama service's factory hands them out.
#pragma once

#include "foundation/geo/CoordPoint.h"

class StrevioPointMarker;
class WalkerControl;

// Button image 1420 (image 5 = 1421 while the walker is in use), shown; the control's z order 5.0.
// One reference for the caller.
WalkerControl* createWalkerControlView();
// Image 1410 at the point, z order 2.0. One reference for the caller.
StrevioPointMarker* createStrevioPointMarkerAt(const CoordPoint& point);
