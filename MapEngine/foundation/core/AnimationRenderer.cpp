#include "foundation/core/AnimationRenderer.h"

#include "foundation/core/Log.h"

namespace {

// Stands in until the map installs its renderer: drawing before then is reported, not done.
class DefaultAnimationRenderer : public AnimationRenderer {
public:
    void apply(AnimationTransformList*) override { logInfo(L"Please set animation renderer."); }
    void applyTilted(AnimationTransformList*) override { logInfo(L"Please set animation renderer."); }
};

AnimationRenderer* gRenderer = nullptr;

} // namespace

AnimationRenderer* animationRenderer() {
    if (gRenderer) {
        return gRenderer;
    }
    // Kept for the life of the process, apart from the holder, so installing a renderer never frees it.
    static AnimationRenderer* const fallback = new DefaultAnimationRenderer();
    return fallback;
}

void setAnimationRenderer(AnimationRenderer* renderer) {
    setRetained(gRenderer, renderer);
}
