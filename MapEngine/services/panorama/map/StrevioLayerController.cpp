/*
 * Keeps the panorama layer's state and brings the map into line with it. _wanted is the requested
 * state and _applied the one last acted on: setEnabled records a choice, apply acts on it, and
 * updateVisibility shows either the walker or the camera icons. The first switch-on also starts a
 * periodic job that calls updateHints, which compares the map with PanoramaUiFlags and shows a
 * hint when something changed. Points arrive later through setPoints, which turns them into
 * markers or switches the layer off when there are none.
 */
#include "services/panorama/map/StrevioLayerController.h"

#include "foundation/core/Log.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/loop/PeriodicJob.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/control/EngineControls.h"
#include "map/control/InfoPanelMessage.h"
#include "map/factory/PanoramaViews.h"
#include "map/infowindow/InfoWindow.h"
#include "map/layer/LayerRegistry.h"
#include "map/marker/PointMarkers.h"
#include "map/overlay/OverlayList.h"
#include "map/view/MapViewManager.h"
#include "services/panorama/map/StrevioMapHelpers.h"
#include "services/panorama/map/StrevioPointOverlayHolder.h"
#include "services/panorama/map/WalkerOverlay.h"

using namespace strevio;

namespace {

constexpr int32_t kPanelHints = 2;
constexpr double kHintInterval = 0.1;

// The hints follow the zoom band and what is on screen.
class StrevioHintJob : public PeriodicJob {
public:
    // The job keeps a plain pointer, so the layer must outlive it.
    explicit StrevioHintJob(StrevioLayerController* layer)
        : PeriodicJob(kHintInterval, kJobModeAlways), _layer(layer) {}
    void run() override { _layer->updateHints(); }

protected:
    ~StrevioHintJob() override = default;

private:
    StrevioLayerController* _layer;
};

} // namespace

PanoramaUiFlags* PanoramaUiFlags::instance() {
    static PanoramaUiFlags* flags = new PanoramaUiFlags();
    return flags;
}

StrevioPointList* StrevioPointList::create() {
    return autoreleased(new StrevioPointList());
}

StrevioPointList::~StrevioPointList() {
    for (StrevioPoint* p : _points) {
        p->release();
    }
}

// Null points are skipped, so count covers real entries only and callers may use at without a null
// check inside that range.
void StrevioPointList::append(StrevioPoint* point) {
    if (point) {
        point->retain();
        _points.push_back(point);
    }
}

StrevioPoint* StrevioPointList::at(int32_t index) const {
    return index >= 0 && index < count() ? _points[static_cast<size_t>(index)] : nullptr;
}

StrevioLayerController::~StrevioLayerController() {
    releaseAndClear(_points);
    releaseAndClear(_launcher);
}

void StrevioLayerController::setEnabled(bool on) {
    if (on != _wanted) {
        // Only a real change marks the flags dirty, which makes the next updateHints show a hint
        // even if the zoom band stayed the same.
        PanoramaUiFlags::instance()->dirty = 1;
    }
    _wanted = on;
    LayerRegistry::instance()->setLayerEnabled(kStrevioLayerId, on);
}

void StrevioLayerController::apply() {
    // Switching on and off again before apply leaves both values equal, so neither a question nor
    // a notification goes out.
    if (_wanted == _applied) {
        return;
    }
    // Taken over before the service is asked, so a further apply finds nothing to do, even after a
    // failed answer.
    _applied = _wanted;
    if (!_wanted) {
        postNotification(kNotificationPanoramaLayerOff);
        updateVisibility();
        return;
    }
    switch (isAreaAvailable(MapViewManager::getInstance()->targetViewBounds())) {
    case StrevioAnswer::No:
        // Visibility is left to offerNearestArea, which updates it only if the user agrees.
        offerNearestArea();
        return;
    case StrevioAnswer::Failed:
        // Unknown, not absent: the layer stays on and the user hears why nothing can be offered.
        showNetworkFailure();
        updateVisibility();
        return;
    case StrevioAnswer::Yes:
        showAtMapCentre();
        updateVisibility();
        return;
    }
}

// Accepts the wanted state without asking about the area or moving the walker. updateVisibility
// may still request the points.
void StrevioLayerController::sync() {
    _applied = _wanted;
    updateVisibility();
}

void StrevioLayerController::showAtMapCentre() {
    if (WalkerOverlay* walker = StrevioPointOverlayHolder::instance()->walker()) {
        walker->moveToSpotNear(MapCamera::instance()->target()->getCenter(), false);
    }
}

bool StrevioLayerController::launchStrevio(StrevioInfo* info, const CoordPoint& launchCoordinate,
                                           bool moveMapOnExit) {
    if (!_launcher) {
        logInfo(L"Strevio launcher is NULL. Please set this");
        return false;
    }
    if (_launcher->isBusy()) {
        logInfo(L"Strevio launcher is already being used.");
        return false;
    }
    _launcher->setInfo(info);
    _launcher->setLaunchCoordinate(launchCoordinate);
    _launcher->setMoveMapOnExit(moveMapOnExit);
    // Busy is set before launch, so a second launch attempted from within that call is refused.
    _launcher->setBusy(true);
    strevioModeValue = kStrevioModeViewer;
    _launcher->launch();
    return true;
}

// Off hides everything. On at level 5 shows the walker and its control, and on at level 6 or above
// shows the camera icons instead. Views not yet placed are skipped, so this may run before
// start-up has filled the holder.
void StrevioLayerController::updateVisibility() {
    StrevioPointOverlayHolder* holder = StrevioPointOverlayHolder::instance();
    PanoramaUiFlags* flags = PanoramaUiFlags::instance();
    if (_wanted && !_hintJobStarted) {
        _hintJobStarted = true;
        StrevioHintJob* job = new StrevioHintJob(this);
        DrawLoop::getInstance()->addJob(job);
        job->release();
    }
    if (_wanted && !_pointsRequested) {
        // Set before the request because an immediate failure resets it.
        _pointsRequested = true;
        requestPoints();
    }
    bool zoomedOut = false;
    if (_wanted) {
        zoomedOut = cameraLevel() >= kStrevioZoomedOutLevel;
        // Recording the band here means updateHints sees no band change right after a switch-on;
        // the dirty flag from setEnabled brings the first hint.
        flags->zoomedOut = zoomedOut ? 1 : 0;
    }
    const bool walkerShown = _wanted && !zoomedOut;
    if (WalkerOverlay* walker = holder->walker()) {
        walker->setVisible(walkerShown);
    }
    if (WalkerControl* control = holder->walkerControl()) {
        control->setVisible(walkerShown);
    }
    if (OverlayList* markers = holder->pointMarkers()) {
        markers->setAllVisible(zoomedOut);
    }
}

void StrevioLayerController::setPoints(StrevioPointList* list) {
    if (!list || list->count() == 0) {
        logError(L"NO strevio points !!!");
        // The order matters: saveLayerSettings stores _wanted, which must already be false.
        setEnabled(false);
        saveLayerSettings();
        postNotification(kNotificationPanoramaLayerOff);
        return;
    }
    setRetained(_points, list);
    OverlayList* markers = OverlayList::create();
    for (int32_t i = 0; i < list->count(); ++i) {
        StrevioPointMarker* marker = createStrevioPointMarkerAt(list->at(i)->coordinate().toWcong());
        markers->append(marker);
        // Provisional, as updateVisibility below hides the markers again when the map is zoomed in
        // or the layer is off.
        marker->setVisible(true);
        marker->release();
    }
    StrevioPointOverlayHolder::instance()->setPointMarkers(markers);
    updateVisibility();
}

// Measures from the centre of the camera's target and gives null until points have arrived.
StrevioPoint* StrevioLayerController::nearestPoint() const {
    if (!_points) {
        return nullptr;
    }
    const CoordPoint centre = MapCamera::instance()->target()->getCenter();
    StrevioPoint* best = nullptr;
    double bestDistance = 0;
    for (int32_t i = 0; i < _points->count(); ++i) {
        StrevioPoint* p = _points->at(i);
        const double d = distanceBetween(centre, p->coordinate().toWcong());
        // The first point is taken whatever its distance, since bestDistance starts at 0. On a tie
        // the earlier point stays.
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

// Called over and over by the hint job, so it returns early unless the zoom band or the icons'
// presence on screen changed, or the flags are dirty.
void StrevioLayerController::updateHints() {
    if (!_wanted) {
        return;
    }
    PanoramaUiFlags* flags = PanoramaUiFlags::instance();
    StrevioPointOverlayHolder* holder = StrevioPointOverlayHolder::instance();
    ViewConfiguration* view = ViewConfiguration::instance();
    const Rect screen(0, 0, view->width(), view->height(), kCoordSystemCong);
    bool showAgain = false;

    const bool zoomedOut = cameraLevel() >= kStrevioZoomedOutLevel;
    // Going from level 5 to 6 makes zoomedOut true while the flag is still 0. The notification
    // dismisses the walker hint, and the icon hint can follow below.
    if (zoomedOut != (flags->zoomedOut != 0)) {
        postNotification(kNotificationStrevioZoomBand);
        flags->zoomedOut = zoomedOut ? 1 : 0;
        showAgain = true;
    }
    // Always false when zoomed in, so zooming in past visible icons also reports them gone.
    const bool pointsOnScreen = zoomedOut && holder->pointMarkers() && holder->pointMarkers()->anyHit(screen);
    if (pointsOnScreen != (flags->pointsOnScreen != 0)) {
        flags->pointsOnScreen = pointsOnScreen ? 1 : 0;
        if (!pointsOnScreen) {
            postNotification(kNotificationStrevioPointsGone);
        }
        showAgain = true;
    }
    WalkerOverlay* walker = holder->walker();
    const bool walkerOnScreen =
        walker && (hitTestOverlay(walker, screen) || hitTestOverlay(walker->infoWindow(), screen));
    // Written before the early return below, because isWalkerInUse relies on it even when no hint
    // is due.
    flags->walkerOnScreen = walkerOnScreen ? 1 : 0;

    if (!flags->dirty && !showAgain) {
        return;
    }
    // Stays null when zoomed out with no icon on screen: there is nothing to select, so no hint
    // appears.
    InfoPanelMessage* message = nullptr;
    if (zoomedOut && pointsOnScreen) {
        message = createInfoPanelMessageWithOption52(localized(L"strevio.infoPanel.pleaseSelectCameraIcon"),
                                                     kPanelHints);
        message->addDismissNotification(kNotificationStrevioPointsGone);
    } else if (!zoomedOut) {
        message = createInfoPanelMessageWithOption52(
            localized(L"strevio.infoPanel.iconWillMoveIfYouPressLongTimeOnBlueLine"), kPanelHints);
        message->addDismissNotification(kNotificationStrevioZoomBand);
        message->addDismissNotification(kNotificationMapLongPress);
    }
    if (message) {
        message->show();
    }
    updateVisibility();
    flags->dirty = 0;
}
