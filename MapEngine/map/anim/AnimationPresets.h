// The animations the views use. Each factory hands its one reference to the caller, who releases it.
#pragma once

#include "map/anim/Animation.h"

ApproachAnimation* createApproachAnimation(double rate);
// A spring on the scale (components 0 and 1): 3 sub-steps, mass 0.4, damping 4.0, kept when finished.
SpringAnimation* createScaleSpring();
SpringAnimation* createScaleSpringFromTo(double from, double to);
// The same spring driving the vertical lift (translate component 2).
SpringAnimation* createJumpSpring(double from, double to);
// A timed, eased lift (translate component 2).
TimedValueAnimation* createTimedJump(double duration);
