/*
 * Holds the two ends of a route as reference-counted models. A new point has the invalid
 * coordinate and an empty title, so it counts as the current location until a real title is set.
 */
#include "services/route/RoutePoints.h"

#include "services/request/RecommendedKeywords.h"

CoordPoint invalidRoutePoint() {
    return CoordPoint(-10000000.0, -10000000.0, kCoordSystemWcong);
}

RouteSelectionPointModel* RouteSelectionPointModel::create(int32_t kind) {
    return new RouteSelectionPointModel(kind);
}

RouteSelectionPointModel::RouteSelectionPointModel(int32_t kind)
    : _kind(kind), _coordinate(invalidRoutePoint()) {
    setTitle(BasicString::create(L""));
}

RouteSelectionPointModel::~RouteSelectionPointModel() {
    releaseAndClear(_title);
    releaseAndClear(_placeText);
}

void RouteSelectionPointModel::assign(const RouteSelectionPointModel& other) {
    // Self-assignment changes nothing. Otherwise both texts go through the retaining setters, so
    // the two models share the string objects and each holds its own reference.
    if (&other == this) {
        return;
    }
    _kind = other._kind;
    _coordinate = other._coordinate;
    setTitle(other._title);
    setPlaceText(other._placeText);
    _isSet = other._isSet;
}

bool RouteSelectionPointModel::isCurrentLocation() {
    if (!_title || _title->isBlank()) {
        return true;
    }
    BasicString* current = currentLocationKeyword();
    // Without a keyword to compare with, a title that is not blank counts as an ordinary place.
    return current && _title->equals(current);
}

MapRouteModel* MapRouteModel::create() {
    return new MapRouteModel();
}

MapRouteModel::MapRouteModel()
    : _start(RouteSelectionPointModel::create(kPointKindStart)),
      _end(RouteSelectionPointModel::create(kPointKindEnd)) {}

MapRouteModel::~MapRouteModel() {
    releaseAndClear(_start);
    releaseAndClear(_end);
}
