// The start and end of a route as the route screens and the markers edit them: each point's coordinate,
// title and place text, and which one the user is placing on the map.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/core/BasicString.h"
#include "foundation/geo/CoordPoint.h"
#include "map/marker/MarkerRoles.h"

// Point kinds: 1 start, 2 end, 0 none.
constexpr int32_t kPointKindNone = 0;
constexpr int32_t kPointKindStart = 1;
constexpr int32_t kPointKindEnd = 2;

// The invalid point a route point starts with.
CoordPoint invalidRoutePoint();

class RouteSelectionPointModel : public BaseObject, public RoutePointModel {
    KIVO_RUNTIME_INFO(RouteSelectionPointModel)

public:
    static RouteSelectionPointModel* create(int32_t kind); // one reference for the caller
    // Copies all five fields.
    void assign(const RouteSelectionPointModel& other);

    int32_t kind() const { return _kind; }
    void setKind(int32_t kind) { _kind = kind; }
    CoordPoint coordinate() override { return _coordinate; }
    void setCoordinate(const CoordPoint& point) { _coordinate = point; }
    BasicString* title() override { return _title; }
    void setTitle(BasicString* title) { setRetained(_title, title); }
    // What the last route answer gave for the point.
    BasicString* placeText() const { return _placeText; }
    void setPlaceText(BasicString* text) { setRetained(_placeText, text); }
    bool isSet() override { return _isSet != 0; }
    void setSet(bool set) override { _isSet = set ? 1 : 0; }
    // A missing or blank title, or the current-location keyword.
    bool isCurrentLocation() override;

protected:
    explicit RouteSelectionPointModel(int32_t kind);
    ~RouteSelectionPointModel() override;

private:
    int32_t _kind;
    CoordPoint _coordinate;
    BasicString* _title = nullptr;
    BasicString* _placeText = nullptr;
    uint8_t _isSet = 0;
};

class MapRouteModel : public BaseObject {
    KIVO_RUNTIME_INFO(MapRouteModel)

public:
    static MapRouteModel* create(); // one reference for the caller

    RouteSelectionPointModel* start() const { return _start; }
    RouteSelectionPointModel* end() const { return _end; }
    // The start for kind 1, the end for any other kind.
    RouteSelectionPointModel* pointFor(int32_t kind) const { return kind == kPointKindStart ? _start : _end; }
    int32_t selectingKind() const { return _selectingKind; }
    void setSelectingKind(int32_t kind) { _selectingKind = kind; }

protected:
    MapRouteModel();
    ~MapRouteModel() override;

private:
    RouteSelectionPointModel* _start;
    RouteSelectionPointModel* _end;
    int32_t _selectingKind = 0;
};
