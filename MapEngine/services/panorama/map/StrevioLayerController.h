// The street-level panorama on the map, as a layer: the coverage layer switched on and off, the camera icons
// of the panorama points when zoomed out, the walker shown when zoomed in, the hints of each zoom band, and
// the launch of the viewer. What asks the map service is the mode's (StrevioLayer.h). Everything runs on
// the UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"
#include "services/model/StrevioModels.h"
#include "services/panorama/map/StrevioViewer.h"

// Layer ids of the layer registry.
constexpr int32_t kStrevioLayerId = 300;
// From this camera level up the map shows camera icons instead of the walker.
constexpr int32_t kStrevioZoomedOutLevel = 6;
// Notifications: the camera icons left the screen, the zoom band changed (the layer going off is the info
// panel's kNotificationPanoramaLayerOff).
constexpr int32_t kNotificationStrevioPointsGone = 50;
constexpr int32_t kNotificationStrevioZoomBand = 51;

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

// What the pages call: the record opened by the mode's launcher; false when refused (no launcher, busy).
inline bool launchStrevio(StrevioLayerController* mode, StrevioInfo* record, const CoordPoint& position,
                          bool moveMapOnExit) {
    return mode && mode->launchStrevio(record, position, moveMapOnExit);
}
