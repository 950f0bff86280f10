// The street-level panorama on the map: the coverage layer switched on and off, the camera icons of the
// panorama points when zoomed out, the walker the user drops on a blue line when zoomed in, the hints of
// each zoom band, and the launch of the viewer. Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "map/box/MapViewItem.h"
#include "map/control/EngineControls.h"
#include "map/infowindow/InfoWindowRoles.h"
#include "map/marker/MarkerRoles.h"
#include "map/overlay/MapOverlay.h"
#include "services/executor/ApiRequestExecutor.h"
#include "services/model/StrevioModels.h"
#include "services/panorama/map/StrevioViewer.h"

class OverlayList;
class SearchListener;
class StrevioPointMarker;
class WalkerControl;
class WalkerInfoWindow;

// Layer ids of the layer registry.
constexpr int32_t kStrevioLayerId = 300;
// From this camera level up the map shows camera icons instead of the walker.
constexpr int32_t kStrevioZoomedOutLevel = 6;
// Notifications: the camera icons left the screen, the zoom band changed, the layer went off.
constexpr int32_t kNotificationStrevioPointsGone = 50;
constexpr int32_t kNotificationStrevioZoomBand = 51;
constexpr int32_t kNotificationStrevioLayerOff = 52;

// What a synchronous question to the map service came back with: a network or answer failure is not the
// same as an answer that says no.
enum class StrevioAnswer { Yes, No, Failed };

struct PanoramaUiFlags {
    static PanoramaUiFlags* instance();

    uint8_t zoomedOut = 0;
    uint8_t pointsOnScreen = 0;
    uint8_t walkerOnScreen = 0;
    uint8_t dirty = 0;
};

class StrevioPointList : public BaseObject {
    KIVO_RUNTIME_INFO(StrevioPointList)

public:
    static StrevioPointList* create(); // autoreleased

    // Retains the point.
    void append(StrevioPoint* point);
    int32_t count() const { return static_cast<int32_t>(_points.size()); }
    StrevioPoint* at(int32_t index) const;

protected:
    StrevioPointList() = default;
    ~StrevioPointList() override;

private:
    std::vector<StrevioPoint*> _points;
};

class WalkerOverlay : public ImageMarker {
    KIVO_RUNTIME_INFO(WalkerOverlay)

public:
    static WalkerOverlay* create(); // autoreleased

    StrevioInfo* spot() const { return _spot; }
    void setSpot(StrevioInfo* spot) { setRetained(_spot, spot); }
    WalkerInfoWindow* infoWindow() const { return _infoWindow; }
    // Unregisters the window it replaces and registers the new one (the registration holds it).
    void setInfoWindow(WalkerInfoWindow* window);
    bool facesLeft() const { return _facesLeft; }

    // Stands on the photograph nearest to the point when the layer is on and the map zoomed in; with
    // alert, says so when there is none. True when the walker moved.
    bool moveToSpotNear(const CoordPoint& point, bool alert);
    // What the pages call: the same, with the alert as the caller asks.
    using MapOverlay::moveTo;
    bool moveTo(const CoordPoint& point, bool alert) { return moveToSpotNear(point, alert); }
    // Back into its control: no spot offset, no window, hidden.
    virtual void resetToControl();

    void hide() override;
    void moveBy(const Coordinate& vector) override;
    int32_t onTap() override;
    int32_t onDragEnd() override;
    void setSelected(bool selected) override;
    void onSelected() override;
    void onDeselected() override;
    MapViewItem* currentImage() override;
    MapViewItem* underImage() override;

protected:
    WalkerOverlay();
    ~WalkerOverlay() override;

private:
    StrevioInfo* _spot = nullptr;
    WalkerInfoWindow* _infoWindow = nullptr; // held by its registration
    bool _facesLeft = false;
};

// The walker, its control and the camera icons, registered with the entry manager.
class StrevioPointOverlayHolder : public seam::StrevioOverlayTarget {
public:
    static StrevioPointOverlayHolder* instance();

    WalkerOverlay* walker() const { return _walker; }
    WalkerControl* walkerControl() const { return _walkerControl; }
    OverlayList* pointMarkers() const { return _pointMarkers; }
    // Shown on the map.
    bool isWalkerShown() const;

    // Each replaces and registers; the registrations hold the entries.
    void setWalker(seam::PlacedView* walker) override;
    void setWalkerControl(seam::PlacedView* control) override;
    // Retains the list and registers its markers.
    void setPointMarkers(OverlayList* markers);
    // Unregisters everything (tests, shutdown).
    void forgetAll();

private:
    WalkerOverlay* _walker = nullptr;
    WalkerControl* _walkerControl = nullptr;
    OverlayList* _pointMarkers = nullptr;
};

class StrevioLayerController {
public:
    virtual ~StrevioLayerController();

    virtual StrevioAnswer isAreaAvailable(const CoordBounds& area) = 0;
    virtual void requestPoints() = 0;
    virtual void saveLayerSettings() = 0;
    virtual void offerNearestArea() = 0;
    // Null when there is none; with failed, whether the map service could not be asked.
    virtual StrevioInfo* findPointNear(const CoordPoint& point, float radius, bool* failed) = 0;

    bool isWanted() const { return _wanted; }
    bool isApplied() const { return _applied; }
    StrevioPointList* points() const { return _points; }
    StrevioViewerLauncher* launcher() const { return _launcher; }
    void setLauncher(StrevioViewerLauncher* launcher) { setRetained(_launcher, launcher); }

    void setEnabled(bool on);
    void apply();
    void sync();
    void showAtMapCentre();
    // False when it was refused (no launcher, or a viewer already running).
    bool launchStrevio(StrevioInfo* info, const CoordPoint& launchCoordinate, bool moveMapOnExit);
    void updateHints();
    void setPoints(StrevioPointList* list);
    StrevioPoint* nearestPoint() const;
    void updateVisibility();

protected:
    StrevioLayerController() = default;

    bool _wanted = false;
    bool _applied = false;
    StrevioPointList* _points = nullptr;
    StrevioViewerLauncher* _launcher = nullptr;
    // The hint job runs from the first switch-on for good; the points are asked again until one answer
    // came back.
    bool _hintJobStarted = false;
    bool _pointsRequested = false;
};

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

// What the pages call: the record opened by the mode's launcher; false when refused (no launcher, busy).
inline bool launchStrevio(StrevioLayerController* mode, StrevioInfo* record, const CoordPoint& position,
                          bool moveMapOnExit) {
    return mode && mode->launchStrevio(record, position, moveMapOnExit);
}

// The panorama view factory: the walker with its images and window, and the walker control.
class StrevioViewFactoryWin : public seam::StrevioViewFactory {
public:
    static seam::StrevioViewFactory* make(); // one reference for the caller

    seam::PlacedView* createWalkerOverlay() override;
    seam::PlacedView* createWalkerControl() override;
};

class StrevioPointRequest : public ApiRequestListener {
public:
    StrevioPointRequest() = default;
    ~StrevioPointRequest() override;

    // The photographs within the radius, asked in the background; the listener hears the end with the
    // executor as sender (its result is the answer).
    void requestAround(const CoordPoint& point, float radius, SearchListener* listener);
    // The nearest photograph's id and position, asked at once; 1 when found, else 0 (outputs untouched).
    int findNearest(std::wstring& id, CoordPoint& coordinate, const CoordPoint& point, float radius);
    // The last answer, while the request is kept.
    StrevioStreet* answer() const;

    void onError(NetError* error, ApiRequestExecutor* source) override;
    void onResult(BasicString* url, ApiRequestType type, bool ok) override;

private:
    ApiRequestExecutor* _executor = nullptr;
    SearchListener* _listener = nullptr;
    uint8_t _tag = 1;
};
