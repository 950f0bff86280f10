/*
 * Puts the layer controller's questions to the map service and fills the role slots through which
 * markers, walker button and walker window reach the panorama. The area and nearest-photograph
 * questions block until answered. The panorama points are asked in the background with the mode as
 * listener, and the answer goes to setPoints. _executor belongs to that points request alone,
 * while the blocking questions create and release their own. _pointsRequested must be set before
 * requestPoints runs, because a failure clears it again.
 */
#include "services/panorama/map/StrevioLayer.h"

#include <algorithm>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/TextHelpers.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConversions.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "services/panorama/map/StrevioMapHelpers.h"
#include "services/panorama/map/StrevioPointOverlayHolder.h"
#include "services/panorama/map/WalkerOverlay.h"
#include "services/request/ApiRequest.h"

using namespace strevio;

namespace {

// Lies in the zoomed-out band (8 is above kStrevioZoomedOutLevel, 6), where camera icons are shown
// instead of the walker.
constexpr double kNearestAreaLevel = 8;
constexpr double kDefaultRadiusUnits = 100.0;
constexpr int kMessageBoxOneButton = 1;
constexpr int kMessageBoxTwoButtons = 2;

// Gives -1 when no hook is installed. Callers compare with 0, so a missing hook counts as a
// refusal.
int messageBox(const wchar_t* text, const wchar_t* title, int style) {
    AlertHook box = alertParts.messageBox.get();
    return box ? box(text, title, style, nullptr) : -1;
}

} // namespace

StrevioMode* StrevioMode::instance() {
    static StrevioMode* mode = new StrevioMode();
    return mode;
}

StrevioMode::StrevioMode() {
    // setLauncher keeps a reference of its own, so the one from create is given back here.
    StrevioViewerLauncherWin* launcher = StrevioViewerLauncherWin::create();
    setLauncher(launcher);
    launcher->release();
}

StrevioMode::~StrevioMode() {
    releaseAndClear(_executor);
}

// The slots receive the mode and the overlay holder, both created once and kept for the whole
// program run.
void StrevioMode::plugIn() {
    markerServices.panoramaPoints.set(this);
    controlServices.walker.set(this);
    infoWindowServices.viewerLauncher.set(this);
    seam::engineParts.strevioOverlays.set(StrevioPointOverlayHolder::instance());
}

void StrevioMode::resetForTest() {
    releaseAndClear(_executor);
    releaseAndClear(_points);
    _wanted = _applied = false;
    _hintJobStarted = _pointsRequested = false;
    StrevioViewerLauncherWin* launcher = StrevioViewerLauncherWin::create();
    setLauncher(launcher);
    launcher->release();
    *PanoramaUiFlags::instance() = PanoramaUiFlags();
    strevioModeValue = kStrevioModeMap;
}

// Records the state without the area question that apply would ask, but still makes sure the
// points are requested once.
void StrevioMode::setApplied(bool applied) {
    _applied = applied;
    if (applied && !_pointsRequested) {
        // Set before the call, since requestPoints can fail at once and pointsFailed then clears
        // the flag. Setting it afterwards would undo that and block the next attempt.
        _pointsRequested = true;
        requestPoints();
    }
}

// A request that does not start, a missing result and a result of another type all count as
// Failed. Only a readable answer can give Yes or No.
StrevioAnswer StrevioMode::isAreaAvailable(const CoordBounds& area) {
    ApiRequest request;
    request.setType(kApiRequestStrevioArea);
    request.addAreaParams(area);
    ApiRequestExecutor* executor = ApiRequestExecutor::create();
    const int started = executor->startSync(request.buildUrl(), request.type());
    StrevioAreaResult* answer = started == 0 ? dynamic_cast<StrevioAreaResult*>(executor->result()) : nullptr;
    const StrevioAnswer result = !answer                 ? StrevioAnswer::Failed
                                 : answer->isAvailable() ? StrevioAnswer::Yes
                                                         : StrevioAnswer::No;
    // The result is read before this release because the executor holds it.
    executor->release();
    return result;
}

void StrevioMode::requestPoints() {
    // Dropping the previous request first leaves at most one points request held at a time.
    releaseAndClear(_executor);
    ApiRequest request;
    request.setType(kApiRequestStrevioStreets);
    request.addStrevioStreetsParams();
    _executor = ApiRequestExecutor::create();
    _executor->setListener(this);
    if (_executor->start(request.buildUrl(), request.type()) != 0) {
        pointsFailed();
    }
}

// Common end of a refused start, a network error and an unreadable answer.
void StrevioMode::pointsFailed() {
    releaseAndClear(_executor);
    // The next switch-on asks again.
    _pointsRequested = false;
    showNetworkFailure();
}

void StrevioMode::onError(NetError*, ApiRequestExecutor*) {
    pointsFailed();
}

void StrevioMode::onResult(BasicString*, ApiRequestType, bool ok) {
    StrevioStreets* streets = ok && _executor ? dynamic_cast<StrevioStreets*>(_executor->result()) : nullptr;
    if (!streets) {
        // No document or an unreadable one: a failure to hear, not an empty service.
        pointsFailed();
        return;
    }
    StrevioPointList* list = StrevioPointList::create();
    if (ResultListView* entries = streets->streets()) {
        entries->reset();
        while (entries->hasNext()) {
            // Entries of another type become null in the cast, and append skips them.
            list->append(dynamic_cast<StrevioPoint*>(entries->next()));
        }
    }
    // The executor goes before the list is handed on, so that a switch-off meanwhile finds none running.
    ApiRequestExecutor* executor = _executor;
    _executor = nullptr;
    // Keeps the list alive across setPoints, which may refuse it when empty and then takes no
    // reference.
    list->retain();
    setPoints(list);
    list->release();
    // The points survive the executor's answer because append retained each one.
    executor->release();
}

// Stores _wanted as it stands, so a caller changing the choice must call setEnabled first, as
// setPoints does. The traffic layer is switched off whether the panorama was turned on or off.
void StrevioMode::saveLayerSettings() {
    if (StrevioApplication* app = strevioHostLinks.application.get()) {
        app->saveLayerChoice(_wanted);
    }
    LayerRegistry::instance()->setLayerEnabled(kMapTypeTraffic, false);
    MapViewManager::getInstance()->refreshTiles();
}

void StrevioMode::offerNearestArea() {
    // Only 0 means agreement; other values, including the -1 of a missing hook, leave the map
    // where it is.
    if (messageBox(strevioText(kStrevioNotInAreaQuestion), strevioText(kStrevioTitleText),
                   kMessageBoxTwoButtons) != 0) {
        return;
    }
    if (StrevioPoint* nearest = nearestPoint()) {
        MapCommandFacade::instance()->moveToAtLevel(nearest->coordinate().toWcong(), kNearestAreaLevel);
    } else {
        messageBox(strevioText(kStrevioNoNearbyAreaText), strevioText(kStrevioTitleText),
                   kMessageBoxOneButton);
    }
    updateVisibility();
}

StrevioInfo* StrevioMode::findPointNear(const CoordPoint& point, float radius, bool* failed) {
    // A radius of zero or less asks for a default that grows as the scale shrinks. At scale 0.25
    // it is 100 * 4 = 400; at scale 2 the factor 0.5 is raised to 1, which gives 100.
    if (radius <= 0) {
        const double scale = MapCamera::instance()->target()->getScale();
        radius = static_cast<float>(kDefaultRadiusUnits * std::max(1.0 / scale, 1.0));
    }
    bool answered = false;
    ApiRequestExecutor* executor = askAround(point, radius, &answered);
    StrevioInfo* spot = answered ? firstSpot(executor) : nullptr;
    // The photograph belongs to the executor's answer, so it needs its own reference before the
    // executor goes. The autorelease spares the caller a release.
    if (spot) {
        spot->retain();
        autorelease(spot);
    }
    executor->release();
    // Lets the caller tell the two null results apart: failed is false when the service answered
    // but had no photograph.
    if (failed) {
        *failed = !answered;
    }
    return spot;
}

bool StrevioMode::launchViewer(BaseObject* strevioInfo, const CoordPoint& at, bool fromWalker) {
    return launchStrevio(dynamic_cast<StrevioInfo*>(strevioInfo), at, fromWalker);
}

bool StrevioMode::isWalkerInUse() {
    // The flag is written by updateHints, so this answer is as fresh as the last run of the hint
    // job.
    return PanoramaUiFlags::instance()->walkerOnScreen != 0;
}

MapViewEntry* StrevioMode::placeWalkerAt(const Coordinate& viewPosition) {
    WalkerOverlay* walker = StrevioPointOverlayHolder::instance()->walker();
    if (!walker) {
        return nullptr;
    }
    // Picked up from its control, the walker leaves the photograph it stood on, and its window goes.
    walker->setSpot(nullptr);
    walker->onDeselected();
    walker->resetDragOffset();
    walker->setCoordinate(viewPointToMap(viewPosition, MapCamera::instance()->displayed()));
    walker->setVisible(true);
    return walker;
}
