// The map program's panorama layer: the layer controller asking the map service (whether the view has
// photographs, the panorama points, the photograph nearest a point), the role slots it fills for the
// markers, the walker button and the walker's window, and its viewer launcher. Everything runs on the UI
// thread.
#pragma once

#include <cstdint>

#include "map/control/EngineControls.h"
#include "map/infowindow/InfoWindowRoles.h"
#include "map/marker/MarkerRoles.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/panorama/map/StrevioLayerController.h"

class StrevioMode : public StrevioLayerController,
                    public ApiRequestListener,
                    public PanoramaPointShower,
                    public PanoramaViewerLauncher,
                    public WalkerPlacement {
public:
    static StrevioMode* instance();

    void setApplied(bool applied);
    ApiRequestExecutor* executor() const { return _executor; }

    StrevioAnswer isAreaAvailable(const CoordBounds& area) override;
    void requestPoints() override;
    void saveLayerSettings() override;
    void offerNearestArea() override;
    StrevioInfo* findPointNear(const CoordPoint& point, float radius, bool* failed) override;

    // The points answer.
    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

    void showAtMapCentre() override { StrevioLayerController::showAtMapCentre(); }
    bool launchViewer(BaseObject* strevioInfo, const CoordPoint& at, bool fromWalker) override;
    bool isWalkerInUse() override;
    MapViewEntry* placeWalkerAt(const Coordinate& viewPosition) override;

    // Fills the role slots of the markers, the walker button, the walker's window and the start-up.
    void plugIn();
    // Back to the state of a new program run (tests).
    void resetForTest();

private:
    StrevioMode();
    ~StrevioMode() override;
    void pointsFailed();

    ApiRequestExecutor* _executor = nullptr;
};
