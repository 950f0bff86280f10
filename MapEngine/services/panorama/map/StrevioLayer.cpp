#include "services/panorama/map/StrevioLayer.h"

#include <algorithm>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/core/Log.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/loop/DrawLoop.h"
#include "foundation/loop/PeriodicJob.h"
#include "foundation/store/TextHelpers.h"
#include "map/anim/AnimationPresets.h"
#include "map/box/ImageBox.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiModel.h"
#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/control/InfoPanelMessage.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/factory/PanoramaViews.h"
#include "map/factory/ViewHelpers.h"
#include "map/infowindow/InfoWindow.h"
#include "map/layer/LayerRegistry.h"
#include "map/marker/PointMarkers.h"
#include "map/overlay/OverlayList.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "services/search/SearchManager.h"

namespace {

constexpr int32_t kPanelHints = 2;
constexpr int32_t kPanelFailure = 1;
constexpr double kNetworkMessageSeconds = 5.0;
constexpr double kNearestAreaLevel = 8;
constexpr double kHintInterval = 0.1;
constexpr double kDefaultRadiusUnits = 100.0;
constexpr int kMessageBoxOneButton = 1;
constexpr int kMessageBoxTwoButtons = 2;
constexpr uint8_t kPointRequestTag = 1;

// Walker image set entries.
constexpr int32_t kWalkerSelectedLeft = 5, kWalkerSelectedRight = 6;
constexpr int32_t kWalkerShadowLeft = 7, kWalkerShadowRight = 8;

template <class T> T* autoreleased(T* object) {
    autorelease(object);
    return object;
}

BasicString* localized(const wchar_t* key) {
    BasicString* text = LocalizedTextTable::instance()->get(key);
    return text ? text : BasicString::create(key);
}

int32_t cameraLevel() {
    return MapCamera::instance()->target()->getLevel();
}

int messageBox(const wchar_t* text, const wchar_t* title, int style) {
    AlertHook box = alertHook();
    return box ? box(text, title, style, nullptr) : -1;
}

// A failed question must not read as "no panorama here".
void showNetworkFailure() {
    InfoPanelMessage* message = createTimedInfoPanelMessage(BasicString::create(kStrevioNetworkText),
                                                            kNetworkMessageSeconds, kPanelFailure);
    if (message) {
        message->show();
    }
}

class StrevioHintJob : public PeriodicJob {
public:
    StrevioHintJob() : PeriodicJob(kHintInterval, kJobModeAlways) {}
    void run() override { StrevioMode::instance()->updateHints(); }

protected:
    ~StrevioHintJob() override = default;
};

// The photographs around a point, asked at once. The executor stays alive with the answer until released.
ApiRequestExecutor* askAround(const CoordPoint& point, float radius, bool* answered) {
    ApiRequest request;
    request.setType(kApiRequestStrevioInfo);
    request.addStrevioAroundParams(point, radius);
    ApiRequestExecutor* executor = ApiRequestExecutor::create();
    const int started = executor->startSync(request.buildUrl(), request.type());
    *answered = started == 0 && dynamic_cast<StrevioStreet*>(executor->result()) != nullptr;
    return executor;
}

StrevioInfo* firstSpot(ApiRequestExecutor* executor) {
    StrevioStreet* street = executor ? dynamic_cast<StrevioStreet*>(executor->result()) : nullptr;
    ResultListView* spots = street ? street->spots() : nullptr;
    if (!spots) {
        return nullptr;
    }
    spots->reset();
    return spots->hasNext() ? dynamic_cast<StrevioInfo*>(spots->next()) : nullptr;
}

// Replace and register: the old entry leaves the entry manager, the new one joins it. The slot keeps a
// reference of its own besides the registration's.
template <class T> void replaceRegistered(T*& slot, T* entry) {
    if (entry == slot) {
        return;
    }
    MapViewEntryManager* manager = MapViewEntryManager::instance();
    if (slot) {
        manager->unregisterEntry(slot->getId());
        releaseAndClear(slot);
    }
    if (entry) {
        entry->retain();
        slot = entry;
        manager->registerEntry(entry);
    }
}

} // namespace

// ---- flags and points -----------------------------------------------------------------------------------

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

void StrevioPointList::append(StrevioPoint* point) {
    if (point) {
        point->retain();
        _points.push_back(point);
    }
}

StrevioPoint* StrevioPointList::at(int32_t index) const {
    return index >= 0 && index < count() ? _points[static_cast<size_t>(index)] : nullptr;
}

// ---- the walker -----------------------------------------------------------------------------------------

WalkerOverlay* WalkerOverlay::create() {
    return autoreleased(new WalkerOverlay());
}

WalkerOverlay::WalkerOverlay() {
    setSelectable(true);
}

WalkerOverlay::~WalkerOverlay() {
    releaseAndClear(_spot);
    if (_infoWindow) {
        _infoWindow->setParent(nullptr);
    }
    releaseAndClear(_infoWindow);
}

void WalkerOverlay::setInfoWindow(WalkerInfoWindow* window) {
    if (_infoWindow && window != _infoWindow) {
        _infoWindow->setParent(nullptr);
    }
    replaceRegistered(_infoWindow, window);
}

bool WalkerOverlay::moveToSpotNear(const CoordPoint& point, bool alert) {
    StrevioMode* mode = StrevioMode::instance();
    if (!mode->isWanted() || cameraLevel() >= kStrevioZoomedOutLevel) {
        return false;
    }
    bool failed = false;
    if (StrevioInfo* found = mode->findPointNear(point, 0, &failed)) {
        setSpot(found);
        onSelected();
        return true;
    }
    if (alert && failed) {
        showNetworkFailure();
    } else if (alert) {
        showAlert(localized(L"strevio.infoAlert.notInStrevioArea"));
    }
    return false;
}

void WalkerOverlay::onSelected() {
    if (!_spot) {
        return;
    }
    setVisible(true);
    commitDrag();
    MapCommandFacade::instance()->hideInfoWindows();
    const CoordPoint at = _spot->coordinate().toWcong();
    moveToAnimated(at);
    alignAnchor();
    if (_infoWindow) {
        // The window's tap opens the viewer on this photograph; its text is the invitation.
        _infoWindow->setStrevioInfo(_spot);
        _infoWindow->labelStyle().setContent(localized(L"strevio.text.viewStrevio"));
        _infoWindow->setCoordinate(at);
        Coordinate offset = anchor();
        if (offset.x != kUndefinedCoordValue || offset.y != kUndefinedCoordValue) {
            _infoWindow->setOffset(offset);
        }
        _infoWindow->setNeedsLayout();
        _infoWindow->setVisibleAnimated(true, true, true);
    }
}

void WalkerOverlay::onDeselected() {
    if (_infoWindow) {
        _infoWindow->setVisibleAnimated(false, true, true);
    }
}

void WalkerOverlay::resetToControl() {
    resetDragOffset();
    if (_infoWindow) {
        _infoWindow->labelStyle().setContent(nullptr);
    }
    setCoordinate(CoordPoint::invalid(kCoordSystemWcong));
    setVisible(false);
    onDeselected();
}

void WalkerOverlay::hide() {
    if (_infoWindow) {
        _infoWindow->hide();
    }
    setSpot(nullptr);
    ImageMarker::hide();
}

void WalkerOverlay::moveBy(const Coordinate& vector) {
    ImageMarker::moveBy(vector);
    _facesLeft = vector.x < 0;
}

int32_t WalkerOverlay::onTap() {
    MapCommandFacade::instance()->hideInfoWindows();
    if (_infoWindow) {
        _infoWindow->setVisibleAnimated(true, true, true);
    }
    return 1;
}

int32_t WalkerOverlay::onDragEnd() {
    WalkerControl* control = StrevioPointOverlayHolder::instance()->walkerControl();
    if (control) {
        const Coordinate touch = MapViewUiModel::instance()->getTouchPositionInView();
        if (control->button()->hitScore(touch).score != 0) {
            resetToControl();
            return 1;
        }
    }
    bool failed = false;
    StrevioInfo* found = StrevioMode::instance()->findPointNear(displayCoordinate(), 0, &failed);
    if (found) {
        setSpot(found);
        onSelected();
        return 1;
    }
    // Back where it stood before the drag: on its photograph, or, pulled from its control, in the control.
    if (_spot) {
        resetDragOffset();
    } else {
        resetToControl();
    }
    if (failed) {
        showNetworkFailure();
    } else {
        showAlert(localized(L"strevio.infoAlert.notInStrevioArea"));
    }
    return 1;
}

void WalkerOverlay::setSelected(bool selected) {
    if (!isSelectable()) {
        return;
    }
    ImageMarker::setSelected(selected);
    if (selected) {
        SpringAnimation* jump = createJumpSpring(0.0, 30.0);
        setAnimation(jump);
        jump->release();
    } else {
        setAnimation(nullptr);
    }
}

MapViewItem* WalkerOverlay::currentImage() {
    if (isSelectable() && isSelected()) {
        if (MapViewItem* image = _images.get(_facesLeft ? kWalkerSelectedLeft : kWalkerSelectedRight)) {
            return image;
        }
    }
    return _images.get(kEntryImageNormal);
}

MapViewItem* WalkerOverlay::underImage() {
    if (isSelectable() && isSelected()) {
        if (MapViewItem* image = _images.get(_facesLeft ? kWalkerShadowLeft : kWalkerShadowRight)) {
            return image;
        }
    }
    return _images.get(kEntryImageShadow);
}

// ---- the holder -----------------------------------------------------------------------------------------

StrevioPointOverlayHolder* StrevioPointOverlayHolder::instance() {
    static StrevioPointOverlayHolder* holder = new StrevioPointOverlayHolder();
    return holder;
}

bool StrevioPointOverlayHolder::isWalkerShown() const {
    return _walker && _walker->isVisible();
}

void StrevioPointOverlayHolder::setWalker(seam::PlacedView* walker) {
    replaceRegistered(_walker, dynamic_cast<WalkerOverlay*>(walker));
}

void StrevioPointOverlayHolder::setWalkerControl(seam::PlacedView* control) {
    replaceRegistered(_walkerControl, dynamic_cast<WalkerControl*>(control));
}

void StrevioPointOverlayHolder::setPointMarkers(OverlayList* markers) {
    if (markers == _pointMarkers) {
        return;
    }
    if (_pointMarkers) {
        // The old icons leave the map with their list.
        _pointMarkers->removeAll();
        releaseAndClear(_pointMarkers);
    }
    if (markers) {
        markers->retain();
        _pointMarkers = markers;
        markers->registerAll();
    }
}

void StrevioPointOverlayHolder::forgetAll() {
    setPointMarkers(nullptr);
    if (_walker) {
        _walker->setInfoWindow(nullptr);
    }
    setWalker(nullptr);
    setWalkerControl(nullptr);
}

// ---- the layer ------------------------------------------------------------------------------------------

StrevioLayerController::~StrevioLayerController() {
    releaseAndClear(_points);
    releaseAndClear(_launcher);
}

void StrevioLayerController::setEnabled(bool on) {
    if (on != _wanted) {
        PanoramaUiFlags::instance()->dirty = 1;
    }
    _wanted = on;
    LayerRegistry::instance()->setLayerEnabled(kStrevioLayerId, on);
}

void StrevioLayerController::apply() {
    if (_wanted == _applied) {
        return;
    }
    _applied = _wanted;
    if (!_wanted) {
        postNotification(kNotificationStrevioLayerOff);
        updateVisibility();
        return;
    }
    switch (isAreaAvailable(MapViewManager::getInstance()->targetViewBounds())) {
    case StrevioAnswer::No:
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
    _launcher->setBusy(true);
    strevioModeValue = kStrevioModeViewer;
    _launcher->launch();
    return true;
}

void StrevioLayerController::updateVisibility() {
    StrevioPointOverlayHolder* holder = StrevioPointOverlayHolder::instance();
    PanoramaUiFlags* flags = PanoramaUiFlags::instance();
    if (_wanted && !_hintJobStarted) {
        _hintJobStarted = true;
        StrevioHintJob* job = new StrevioHintJob();
        DrawLoop::getInstance()->addJob(job);
        job->release();
    }
    if (_wanted && !_pointsRequested) {
        _pointsRequested = true;
        requestPoints();
    }
    bool zoomedOut = false;
    if (_wanted) {
        zoomedOut = cameraLevel() >= kStrevioZoomedOutLevel;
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
        setEnabled(false);
        saveLayerSettings();
        postNotification(kNotificationStrevioLayerOff);
        return;
    }
    setRetained(_points, list);
    OverlayList* markers = OverlayList::create();
    for (int32_t i = 0; i < list->count(); ++i) {
        StrevioPointMarker* marker = createStrevioPointMarkerAt(list->at(i)->coordinate().toWcong());
        markers->append(marker);
        marker->setVisible(true);
        marker->release();
    }
    StrevioPointOverlayHolder::instance()->setPointMarkers(markers);
    updateVisibility();
}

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
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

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
    if (zoomedOut != (flags->zoomedOut != 0)) {
        postNotification(kNotificationStrevioZoomBand);
        flags->zoomedOut = zoomedOut ? 1 : 0;
        showAgain = true;
    }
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
    flags->walkerOnScreen = walkerOnScreen ? 1 : 0;

    if (!flags->dirty && !showAgain) {
        return;
    }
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

// ---- the application's layer ----------------------------------------------------------------------------

StrevioMode* StrevioMode::instance() {
    static StrevioMode* mode = new StrevioMode();
    return mode;
}

StrevioMode::StrevioMode() {
    StrevioViewerLauncherWin* launcher = StrevioViewerLauncherWin::create();
    setLauncher(launcher);
    launcher->release();
}

StrevioMode::~StrevioMode() {
    releaseAndClear(_executor);
}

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

void StrevioMode::setApplied(bool applied) {
    _applied = applied;
    if (applied && !_pointsRequested) {
        _pointsRequested = true;
        requestPoints();
    }
}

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
    executor->release();
    return result;
}

void StrevioMode::requestPoints() {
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
            list->append(dynamic_cast<StrevioPoint*>(entries->next()));
        }
    }
    // The executor goes before the list is handed on, so that a switch-off meanwhile finds none running.
    ApiRequestExecutor* executor = _executor;
    _executor = nullptr;
    list->retain();
    setPoints(list);
    list->release();
    executor->release();
}

void StrevioMode::saveLayerSettings() {
    if (StrevioApplication* app = strevioHostLinks.application.get()) {
        app->saveLayerChoice(_wanted);
    }
    LayerRegistry::instance()->setLayerEnabled(kMapTypeTraffic, false);
    MapViewManager::getInstance()->refreshTiles();
}

void StrevioMode::offerNearestArea() {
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
    if (radius <= 0) {
        const double scale = MapCamera::instance()->target()->getScale();
        radius = static_cast<float>(kDefaultRadiusUnits * std::max(1.0 / scale, 1.0));
    }
    bool answered = false;
    ApiRequestExecutor* executor = askAround(point, radius, &answered);
    StrevioInfo* spot = answered ? firstSpot(executor) : nullptr;
    if (spot) {
        spot->retain();
        autorelease(spot);
    }
    executor->release();
    if (failed) {
        *failed = !answered;
    }
    return spot;
}

bool StrevioMode::launchViewer(BaseObject* strevioInfo, const CoordPoint& at, bool fromWalker) {
    return launchStrevio(dynamic_cast<StrevioInfo*>(strevioInfo), at, fromWalker);
}

bool StrevioMode::isWalkerInUse() {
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

// ---- the view factory -----------------------------------------------------------------------------------

seam::StrevioViewFactory* StrevioViewFactoryWin::make() {
    return new StrevioViewFactoryWin();
}

seam::PlacedView* StrevioViewFactoryWin::createWalkerOverlay() {
    struct Image {
        int32_t entry, id;
    };
    const Image images[] = {{kEntryImageNormal, 1400},    {kWalkerSelectedLeft, 1401},
                            {kWalkerSelectedRight, 1402}, {kEntryImageShadow, 1403},
                            {kWalkerShadowLeft, 1404},    {kWalkerShadowRight, 1405}};
    WalkerOverlay* walker = WalkerOverlay::create();
    walker->retain();
    for (const Image& image : images) {
        walker->images().set(ImageBox::createForImageId(image.id), image.entry);
    }
    walker->setZOrder(3.0f);
    WalkerInfoWindow* window = WalkerInfoWindow::create();
    dressInfoWindow(window, window);
    window->setParent(walker);
    walker->setInfoWindow(window);
    return walker;
}

seam::PlacedView* StrevioViewFactoryWin::createWalkerControl() {
    return createWalkerControlView();
}

// ---- the pages' point request ---------------------------------------------------------------------------

StrevioPointRequest::~StrevioPointRequest() {
    releaseAndClear(_executor);
}

void StrevioPointRequest::requestAround(const CoordPoint& point, float radius, SearchListener* listener) {
    releaseAndClear(_executor);
    _listener = listener;
    ApiRequest request;
    request.setType(kApiRequestStrevioInfo);
    request.addStrevioAroundParams(point, radius);
    _executor = ApiRequestExecutor::create();
    _executor->setTag(_tag);
    _executor->setListener(this);
    if (_executor->start(request.buildUrl(), request.type()) != 0 && _listener) {
        _listener->onSearchDone(_executor, false);
    }
}

int StrevioPointRequest::findNearest(std::wstring& id, CoordPoint& coordinate, const CoordPoint& point,
                                     float radius) {
    bool answered = false;
    ApiRequestExecutor* executor = askAround(point, radius, &answered);
    StrevioInfo* spot = answered ? firstSpot(executor) : nullptr;
    int found = 0;
    if (spot) {
        BasicString* spotId = spot->id();
        id = spotId ? spotId->c_str() : L"";
        coordinate = spot->coordinate();
        found = 1;
    }
    executor->release();
    return found;
}

StrevioStreet* StrevioPointRequest::answer() const {
    return _executor ? dynamic_cast<StrevioStreet*>(_executor->result()) : nullptr;
}

void StrevioPointRequest::onError(NetError*, ApiRequestExecutor*) {
    if (_listener) {
        _listener->onSearchDone(_executor, false);
    }
}

void StrevioPointRequest::onResult(BasicString*, ApiRequestType, bool ok) {
    if (_listener) {
        _listener->onSearchDone(_executor, ok);
    }
}
