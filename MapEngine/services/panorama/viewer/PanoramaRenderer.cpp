/*
 * Draws each frame of the viewer from the state StrevioMain holds, through one drawer shared by
 * the whole process. A frame steps the held motion, sets the camera from pitch and heading, draws
 * the photograph with its arrows or a plain loading sphere, and ends with the overlays and the
 * logo. Drawing an arrow also projects it to the screen and stores the position in the viewer's
 * link, where the overlay pass of the same frame and the viewer's later touch search read it.
 */
#include "services/panorama/viewer/PanoramaRenderer.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "map/gl/GlUtils.h"
#include "services/panorama/viewer/StrevioMain.h"

namespace {

Graphics3DOpenGles2* gDrawer = nullptr;

constexpr double kToRadians = 0.017453292519943295;
// Stored instead of a screen position when a link's arrow cannot be placed.
// StrevioMain::findLinkAt compares with the same number written out, so the two must change
// together.
constexpr int32_t kOffScreen = -10000;

Color rgba(int r, int g, int b, int a) {
    Color c;
    c.set(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return c;
}

const float kLabelCoordinates[8] = {1, 0, 1, 1, 0, 0, 0, 1};
const float kIconCoordinates[8] = {1, 1, 1, 0, 0, 1, 0, 0};
const float kCaptionCoordinates[8] = {0, 1, 0, 0, 1, 1, 1, 0};
const float kButtonCoordinates[8] = {0, 0, 0, 1, 1, 0, 1, 1};

} // namespace

// The drawer's GL state (its program on the engine's program stack) lives exactly as long as the drawer:
// a program left on the stack would be the map's current program once the viewer has gone.
Graphics3DOpenGles2* PanoramaDrawer::instance() {
    if (!gDrawer) {
        // The reference taken here is the one destroy gives back. The first call comes from the
        // renderer's constructor, so a viewer can only be created with its GL context current.
        gDrawer = Graphics3DOpenGles2::create();
        gDrawer->retain();
        gDrawer->initGlState();
    }
    return gDrawer;
}

Graphics3DOpenGles2* PanoramaDrawer::existing() {
    return gDrawer;
}

void PanoramaDrawer::destroy() {
    if (gDrawer) {
        gDrawer->terminate();
    }
    releaseAndClear(gDrawer);
}

PanoramaRenderer::PanoramaRenderer(StrevioMain* viewer) : _viewer(viewer) {
    PanoramaDrawer::instance();
}

PanoramaRenderer::~PanoramaRenderer() {
    delete _motion;
    _motion = nullptr;
    // StrevioMain::destroyDrawer may already have removed the drawer. Asking for the existing one
    // keeps teardown from making a new drawer just to delete a texture.
    if (Graphics3DOpenGles2* drawer = PanoramaDrawer::existing()) {
        drawer->deleteTexture(&_thumbnailTexture);
    }
    PanoramaDrawer::destroy();
}

void PanoramaRenderer::releaseTextures() {
    if (Graphics3DOpenGles2* drawer = PanoramaDrawer::existing()) {
        drawer->deleteTexture(&_thumbnailTexture);
    }
    _thumbnailTexture = 0;
}

void PanoramaRenderer::makeThumbnailTexture() {
    Graphics3DOpenGles2* drawer = PanoramaDrawer::instance();
    drawer->deleteTexture(&_thumbnailTexture);
    _thumbnailTexture = drawer->createRgb565Texture(kPanoramaThumbnailWidth, kPanoramaThumbnailHeight,
                                                    _viewer->thumbnailPixels);
    drawer->clampTextureEdges();
}

bool PanoramaRenderer::startIntro(float startX, float targetX, float startY, float targetY,
                                  int32_t endValue) {
    if (_motion) {
        return false;
    }
    _motion = new IntroTurnMotion(_viewer, startX, targetX, startY, targetY, endValue);
    return true;
}

bool PanoramaRenderer::startForward(float turn, float pitch, int32_t endValue) {
    if (_motion) {
        return false;
    }
    _motion = new ForwardMotion(_viewer, turn, pitch, endValue);
    return true;
}

// Advances the motion by one frame and does nothing more while step returns false. Once it returns
// true, the end value goes to the viewer and the motion is deleted, so that startIntro or
// startForward can succeed again.
void PanoramaRenderer::stepMotion() {
    if (!_motion || !_motion->step()) {
        return;
    }
    _viewer->introStatus = _motion->endValue();
    _viewer->loadState = kLoadMotionEnded;
    // 4 is the end value that StrevioMain::onPhotoInfo gives the forward motion; the intro has 3.
    // With needsRedraw off, StrevioMain::step does no work until the next thumbnail has been
    // decoded or has failed.
    if (_motion->endValue() == 4) {
        _viewer->needsRedraw = false;
    }
    delete _motion;
    _motion = nullptr;
}

void PanoramaRenderer::drawFrame(bool overlaysHidden) {
    Graphics3DOpenGles2* g = PanoramaDrawer::instance();
    const PanoramaFrustum& f = _viewer->frustum;
    g->beginFrame();
    g->setFrustum(f.left, f.right, f.bottom, f.top, kNearDistance, kFarDistance);
    g->clear(GL_COLOR_BUFFER_BIT);
    // The forward motion's translation moves this frame's camera (the matrix is loaded afresh each frame).
    stepMotion();
    const bool moving = _motion != nullptr;
    g->save();
    g->translate(0, 0, -kCameraDistance);
    g->rotate(90, 0, 0, 1);
    g->rotate(180, 1, 0, 0);
    const float pitch = _viewer->pitch;
    // Looking down also shifts the scene along y: at pitch -30 by sin(-30) x 819.2 = -409.6. The
    // shift is zero at pitch 0, so the view does not jump when the sign changes.
    if (pitch < 0) {
        g->translate(0, static_cast<float>(std::sin(pitch * kToRadians) * 819.2), 0);
    }
    g->rotate(pitch, -1, 0, 0);
    g->rotate(_viewer->heading, 0, 1, 0);
    // A running motion and the first load are tested before overlaysHidden, so in both cases the
    // caption and buttons are drawn even if the caller asked to hide them.
    if (moving) {
        spherePass();
        overlayPass(true, true);
    } else if (!_viewer->photoLoaded && _viewer->firstLoad) {
        loadingSphere();
        g->setOrtho(0, 480, 0, 800, -1, 1);
        overlayPass(false, true);
    } else if (overlaysHidden) {
        spherePass();
        overlayPass(true, false);
    } else {
        spherePass();
        overlayPass(true, true);
    }
    drawLogo();
    g->restore();
}

void PanoramaRenderer::spherePass() {
    Graphics3DOpenGles2* g = PanoramaDrawer::instance();
    PanoramaTileSlots& slots = _viewer->tileSlots;
    if (_thumbnailTexture > 0) {
        g->save();
        g->cullFace(GL_BACK);
        g->rotate(-180, 1, 0, 0);
        g->rotate(180, 0, 1, 0);
        glBindTexture(GL_TEXTURE_2D, _thumbnailTexture);
        for (int32_t i = 0; i < 32; ++i) {
            const int32_t slot = slots.coveredSlotAt(i);
            if (slot < 0) {
                continue;
            }
            // The two rotations above add up to a half turn about z, so the patch comes from the
            // mirrored column and row: slot 10 (column 2, row 1) uses patch 21 (column 5, row 2).
            const int32_t j = 31 - slot;
            g->drawStripWithCurrentTexture(0, _viewer->tilePatches[j].vertices,
                                           _viewer->sphereMesh.thumbnailCoordinates[j], kPatchVertices);
        }
        g->restore();
    }
    g->save();
    GlUtils::enableColorArray(false);
    for (int32_t i = 0; i < slots.visibleCount(); ++i) {
        const int32_t t = slots.visibleAt(i);
        if (t >= 0 && _viewer->tilePatches[t].hasTexture) {
            g->drawBoundTexturedStrip(_viewer->tilePatches[t].texture, _viewer->tilePatches[t].vertices,
                                      _viewer->sphereMesh.tileCoordinates, kPatchVertices);
        }
    }
    g->restore();
    drawArrows();
}

void PanoramaRenderer::drawArrows() {
    Graphics3DOpenGles2* g = PanoramaDrawer::instance();
    PanoramaArrowModel& model = _viewer->arrowModel;
    g->save();
    g->rotate(180, 0, 1, 0);
    // One arrow model is laid anew for each link, so an arrow must be drawn before the next link
    // is prepared. With the photograph at 90 degrees and a link at 30, turn is 60: the model gets
    // -60 and the matrix is rotated by 60.
    for (size_t k = 0; k < _viewer->current.links.size(); ++k) {
        g->save();
        const float turn = _viewer->current.angle - _viewer->current.links[k].pan;
        model.liftAnchor(_viewer->heading, -turn);
        model.layArrow();
        g->rotate(turn, 0, 1, 0);
        g->drawTriangle(0, model.anchor(), rgba(54, 34, 166, 112));
        drawArrow(static_cast<int32_t>(k));
        g->restore();
    }
    g->restore();
}

void PanoramaRenderer::drawArrow(int32_t k) {
    Graphics3DOpenGles2* g = PanoramaDrawer::instance();
    const PanoramaArrowModel& model = _viewer->arrowModel;
    StrevioPhotoRecord& link = _viewer->current.links[static_cast<size_t>(k)];
    Color fill;
    fill.set(1.0f, 1.0f, 1.0f, static_cast<float>(k / 255));
    g->drawIndexedStrip(0, model.arrow(), fill, PanoramaArrowModel::kFillIndices);
    // The outline stops at the same pitch at which overlayPass moves labels and icons away. Its
    // call takes no vertices and relies on those of the strip drawn just before.
    if (_viewer->pitch > -25) {
        g->drawIndexedOutline(1.0f, rgba(30, 30, 130, 200), PanoramaArrowModel::kOutlineIndices);
    }
    int32_t viewport[4];
    float modelView[16], projection[16];
    // The matrices must be read while this link's rotation and the perspective projection are
    // still set; overlayPass replaces the projection later in the frame.
    g->getPickingMatrices(viewport, modelView, projection);
    const ScreenViewport view{viewport[0], viewport[1], viewport[2], viewport[3]};
    const float* tip = model.arrow();
    float x = 0, y = 0, z = 0;
    // The tip places the label, vertex 7 the icon. The tip may lie a little deeper (1.2 against
    // 1.0), so a label can remain when its icon is already marked off screen.
    if (projectToScreen(tip[0], tip[1], tip[2], modelView, projection, view, &x, &y, &z) && z > 0 &&
        z < 1.2f) {
        link.labelX = static_cast<int32_t>(x);
        link.labelY = static_cast<int32_t>(y);
    } else {
        link.labelX = link.labelY = kOffScreen;
    }
    const float* middle = model.arrow() + 7 * 3;
    if (projectToScreen(middle[0], middle[1], middle[2], modelView, projection, view, &x, &y, &z) && z > 0 &&
        z < 1.0f) {
        link.iconX = static_cast<int32_t>(x);
        link.iconY = static_cast<int32_t>(y);
    } else {
        link.iconX = link.iconY = kOffScreen;
    }
}

void PanoramaRenderer::overlayPass(bool labels, bool captionAndButtons) {
    Graphics3DOpenGles2* g = PanoramaDrawer::instance();
    g->setOrtho(0, 480, 0, 800, -1, 1);
    if (labels) {
        const bool hidden = _viewer->pitch <= -25;
        const size_t count = _viewer->current.links.size();
        // Labels and icons belong to links by index. StrevioMain::destroyDrawer empties both lists
        // but leaves the links, so each loop also stops at the end of its own list.
        for (size_t k = 0; k < count && k < _viewer->linkLabels.size(); ++k) {
            const StrevioPhotoRecord& link = _viewer->current.links[k];
            const StrevioTextLabel& label = _viewer->linkLabels[k];
            if (!label.visible || label.texture == 0 || link.labelX == kOffScreen) {
                continue;
            }
            // At pitch -25 and below the quad goes to -450: being 64 wide it ends at -386, outside
            // the 0 to 480 range, and nothing shows.
            const float x = hidden ? -450.0f : static_cast<float>(link.labelX - 12);
            const float y = hidden
                                ? -450.0f
                                : static_cast<float>(link.labelY > 400 ? link.labelY + 12 : link.labelY - 78);
            g->save();
            g->drawTexturedQuad(x, y, 64, 16, label.texture, kLabelCoordinates);
            g->restore();
        }
        for (size_t k = 0; k < count && k < _viewer->linkIcons.size(); ++k) {
            const StrevioPhotoRecord& link = _viewer->current.links[k];
            const StrevioTexture& icon = _viewer->linkIcons[k];
            if (icon.texture == 0 || link.iconX == kOffScreen) {
                continue;
            }
            const float x = hidden ? -450.0f : static_cast<float>(link.iconX + 20);
            const float y = hidden ? -450.0f : static_cast<float>(link.iconY - 27);
            g->save();
            g->drawTexturedQuad(x, y, 32, 32, icon.texture, kIconCoordinates);
            g->restore();
        }
    }
    if (!captionAndButtons) {
        return;
    }
    g->save();
    // Moves the origin to the opposite corner, so a point (x, y) lands at (480 - x, 800 - y).
    // Buttons pass their y first: one with x 721 and y 76 has its corner at (404, 79).
    g->translate(480, 800, 0);
    g->rotate(180, 0, 0, 1);
    const StrevioWidgetText* caption = _viewer->captionTexts.get();
    if (_viewer->captionVisible && caption && caption->texture != 0) {
        g->save();
        g->drawTexturedQuad(0, 0, static_cast<float>(caption->width), static_cast<float>(caption->height),
                            caption->texture, kCaptionCoordinates);
        g->restore();
    }
    for (const StrevioButton& button : _viewer->buttons) {
        // Neither texture stands in for the other: a pressed button without a pressed texture is
        // not drawn.
        const uint32_t texture = button.pressed ? button.pressedTexture : button.normalTexture;
        if (!button.visible || texture == 0) {
            continue;
        }
        g->save();
        g->drawTexturedQuad(static_cast<float>(button.y), static_cast<float>(button.x),
                            static_cast<float>(button.width), static_cast<float>(button.height), texture,
                            kButtonCoordinates);
        g->restore();
    }
    g->restore();
}

void PanoramaRenderer::drawLogo() {
    const StrevioRect& logo = _viewer->logo;
    if (logo.texture == 0) {
        return;
    }
    Graphics3DOpenGles2* g = PanoramaDrawer::instance();
    g->setOrtho(0, 480, 0, 800, -1, 1);
    g->save();
    g->translate(480, 800, 0);
    g->rotate(180, 0, 0, 1);
    g->save();
    g->drawTexturedQuad(static_cast<float>(logo.y), static_cast<float>(logo.x),
                        static_cast<float>(logo.width), static_cast<float>(logo.height), logo.texture,
                        kButtonCoordinates);
    g->restore();
    g->restore();
}

// Takes the photograph's place until the first information has arrived. It needs no texture, only
// the mesh's vertices, turned by the same half turn as the thumbnail.
void PanoramaRenderer::loadingSphere() {
    Graphics3DOpenGles2* g = PanoramaDrawer::instance();
    g->save();
    g->cullFace(GL_BACK);
    g->rotate(-180, 1, 0, 0);
    g->rotate(180, 0, 1, 0);
    g->drawShadedStrips(0, _viewer->sphereMesh.sphere, kSphereVertices, _viewer->sphereMesh.ring,
                        kRingVertices);
    g->restore();
}
