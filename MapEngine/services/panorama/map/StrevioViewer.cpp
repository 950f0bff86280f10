/*
 * Carries a photograph and the place the user asked from into the viewer's host window, and brings
 * the map back when the viewer ends. launch packs both into an argument and gives the host a
 * connector, whose finish leads back to the launcher and on to onExit. Without a host, launch ends
 * the run itself along the same path. The busy flag must be set before launch, which does not set
 * it, because finish ignores a launcher that is not busy.
 */
#include "services/panorama/map/StrevioViewer.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/store/TextHelpers.h"
#include "map/traffic/TrafficRefreshService.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewRedrawFlags.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/panorama/map/StrevioPointOverlayHolder.h"
#include "services/panorama/map/WalkerOverlay.h"
#include "services/search/ServiceTexts.h"

int32_t strevioModeValue = kStrevioModeMap;

const wchar_t* const kStrevioLowMemoryText = L"메모리 부족으로 스트레비오에 진입 할 수 없습니다.";
const wchar_t* const kStrevioNetworkText = L"네트워크에 연결되지 않았습니다.";

// The pointer belongs to the autoreleased string, so copy the text if it must outlast the pool.
const wchar_t* strevioText(int32_t stringId) {
    return serviceString(stringId)->c_str();
}

namespace {
constexpr int kMessageBoxOneButton = 1;

template <class T> T* autoreleased(T* object) {
    autorelease(object);
    return object;
}
} // namespace

StrevioInfoRecord* StrevioInfoRecord::create(const wchar_t* id) {
    return autoreleased(new StrevioInfoRecord(id));
}

BasicString* StrevioInfoRecord::id() const {
    return BasicString::create(_id.c_str());
}

StrevioViewerArgument* StrevioViewerArgument::create() {
    return autoreleased(new StrevioViewerArgument());
}

StrevioViewerArgument::~StrevioViewerArgument() {
    releaseAndClear(_id);
}

StrevioViewerResult* StrevioViewerResult::create() {
    return autoreleased(new StrevioViewerResult());
}

StrevioViewerResult::~StrevioViewerResult() {
    releaseAndClear(_id);
}

void StrevioLauncherConnector::finish(StrevioViewerResult* result) {
    if (_launcher) {
        _launcher->finish(result);
    }
}

StrevioViewerLauncher::~StrevioViewerLauncher() {
    releaseAndClear(_info);
}

void StrevioViewerLauncher::finish(StrevioViewerResult* result) {
    if (!_busy) {
        return;
    }
    // onExit may release the last outside reference.
    retain();
    // Still busy during onExit, so a launcher that checks isBusy cannot start another run from
    // inside it.
    onExit(result);
    strevioModeValue = kStrevioModeMap;
    _busy = false;
    release();
}

StrevioViewerLauncherWin* StrevioViewerLauncherWin::create() {
    return new StrevioViewerLauncherWin();
}

void StrevioViewerLauncherWin::launch() {
    resetTileCaches();
    StrevioViewerArgument* argument = StrevioViewerArgument::create();
    StrevioInfo* photo = info();
    if (photo) {
        argument->setCoordinate(photo->coordinate());
        argument->setId(photo->id());
    }
    argument->setLaunchCoordinate(launchCoordinate());
    StrevioApplication* app = strevioHostLinks.application.get();
    // With no application registered the host is null too, and the run ends by the low-memory path
    // below.
    if (StrevioHost* host = app ? app->openStreetPanoramaHost() : nullptr) {
        host->setLauncher(connector());
        host->enterViewer(argument);
        return;
    }
    BusyIndicatorHolder* busy = BusyIndicatorHolder::instance();
    if (busy->isShown()) {
        busy->hide(0);
    }
    if (AlertHook box = alertParts.messageBox.get()) {
        box(kStrevioLowMemoryText, strevioText(kStrevioProductName), kMessageBoxOneButton, nullptr);
    }
    // The position is copied into the result before finish, because onExit drops the launcher's
    // hold on the photograph.
    StrevioViewerResult* result = StrevioViewerResult::create();
    if (photo) {
        result->setCoordinate(photo->coordinate());
    }
    finish(result);
}

void StrevioViewerLauncherWin::onExit(StrevioViewerResult* result) {
    if (StrevioApplication* app = strevioHostLinks.application.get()) {
        app->postViewEvent();
    }
    CoordPoint end = result ? result->coordinate() : CoordPoint::invalid(kCoordSystemWcong);
    if (!end.isInvalid()) {
        end = end.toWcong();
    }
    // The photograph is let go before the early return, so it is released even when the map stays
    // where it is.
    setInfo(nullptr);
    if (!moveMapOnExit() || end.isInvalid()) {
        return;
    }
    MapCommandFacade::instance()->moveTo(end);
    // No alert here: if no photograph is near the end point, the walker simply stays where it was.
    if (WalkerOverlay* walker = StrevioPointOverlayHolder::instance()->walker()) {
        walker->moveToSpotNear(end, false);
    }
    requestMapRedraw();
}
