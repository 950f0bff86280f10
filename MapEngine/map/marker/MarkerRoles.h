// What the route and panorama markers need of the map services, named by the role each plays for them. The
// route and panorama services fill the slots of markerServices; until then the calls that would reach them
// are skipped.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/core/SeamSlot.h"
#include "foundation/geo/CoordPoint.h"

class BasicString;
class RouteOverlayGroup;

// One step of a route answer as a step marker shows it.
class RouteResultItem : public BaseObject {
    KIVO_RUNTIME_INFO(RouteResultItem)

public:
    // The step's name (the info window's text).
    virtual BasicString* title() = 0;
    // The short label on the marker (its number).
    virtual BasicString* label() = 0;
    // The "res:%d" name of the label's background image.
    virtual BasicString* iconName() = 0;
    virtual CoordPoint coordinate() = 0;
    // 200 transit, otherwise a car route.
    virtual int32_t routeType() = 0;
    // Whether the other object stands for the same step.
    virtual bool isEqual(BaseObject* other) { return other == this; }
};

// The route model's start or end point.
class RoutePointModel {
public:
    virtual BasicString* title() = 0;
    virtual CoordPoint coordinate() = 0;
    virtual bool isSet() = 0;
    virtual void setSet(bool set) = 0;
    // The point stands for the handset's own position.
    virtual bool isCurrentLocation() = 0;

protected:
    ~RoutePointModel() = default;
};

// What a dragged start or end marker asks of the route manager.
class RoutePointEditor {
public:
    // Kind 1 the start, 2 the end; null for another kind.
    virtual RoutePointModel* pointModel(int32_t kind) = 0;
    // The moved point loses its name.
    virtual void clearPointTitle(int32_t kind) = 0;
    // Starts the route search when both points are set.
    virtual void startIfBothSet() = 0;
    // The route overlay holder's group.
    virtual RouteOverlayGroup* routeOverlayGroup() = 0;

protected:
    ~RoutePointEditor() = default;
};

// What a panorama point marker asks of the panorama layer.
class PanoramaPointShower {
public:
    // Shows the panorama of the point at the map's centre.
    virtual void showAtMapCentre() = 0;

protected:
    ~PanoramaPointShower() = default;
};

struct MarkerServices {
    SeamSlot<RoutePointEditor*> routePoints;
    SeamSlot<PanoramaPointShower*> panoramaPoints;

    void clear() {
        routePoints.clear();
        panoramaPoints.clear();
    }
};

inline MarkerServices markerServices;
