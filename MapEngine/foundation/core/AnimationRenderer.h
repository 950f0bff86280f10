// The process-wide holder of the current animation renderer.
#pragma once

#include "foundation/core/BaseObject.h"

class AnimationTransformList;

// Applies a running animation's transforms before an entry draws itself; the map installs the real one.
class AnimationRenderer : public BaseObject {
public:
    virtual void apply(AnimationTransformList* transforms) = 0;
    virtual void applyTilted(AnimationTransformList* transforms) = 0;
};

// The current renderer; until one is set, a default whose operations log "Please set animation renderer.".
AnimationRenderer* animationRenderer();
// Retaining setter of the global; null brings the default back.
void setAnimationRenderer(AnimationRenderer* renderer);
