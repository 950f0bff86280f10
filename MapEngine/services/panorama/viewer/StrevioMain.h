// The street-panorama viewer: the photograph shown and its links to neighbouring photographs, the camera
// inside the photograph's sphere (heading, pitch, zoom), the viewer's buttons, the streaming of the
// photograph's images and the drawing of each frame. One object on the UI thread.
//
// A host window drives it: it adds the buttons and the logo, starts it with a heading, loads a photograph
// by id, forwards its touches (hitButton, findLinkAt, selectLink, pan, zoomBy), calls step on a 45 ms
// timer and drawFrame whenever step answers true, and restartImages once introStatus reads 4.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "map/anim/ViewMotion.h"
#include "platform/imaging.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/panorama/viewer/PanoramaGeometry.h"
#include "services/panorama/viewer/PanoramaImageDownload.h"
#include "services/panorama/viewer/PanoramaRenderer.h"
#include "services/panorama/viewer/PanoramaTileSlots.h"
#include "services/panorama/viewer/StrevioOverlays.h"

class PanoramaImageLoader;
class StrevioStreet;

struct StrevioPhotoRecord {
    std::wstring id;
    float pan = 0;   // of a link: the compass direction of the linked photograph (0 north, clockwise)
    float angle = 0; // the photograph's own angle
    int32_t x = 0, y = 0;
    std::wstring date, address, streetName, extra1, extra2;
    std::vector<StrevioPhotoRecord> links;
    std::wstring tileName;
    std::wstring thumbnailUrl;
    int32_t labelX = -10000, labelY = -10000, iconX = -10000, iconY = -10000;
};

constexpr int32_t kLoadNone = 0;
constexpr int32_t kLoadRequested = 1;
constexpr int32_t kLoadThumbnailDecoded = 3;
constexpr int32_t kLoadStreaming = 4;
constexpr int32_t kLoadMotionEnded = 5;

constexpr int32_t kHitClose = 6;
constexpr int32_t kHitZoomIn = 7;
constexpr int32_t kHitZoomOut = 8;

class StrevioMain;

// Asks the map service for one photograph's information (a type-5 request by id).
class StrevioPhotoInfoLoader : public ApiRequestListener {
public:
    explicit StrevioPhotoInfoLoader(StrevioMain* viewer = nullptr) : _viewer(viewer) {}
    ~StrevioPhotoInfoLoader() override;
    StrevioPhotoInfoLoader(const StrevioPhotoInfoLoader&) = delete;
    StrevioPhotoInfoLoader& operator=(const StrevioPhotoInfoLoader&) = delete;

    void setViewer(StrevioMain* viewer) { _viewer = viewer; }
    // Any running request is dropped first. False when it could not start.
    bool request(const std::wstring& id);

    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

private:
    void releaseExecutor();

    StrevioMain* _viewer;
    ApiRequestExecutor* _executor = nullptr;
};

// What the host hands the viewer to ask for photographs.
using StrevioImageHolder = StrevioPhotoInfoLoader;

class StrevioMain : public ViewMotionTarget, public PanoramaImageSink {
public:
    static StrevioMain* instance();
    static void destroyInstance();

    // ---- set-up (the host) ----
    // The viewer owns what it is given.
    void setCaptionTexts(StrevioWidgetText* caption);
    void setPhotoInfoLoader(StrevioPhotoInfoLoader* loader);
    void setOverlayPainter(StrevioOverlayPainter* painter);
    void setImageLoader(PanoramaImageLoader* loader);
    void addButton(const StrevioButton& button);
    void setLogo(const StrevioRect& rect);
    // What the panorama host adds: close at (16, 7) 128 x 64, zoom in at (721, 76) and zoom out at
    // (721, 158) 64 x 64, and the logo at (710, 440) 128 x 32.
    void addHostControls();
    void start(float heading);
    void loadPhoto(const std::wstring& id);

    // ---- input ----
    int32_t hitButton(const StrevioTouchEvent& event);
    int32_t findLinkAt(float x, float y) const;
    void selectLink(int32_t index);
    void pan(float dx, float dy, bool queue);
    void zoomBy(float delta);
    void resetMotion() { motionX = motionY = 0; }
    void showMessage(const std::wstring& text);
    void restartImages();

    // ---- every tick ----
    bool step();
    void drawFrame(bool overlaysHidden);
    // The context is going: drops every texture (tiles, thumbnail, overlays) and the drawer.
    void destroyDrawer();

    // ---- the host's names ----
    void setAddressText(const std::wstring& id) { loadPhoto(id); }
    void setCamera(float heading) { start(heading); }
    void setListener(const StrevioButton& button) { addButton(button); }
    void setTag(const StrevioRect& rect) { setLogo(rect); }
    int32_t findRecordNear(float x, float y) const { return findLinkAt(x, y); }
    void selectRecord(int32_t index) { selectLink(index); }

    // ---- angles ----
    static float normalizeAngle(float a);
    static int32_t compassSector(float a);
    static float bearing(float x1, float y1, float x2, float y2);
    static float distance(float x1, float y1, float x2, float y2);

    // ---- streaming ----
    void requestNextTile();
    bool uploadNextTile();
    void uploadTile(int32_t tile);
    void resetTiles();
    void initThumbnailTexture() { loadState = kLoadThumbnailDecoded; }

    // ---- the information of a photograph (the loader) ----
    void onPhotoInfo(StrevioStreet* street);
    void onPhotoInfoError();

    // ViewMotionTarget.
    void translateView(float x, float y, float z) override;
    void panView(float dx, float dy) override { pan(dx, dy, false); }
    void setBusy(bool b) override { busy = b; }
    void setQueueSuspended(bool s) override { queueSuspended = s; }

    // PanoramaImageSink.
    std::wstring imageUrl(int32_t kind, int32_t tileIndex) override;
    uint32_t imageGeneration() const override { return _imageGeneration; }
    uint16_t* imagePixels(int32_t kind) override;
    platform::Image& decodeScratch() override { return _scratch; }
    void onThumbnailStarted() override { needsRedraw = false; }
    void onImageDecoded(int32_t kind, int32_t tileIndex, uint32_t generation) override;
    void onImageFailed(int32_t kind, int32_t tileIndex, uint32_t generation) override;

    // ---- state (read by the host, the renderer and the tests) ----
    std::unique_ptr<PanoramaRenderer> renderer;
    std::unique_ptr<StrevioWidgetText> captionTexts;
    std::unique_ptr<StrevioPhotoInfoLoader> photoInfoLoader;
    std::unique_ptr<StrevioOverlayPainter> overlayPainter;
    std::unique_ptr<PanoramaImageLoader> imageLoader;
    int32_t closeButton = -1; // index into buttons
    StrevioRect logo;
    std::vector<StrevioButton> buttons;

    uint16_t tilePixels[kPanoramaTileSize * kPanoramaTileSize];
    uint16_t thumbnailPixels[kPanoramaThumbnailWidth * kPanoramaThumbnailHeight];
    bool needsRedraw = true;
    PanoramaTileSlots tileSlots;
    PanoramaTilePatch tilePatches[32];

    StrevioPhotoRecord current;
    int32_t loadState = kLoadNone;
    int32_t introStatus = 0;
    std::vector<StrevioTexture> linkIcons;
    std::vector<StrevioTextLabel> linkLabels;

    PanoramaSphereMesh sphereMesh;
    PanoramaArrowModel arrowModel;
    PanoramaFrustum frustum;

    float heading = 0;
    float pitch = -12;
    float zoom = 1;
    float referenceAngle = -1;
    float turnAngle = 0;
    bool launchHeadingPending = false;
    bool touching = false;
    bool busy = false;
    bool queueSuspended = false;
    bool captionVisible = true;
    bool firstLoad = true;
    bool photoLoaded = false;
    float motionX = 0, motionY = 0;
    float zoomVelocity = 0;

    // A tile that failed this many times is left to the thumbnail until the next photograph.
    static constexpr int32_t kTileAttempts = 3;

private:
    StrevioMain();
    virtual ~StrevioMain();

    void refreshCaption();
    void refreshLinkLabels();
    void refreshLinkIcons();
    void paintButtons();

    uint32_t _imageGeneration = 1;
    uint8_t _tileFailures[32] = {};
    platform::Image _scratch;
};
