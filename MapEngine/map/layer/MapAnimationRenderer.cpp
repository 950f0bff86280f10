#include "map/layer/MapAnimationRenderer.h"

#include <cstdio>

#include "foundation/core/Log.h"
#include "map/anim/Animation.h"
#include "map/graphics/GraphicsContext.h"

namespace {

constexpr int32_t kTransformType = 1;

float valueOf(const AnimationTransform* t, int32_t index) {
    return static_cast<float>(t->valueAt(index));
}

GraphicsContext* contextOrReport() {
    GraphicsContext* context = currentGraphicsContext();
    if (!context) {
        logError(L"NO graphicsContext");
    }
    return context;
}

// The first transform operation of the list that the filter takes (any kind without one); items of
// another type before it are reported and skipped.
AnimationTransform* firstTransform(AnimationTransformList* transforms, int32_t kind) {
    for (int32_t i = 0; i < transforms->count(); ++i) {
        AnimationTransform* t = transforms->at(i);
        if (!t) {
            continue;
        }
        if (t->type() != kTransformType) {
            std::fprintf(stderr, "Unknown type : %d\n", t->type());
            continue;
        }
        if (kind == 0 || t->kind() == kind) {
            return t;
        }
    }
    return nullptr;
}

} // namespace

void MapAnimationRenderer::apply(AnimationTransformList* transforms) {
    GraphicsContext* g = contextOrReport();
    AnimationTransform* t = g && transforms ? firstTransform(transforms, 0) : nullptr;
    if (!t) {
        return;
    }
    float a = valueOf(t, 0), b = valueOf(t, 1), c = valueOf(t, 2), d = valueOf(t, 3);
    switch (t->kind()) {
    case kTransformRotate:
        g->rotate(d, a, b, c);
        break;
    case kTransformScale:
        g->scale(a, b, c);
        break;
    case kTransformTranslate:
        if (c != 0) {
            g->rotate(-90, 1, 0, 0);
            g->translate(0, 0, c);
            g->rotate(90, 1, 0, 0);
        }
        g->translate(a, b, 0);
        break;
    default:
        std::fprintf(stderr, "Unknown op : %d\n", t->kind());
        break;
    }
}

void MapAnimationRenderer::applyTilted(AnimationTransformList* transforms) {
    GraphicsContext* g = contextOrReport();
    if (!g || !transforms) {
        return;
    }
    AnimationTransform* t = firstTransform(transforms, kTransformTranslate);
    if (!t) {
        apply(transforms);
        return;
    }
    float a = valueOf(t, 0), b = valueOf(t, 1), c = valueOf(t, 2);
    if (c != 0) {
        g->rotate(-90, 1, 0, 0);
        g->rotate(45, 0, 1, 0);
        g->translate(0, 0, c);
        g->rotate(-45, 0, 1, 0);
        g->rotate(90, 1, 0, 0);
    }
    g->translate(a, b, 0);
}
