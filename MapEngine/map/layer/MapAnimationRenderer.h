// Applies a map view entry's running transform to the current graphics context before the entry draws.
#pragma once

#include "foundation/core/AnimationRenderer.h"

class MapAnimationRenderer : public AnimationRenderer {
public:
    MapAnimationRenderer() = default;

    // The first transform operation of the list only.
    void apply(AnimationTransformList* transforms) override;
    // The first translate, lifted along the diagonal (the shadows of image markers); apply without one.
    void applyTilted(AnimationTransformList* transforms) override;

protected:
    ~MapAnimationRenderer() override = default;
};
