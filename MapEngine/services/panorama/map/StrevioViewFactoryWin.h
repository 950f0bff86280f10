// The panorama's view factory of the handset: the walker with its images and window, and the walker
// control.
#pragma once

#include "foundation/engine/EngineSeams.h"

// The panorama view factory: the walker with its images and window, and the walker control.
class StrevioViewFactoryWin : public seam::StrevioViewFactory {
public:
    static seam::StrevioViewFactory* make(); // one reference for the caller

    seam::PlacedView* createWalkerOverlay() override;
    seam::PlacedView* createWalkerControl() override;
};
