/*
 * Runs the viewer: it loads a photograph's information, streams its images and turns input into
 * movement. An answer fills the current record and its links; the first one also starts the
 * images, the thumbnail before the tiles. step, called every tick, turns a decoded thumbnail into
 * a texture, eases pan and zoom, and then uploads one decoded tile or requests the next. Tiles
 * share one pixel buffer, so a single tile is under way at a time, and a generation number keeps
 * reports for dropped images out.
 */
#include "services/panorama/viewer/StrevioMain.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "map/image/PanoramaImageLoader.h"
#include "services/model/StrevioModels.h"
#include "services/request/ApiRequest.h"
#include "services/request/ServiceHosts.h"

namespace {

StrevioMain* gViewer = nullptr;

const wchar_t* const kNetworkError = L"\xB124\xD2B8\xC6CC\xD06C \xC624\xB958\xC785\xB2C8\xB2E4.";

std::wstring textOf(BasicString* s) {
    return s ? std::wstring(s->c_str()) : std::wstring();
}

} // namespace

// ---- the information loader ----

StrevioPhotoInfoLoader::~StrevioPhotoInfoLoader() {
    releaseExecutor();
}

void StrevioPhotoInfoLoader::releaseExecutor() {
    if (_executor) {
        // The listener is removed first, so that an executor still held elsewhere cannot call back
        // into this loader after it has let go.
        _executor->setListener(nullptr);
        releaseAndClear(_executor);
    }
}

bool StrevioPhotoInfoLoader::request(const std::wstring& id) {
    releaseExecutor();
    ApiRequest request;
    request.setType(kApiRequestStrevioInfo);
    request.addStrevioByIdParams(BasicString::createFromStdString(id));
    BasicString* url = request.buildUrl();
    _executor = ApiRequestExecutor::create();
    _executor->setListener(this);
    // A request that cannot start takes the same path as a network failure. The viewer hears of it
    // before loadPhoto goes on, so photoLoaded is already false there.
    if (!url || _executor->start(url, kApiRequestStrevioInfo) != 0) {
        onError(nullptr, _executor);
        return false;
    }
    return true;
}

void StrevioPhotoInfoLoader::onError(NetError*, ApiRequestExecutor*) {
    if (_viewer) {
        _viewer->onPhotoInfoError();
    }
}

void StrevioPhotoInfoLoader::onResult(BasicString*, ApiRequestType, bool ok) {
    StrevioStreet* street = ok && _executor ? dynamic_cast<StrevioStreet*>(_executor->result()) : nullptr;
    if (!_viewer) {
        return;
    }
    if (street) {
        // The answer lives with the executor: keep it while the viewer reads it.
        street->retain();
        _viewer->onPhotoInfo(street);
        street->release();
    } else {
        _viewer->onPhotoInfoError();
    }
}

// ---- life ----

StrevioMain* StrevioMain::instance() {
    if (!gViewer) {
        gViewer = new (std::nothrow) StrevioMain();
    }
    return gViewer;
}

void StrevioMain::destroyInstance() {
    delete gViewer;
    gViewer = nullptr;
}

StrevioMain::StrevioMain() : frustum(frustumForZoom(1.0f)) {
    sphereMesh.build(tilePatches);
    renderer = std::make_unique<PanoramaRenderer>(this);
}

StrevioMain::~StrevioMain() {
    // The loaders go first, so that no answer or image reaches a viewer that is half gone. The
    // renderer goes last because its destructor destroys the drawer, which resetTiles needs to
    // delete the tile textures.
    imageLoader.reset();
    if (photoInfoLoader) {
        photoInfoLoader->setViewer(nullptr);
    }
    photoInfoLoader.reset();
    linkIcons.clear();
    linkLabels.clear();
    current = StrevioPhotoRecord();
    resetTiles();
    captionTexts.reset();
    overlayPainter.reset();
    renderer.reset();
}

void StrevioMain::setCaptionTexts(StrevioWidgetText* caption) {
    captionTexts.reset(caption);
}

void StrevioMain::setPhotoInfoLoader(StrevioPhotoInfoLoader* loader) {
    photoInfoLoader.reset(loader);
    if (loader) {
        loader->setViewer(this);
    }
}

// Buttons and the logo are painted only at the moment they are added, so the painter has to be set
// before them.
void StrevioMain::setOverlayPainter(StrevioOverlayPainter* painter) {
    overlayPainter.reset(painter);
}

void StrevioMain::setImageLoader(PanoramaImageLoader* loader) {
    imageLoader.reset(loader);
    if (loader) {
        // The loader is the viewer's own and goes with it.
        loader->setReceiverFactory([this](int32_t kind, int32_t tileIndex) {
            return PanoramaImageDownload::startFor(this, kind, tileIndex);
        });
    }
}

void StrevioMain::addButton(const StrevioButton& button) {
    if (buttons.size() == buttons.capacity()) {
        buttons.reserve(buttons.size() + 6);
    }
    buttons.push_back(button);
    if (overlayPainter) {
        overlayPainter->paintButton(buttons.back());
    }
    if (button.id == 0) {
        closeButton = static_cast<int32_t>(buttons.size()) - 1;
    }
}

void StrevioMain::setLogo(const StrevioRect& rect) {
    logo = rect;
    if (overlayPainter) {
        overlayPainter->paintLogo(logo);
    }
}

void StrevioMain::addHostControls() {
    const int32_t controls[3][5] = {{0, 16, 7, 128, 64}, {1, 721, 76, 64, 64}, {2, 721, 158, 64, 64}};
    for (const auto& c : controls) {
        StrevioButton button;
        button.init(c[0], c[1], c[2], c[3], c[4]);
        addButton(button);
    }
    StrevioRect rect;
    rect.init(710, 440, 128, 32);
    setLogo(rect);
}

void StrevioMain::start(float startHeading) {
    tileSlots.updateVisible(startHeading, -6, true);
    if (renderer->hasMotion()) {
        return;
    }
    loadState = kLoadRequested;
    heading = normalizeAngle(startHeading - 60);
    pitch = -27;
    // The intro gets the start angle without normalizing, which keeps the sweep at 60 degrees: for
    // a start heading of 30 it runs from -30 to 30, although heading itself holds 330.
    renderer->startIntro(startHeading - 60, startHeading, -27, 54, 3);
}

void StrevioMain::loadPhoto(const std::wstring& id) {
    // Below zero the reference angle is unset. Otherwise it takes the angle of the photograph
    // being left, before onPhotoInfo overwrites the record, and step later uses it to keep the
    // viewing direction: leaving angle 100 for 70 turns heading 10 into 40, and both add up to
    // 110.
    if (referenceAngle >= 0) {
        referenceAngle = current.angle;
    }
    if (imageLoader) {
        imageLoader->stop();
    }
    if (photoInfoLoader) {
        photoInfoLoader->request(id);
    }
    if (referenceAngle < 0 && photoLoaded) {
        referenceAngle = current.angle;
    }
    if (launchHeadingPending && photoLoaded) {
        pan(current.angle, 0, false);
        launchHeadingPending = false;
    }
}

void StrevioMain::onPhotoInfo(StrevioStreet* street) {
    // Only a photograph that was asked for clears the record and starts the forward motion. An
    // intro still running is left to finish, as the renderer holds one motion at a time.
    if (loadState == kLoadRequested) {
        current = StrevioPhotoRecord();
        if (!renderer->hasMotion()) {
            busy = true;
            renderer->startForward(turnAngle, pitch, 4);
        }
    }
    current.id = textOf(street->id());
    current.address = textOf(street->address());
    current.angle = street->angle();
    current.date = textOf(street->date());
    if (referenceAngle < 0) {
        referenceAngle = current.angle;
    }
    if (launchHeadingPending) {
        pan(current.angle, 0, false);
        launchHeadingPending = false;
    }
    // An image path that could name another host gives no URLs: the images then fail like missing ones.
    const std::wstring path = textOf(street->imgPath());
    current.thumbnailUrl = panoramaThumbnailUrl(path);
    const size_t slash = path.rfind(L'/');
    // The last part of the path is repeated as the file name: a/b/c becomes a/b/c/c, and a plain c
    // becomes c/c.
    current.tileName = path + (slash == std::wstring::npos ? L"/" + path : path.substr(slash));
    current.x = static_cast<int32_t>(street->photoX());
    current.y = static_cast<int32_t>(street->photoY());
    current.links.clear();
    ResultListView* spots = street->spots();
    for (spots->reset(); spots->hasNext();) {
        auto* spot = dynamic_cast<StrevioInfo*>(spots->next());
        if (!spot) {
            continue;
        }
        StrevioPhotoRecord link;
        link.pan = static_cast<float>(spot->pan());
        link.id = textOf(spot->id());
        link.streetName = textOf(spot->streetName());
        current.links.push_back(std::move(link));
    }
    if (firstLoad) {
        restartImages();
        firstLoad = false;
    }
    // The labels and icons are rebuilt after the links because the renderer pairs them by index.
    refreshCaption();
    refreshLinkLabels();
    refreshLinkIcons();
    photoLoaded = true;
}

void StrevioMain::onPhotoInfoError() {
    // firstLoad stays set after a failure, so the loading sphere remains and the next successful
    // answer still starts the images. The position of -1 marks that no photograph was found.
    if (firstLoad) {
        current.x = current.y = -1;
    }
    photoLoaded = false;
    showMessage(kNetworkError);
}

void StrevioMain::refreshCaption() {
    if (!captionTexts) {
        return;
    }
    captionTexts->address = current.address;
    captionTexts->setDate(current.date);
    if (overlayPainter) {
        overlayPainter->paintCaption(*captionTexts);
    }
}

void StrevioMain::refreshLinkLabels() {
    linkLabels.clear();
    for (const StrevioPhotoRecord& link : current.links) {
        linkLabels.emplace_back(link.streetName);
        if (overlayPainter) {
            overlayPainter->paintLabel(linkLabels.back());
        }
    }
}

void StrevioMain::refreshLinkIcons() {
    linkIcons.clear();
    for (const StrevioPhotoRecord& link : current.links) {
        linkIcons.emplace_back(compassSector(link.pan));
        if (overlayPainter) {
            overlayPainter->paintIcon(linkIcons.back());
        }
    }
}

void StrevioMain::showMessage(const std::wstring& text) {
    if (overlayPainter && captionTexts) {
        overlayPainter->paintMessage(*captionTexts, text);
    }
}

// ---- input ----

int32_t StrevioMain::hitButton(const StrevioTouchEvent& event) {
    // Every button hears the event (the zoom buttons' margins overlap: a release must leave neither
    // pressed); the first click decides.
    int32_t result = 0;
    for (StrevioButton& button : buttons) {
        // handleTouch has to stay on the left of the test: with the result checked first, buttons
        // after the clicked one would no longer hear the event.
        if (button.handleTouch(event) != kStrevioButtonClicked || result != 0) {
            continue;
        }
        switch (button.id) {
        case 0:
            result = kHitClose;
            break;
        case 1:
            result = kHitZoomIn;
            break;
        case 2:
            result = kHitZoomOut;
            break;
        default:
            break;
        }
    }
    return result;
}

// Searches the icon positions stored by the last drawn frame. The first link closer than 31 wins,
// even if a later one is nearer; links marked off screen are passed over.
int32_t StrevioMain::findLinkAt(float x, float y) const {
    for (size_t i = 0; i < current.links.size(); ++i) {
        const StrevioPhotoRecord& link = current.links[i];
        if (link.iconX == -10000 || link.iconY == -10000) {
            continue;
        }
        if (distance(static_cast<float>(link.iconX), static_cast<float>(link.iconY), x, y) < 31.0f) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void StrevioMain::selectLink(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(current.links.size())) {
        return;
    }
    if (imageLoader) {
        imageLoader->stop();
    }
    // Copied because the answer to loadPhoto replaces the list this link lives in.
    const StrevioPhotoRecord link = current.links[static_cast<size_t>(index)];
    // The turn from the present view to the link: pan 100, photograph angle 70 and heading 10 give
    // 20. onPhotoInfo hands it to the forward motion, which it starts only if the state below was
    // set before.
    turnAngle = link.pan - current.angle - heading;
    loadState = kLoadRequested;
    loadPhoto(link.id);
}

// Movement is divided by the zoom, so at zoom 2 a dx of 10 turns by 5 degrees. Without queue the
// visible tiles are still recomputed, but no missing ones are requested.
void StrevioMain::pan(float dx, float dy, bool queue) {
    heading = normalizeAngle(heading + dx / zoom);
    pitch = std::clamp(pitch + dy / zoom, -75.0f, 75.0f);
    tileSlots.updateVisible(heading, pitch, queue);
}

void StrevioMain::zoomBy(float delta) {
    // Only adds speed, which step spends at 15 percent a tick. At zoom 2 a delta of 1 adds 0.85:
    // the first tick zooms by 0.1275, and the whole approaches 0.85 unless the limits stop it.
    zoomVelocity += 0.425f * zoom * delta;
}

void StrevioMain::restartImages() {
    // Must come before the request, so that the new thumbnail belongs to the new generation.
    resetTiles();
    if (imageLoader) {
        imageLoader->requestThumbnail();
    }
}

// ---- angles ----

float StrevioMain::normalizeAngle(float a) {
    float r = a - 360.0f * std::trunc(a / 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // A tiny negative angle plus 360 can round to exactly 360 in float; it becomes 0 to keep the
    // result below 360.
    return r >= 360.0f ? 0.0f : r;
}

int32_t StrevioMain::compassSector(float a) {
    // Adding half a sector centres each one on its direction: 350 gives 372.5 / 45 = 8.28, hence 8
    // and, modulo 8, sector 0; 30 gives sector 1.
    return static_cast<int32_t>(std::trunc((normalizeAngle(a) + 22.5f) / 45.0f)) % 8;
}

float StrevioMain::bearing(float x1, float y1, float x2, float y2) {
    return static_cast<float>(std::atan2(y2 - y1, x2 - x1) * 57.29577995691645);
}

float StrevioMain::distance(float x1, float y1, float x2, float y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// ---- every tick ----

bool StrevioMain::step() {
    // The old photograph's tiles stay until the new thumbnail has its texture, and only then are
    // they dropped and the heading carried over to the new angle.
    if (loadState == kLoadThumbnailDecoded) {
        renderer->makeThumbnailTexture();
        needsRedraw = true;
        loadState = kLoadStreaming;
        heading = normalizeAngle(heading + referenceAngle - current.angle);
        resetTiles();
    }
    if (!needsRedraw) {
        return false;
    }
    if (loadState >= kLoadThumbnailDecoded) {
        motionX *= 0.9090909090909091f;
        motionY *= 0.9090909090909091f;
        if (!touching) {
            // Called even when the motion has died down, because it recomputes the visible tiles
            // and so brings in those uploaded since.
            pan(0.0024f * motionX, 0.0024f * motionY, !queueSuspended);
        }
        const float s = 0.15f * zoomVelocity;
        zoomVelocity -= s;
        const float eased = std::clamp(zoom + s, 1.0f, 4.0f);
        if (eased != zoom) {
            zoom = eased;
            frustum = frustumForZoom(zoom);
            arrowModel.setZoom(zoom);
        }
    }
    if (uploadNextTile()) {
        return true;
    }
    requestNextTile();
    return true;
}

void StrevioMain::drawFrame(bool overlaysHidden) {
    renderer->drawFrame(overlaysHidden);
}

void StrevioMain::destroyDrawer() {
    // Textures are deleted while the drawer still exists, and it goes last. The ids of the
    // buttons, logo and caption are cleared so that none is drawn with a texture of the old
    // drawer.
    resetTiles();
    renderer->releaseTextures();
    for (StrevioButton& b : buttons) {
        b.normalTexture = b.pressedTexture = 0;
    }
    logo.texture = 0;
    linkIcons.clear();
    linkLabels.clear();
    if (captionTexts) {
        captionTexts->texture = 0;
    }
    PanoramaDrawer::destroy();
}

void StrevioMain::translateView(float x, float y, float z) {
    PanoramaDrawer::instance()->translate(x, y, z);
}

// ---- streaming ----

void StrevioMain::requestNextTile() {
    if (tileSlots.requestInFlight()) {
        return;
    }
    const int32_t tile = tileSlots.nextRequest();
    if (tile < 0) {
        return;
    }
    // Set before the request, which can fail and report before it returns. Set afterwards, the
    // flag would undo the release in onImageFailed and block further tiles.
    tileSlots.setRequestInFlight(true);
    if (imageLoader) {
        imageLoader->requestTile(tile);
    } else {
        tileSlots.setRequestInFlight(false);
    }
}

bool StrevioMain::uploadNextTile() {
    if (loadState < kLoadThumbnailDecoded) {
        return false;
    }
    const int32_t tile = tileSlots.nextDecoded();
    if (tile < 0) {
        return false;
    }
    uploadTile(tile);
    // Only now may the next tile be requested: until the upload, tilePixels still holds this one,
    // and another download would decode over it.
    tileSlots.setRequestInFlight(false);
    return true;
}

void StrevioMain::uploadTile(int32_t tile) {
    PanoramaTilePatch& patch = tilePatches[tile];
    Graphics3DOpenGles2* drawer = PanoramaDrawer::instance();
    drawer->deleteTexture(&patch.texture);
    patch.texture = drawer->createRgb565Texture(kPanoramaTileSize, kPanoramaTileSize, tilePixels);
    drawer->clampTextureEdges();
    patch.hasTexture = patch.texture > 0;
    tileSlots.setState(tile, kTileStateTexture);
}

void StrevioMain::resetTiles() {
    // Downloads still running belong to the images being dropped.
    ++_imageGeneration;
    tileSlots.reset();
    std::fill(std::begin(_tileFailures), std::end(_tileFailures), 0);
    // Uses a drawer only if there is one, as this also runs during teardown; the ids are cleared
    // either way.
    Graphics3DOpenGles2* drawer = PanoramaDrawer::existing();
    for (PanoramaTilePatch& patch : tilePatches) {
        if (drawer) {
            drawer->deleteTexture(&patch.texture);
        }
        patch.texture = 0;
        patch.hasTexture = false;
    }
}

std::wstring StrevioMain::imageUrl(int32_t kind, int32_t tileIndex) {
    if (kind == kPanoramaReceiverThumbnail) {
        return current.thumbnailUrl;
    }
    return panoramaTileUrl(current.tileName, tileIndex);
}

uint16_t* StrevioMain::imagePixels(int32_t kind) {
    return kind == kPanoramaReceiverThumbnail ? thumbnailPixels : tilePixels;
}

void StrevioMain::onImageDecoded(int32_t kind, int32_t tileIndex, uint32_t generation) {
    if (generation != _imageGeneration) {
        return;
    }
    if (kind == kPanoramaReceiverThumbnail) {
        initThumbnailTexture();
        needsRedraw = true;
        return;
    }
    tileSlots.markDecoded(tileIndex);
}

void StrevioMain::onImageFailed(int32_t kind, int32_t tileIndex, uint32_t generation) {
    // An old report must not release the slot either: the reset has already done so, and a tile of
    // the new set may be using it.
    if (generation != _imageGeneration) {
        return;
    }
    if (kind == kPanoramaReceiverThumbnail) {
        // No thumbnail: the view still answers and shows its arrows and caption.
        needsRedraw = true;
        return;
    }
    // The slot is freed for the next tile; this one is asked again when the view next wants it, a few
    // times at most.
    tileSlots.setRequestInFlight(false);
    // Going back to none lets updateVisible queue the tile again. The failure that reaches
    // kTileAttempts leaves it marked as queued, so it is not asked for again until the tiles are
    // reset.
    if (tileIndex >= 0 && tileIndex < 32 && ++_tileFailures[tileIndex] < kTileAttempts) {
        tileSlots.setState(tileIndex, kTileStateNone);
    }
}
