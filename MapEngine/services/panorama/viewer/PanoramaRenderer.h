// Draws the panorama viewer's frames through the process's one panorama graphics: the photograph on the
// inside of the sphere (thumbnail, then the tiles that have arrived), an arrow on the ground per link, and
// in screen space the links' labels and icons, the caption, the buttons and the logo.
#pragma once

#include <cstdint>

#include "map/anim/ViewMotion.h"
#include "map/graphics/Graphics3D.h"

class StrevioMain;

// The process-wide panorama graphics, made on first use with its GL state (in the current context, the
// viewer's); destroy terminates that state, in the same context.
class PanoramaDrawer {
public:
    static Graphics3DOpenGles2* instance();
    // Null before the first instance() and after destroy().
    static Graphics3DOpenGles2* existing();
    static void destroy();
};

class PanoramaRenderer {
public:
    explicit PanoramaRenderer(StrevioMain* viewer);
    ~PanoramaRenderer();
    PanoramaRenderer(const PanoramaRenderer&) = delete;
    PanoramaRenderer& operator=(const PanoramaRenderer&) = delete;

    void drawFrame(bool overlaysHidden);
    void makeThumbnailTexture();
    // Each holds a new motion unless one is held; false when one was.
    bool startIntro(float startX, float targetX, float startY, float targetY, int32_t endValue);
    bool startForward(float turn, float pitch, int32_t endValue);

    bool hasMotion() const { return _motion != nullptr; }
    uint32_t thumbnailTexture() const { return _thumbnailTexture; }
    // Drops the GL objects it holds (the context is going).
    void releaseTextures();

private:
    void stepMotion();
    void spherePass();
    void drawArrows();
    void drawArrow(int32_t k);
    void overlayPass(bool labels, bool captionAndButtons);
    void loadingSphere();
    void drawLogo();

    StrevioMain* _viewer;
    ViewMotion* _motion = nullptr;
    uint32_t _thumbnailTexture = 0;
};
