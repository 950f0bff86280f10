// The car-route and public-transport answers, the holder of one route search's car answers, and the
// conversion of an answer's path text into the points of a route line.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geo/CoordPoint.h"
#include "map/marker/MarkerRoles.h"
#include "map/overlay/RouteLine.h"
#include "services/model/ResultList.h"

#include "foundation/core/BasicString.h"

// A map mode and its route kind, as the route controller names them.
struct RouteType {
    int32_t mode;
    int32_t kind;
};
constexpr RouteType kRouteTypeNone = {0, -1};
constexpr RouteType kRouteTypeCar = {100, 0};
constexpr RouteType kRouteTypeTransit = {200, 1};

// Car route method kinds.
constexpr int32_t kMethodKindShortest = 0; // "최단"
constexpr int32_t kMethodKindOptimal = 1;  // "최적", and no method at all

// Every step (car link, car node, transit list item) is the step role the step markers show; its runtime
// name is "RouteResultItem".
inline BasicString* defaultStepIconName() {
    return BasicString::format(L"res:%d", 22024);
}

class CarRouteLink : public RouteResultItem {
    friend struct AnswerSchemaAccess;

public:
    CarRouteLink() = default;
    BasicString* name() const { return _name; }
    BasicString* title() override { return _name; }
    int32_t routeType() override { return kRouteTypeNone.mode; }
    BasicString* iconName() override { return defaultStepIconName(); }
    BasicString* label() override { return _name; }
    CoordPoint coordinate() override { return CoordPoint(0, 0, kCoordSystemWcong); }
    void setName(BasicString* name) { setRetained(_name, name); }
    int32_t eangle() const { return _eangle; }
    int32_t grade() const { return _grade; }
    int32_t length() const { return _length; }
    int32_t roadnum() const { return _roadnum; }
    int32_t speed() const { return _speed; }
    int32_t time() const { return _time; }
    BasicString* points() const { return _points; }

protected:
    ~CarRouteLink() override;

private:
    int32_t _eangle = 0, _grade = 0, _length = 0;
    BasicString* _name = nullptr;
    int32_t _roadnum = 0, _speed = 0, _time = 0;
    BasicString* _points = nullptr;
};

class CarRouteNode : public RouteResultItem {
    friend struct AnswerSchemaAccess;

public:
    CarRouteNode() = default;
    BasicString* name() const { return _name; }
    BasicString* title() override { return _name; }
    int32_t routeType() override { return kRouteTypeCar.mode; }
    BasicString* iconName() override { return defaultStepIconName(); }
    BasicString* label() override { return _label; }
    CoordPoint coordinate() override { return CoordPoint(_x, _y, kCoordSystemWcong); }
    // Keeps the first label it is given.
    void setLabel(BasicString* label);
    void setName(BasicString* name) { setRetained(_name, name); }
    BasicString* length() const { return _length; }
    BasicString* rotation() const { return _rotation; }
    BasicString* routeinfo() const { return _routeinfo; }

protected:
    ~CarRouteNode() override;

private:
    BasicString* _length = nullptr;
    BasicString* _name = nullptr;
    BasicString* _rotation = nullptr;
    BasicString* _routeinfo = nullptr;
    float _x = 0, _y = 0;
    BasicString* _label = nullptr;
};

class CarRoutePathData : public ResultBase {
    KIVO_RUNTIME_INFO(CarRoutePathData)
    friend struct AnswerSchemaAccess;

public:
    CarRoutePathData() = default;
    ResultListView* list() override { return links(); }
    ResultListView* links() { return ResultListView::create(&_links); }
    ResultListView* nodes() { return ResultListView::create(&_nodes); }
    BasicString* end() const { return _end; }
    BasicString* start() const { return _start; }
    BasicString* length() const { return _length; }
    int32_t methodKind();
    BasicString* taxiFare() const { return _taxiFare; }
    BasicString* time() const { return _time; }
    BasicString* walk() const { return _walk; }
    // A new line with one reference for the caller: every "x,y" pair of every link's points text, in order.
    RouteLine* pathPoints() const;

protected:
    ~CarRoutePathData() override;

private:
    BasicString* _end = nullptr;
    BasicString* _length = nullptr;
    BasicString* _method = nullptr;
    BasicString* _start = nullptr;
    uint8_t _success = 0;
    BasicString* _taxiFare = nullptr;
    BasicString* _time = nullptr;
    BasicString* _walk = nullptr;
    std::vector<BaseObject*> _links; // CarRouteLink, owned
    std::vector<BaseObject*> _nodes; // CarRouteNode, owned
    int32_t _methodKind = -1;
};

// The car answers of one route search, each retained.
class CarRouteResult : public ResultBase {
    KIVO_RUNTIME_INFO(CarRouteResult)

public:
    // One reference for the caller.
    static CarRouteResult* create() { return new CarRouteResult(); }
    ResultListView* list() override { return paths(); }
    ResultListView* paths() { return ResultListView::create(&_paths); }
    void addPath(CarRoutePathData* path);
    CarRoutePathData* pathForMethod(int32_t methodKind);

protected:
    CarRouteResult() = default;
    ~CarRouteResult() override;

private:
    std::vector<BaseObject*> _paths;
};

class TransitListItem : public RouteResultItem {
    friend struct AnswerSchemaAccess;

public:
    TransitListItem() = default;
    BasicString* name() const { return _name; }
    BasicString* title() override { return _name; }
    int32_t routeType() override { return kRouteTypeTransit.mode; }
    BasicString* iconName() override;
    BasicString* label() override { return _noticeType; }
    CoordPoint coordinate() override { return CoordPoint(_x, _y, kCoordSystemWcong); }
    // "승차" 0, "환승" 1, "하차" 2, anything else -1.
    int32_t kind();
    BasicString* noticeType() const { return _noticeType; }
    BasicString* type() const { return _type; }
    BasicString* detailTitle() const { return _detailTitle; }
    BasicString* description() const { return _description; }

protected:
    ~TransitListItem() override;

private:
    BasicString* _noticeType = nullptr;
    BasicString* _type = nullptr;
    BasicString* _name = nullptr;
    float _x = 0, _y = 0;
    BasicString* _detailTitle = nullptr;
    BasicString* _description = nullptr;
    int32_t _kind = -1;
};

class TransitRouting : public BaseObject {
    KIVO_RUNTIME_INFO(TransitRouting)
    friend struct AnswerSchemaAccess;

public:
    TransitRouting() = default;
    // "02" 0, "06" 1, any other code 2; -1 without a vehicle type.
    int32_t vehicleKind();
    BasicString* vehicleType() const { return _vehicleType; }
    BasicString* vehicleTypeName() const { return _vehicleTypeName; }
    BasicString* stationCount() const { return _stationCount; }
    BasicString* totalDist() const { return _totalDist; }
    BasicString* totalFare() const { return _totalFare; }
    BasicString* totalTime() const { return _totalTime; }
    BasicString* walkDist() const { return _walkDist; }
    BasicString* totalWalkTime() const { return _totalWalkTime; }
    BasicString* transferInfo() const { return _transferInfo; }
    BasicString* graphicPaths() const { return _graphicPaths; }
    // A new line with one reference for the caller, from graphicPaths "x|y|x|y".
    RouteLine* pathPoints() const;
    ResultListView* listItems() { return ResultListView::create(&_listItems); }
    bool isSame(const TransitRouting* other) const { return other == this; }

protected:
    ~TransitRouting() override;

private:
    BasicString* _vehicleType = nullptr;
    BasicString* _vehicleTypeName = nullptr;
    BasicString* _stationCount = nullptr;
    BasicString* _totalDist = nullptr;
    BasicString* _totalFare = nullptr;
    BasicString* _totalTime = nullptr;
    BasicString* _walkDist = nullptr;
    BasicString* _totalWalkTime = nullptr;
    BasicString* _transferInfo = nullptr;
    BasicString* _graphicPaths = nullptr;
    std::vector<BaseObject*> _listItems; // TransitListItem, owned
    int32_t _vehicleKind = -1;
};

class TransitRoutings : public ResultBase {
    KIVO_RUNTIME_INFO(TransitRoutings)
    friend struct AnswerSchemaAccess;

public:
    TransitRoutings() = default;
    ResultListView* list() override { return ResultListView::create(&_routings); }
    BasicString* end() const { return _end; }
    BasicString* start() const { return _start; }
    // Kinds 0, 1 and 2; the filtered lists are made on first use.
    int32_t countOfKind(int32_t kind);
    ResultListView* routingsOfKind(int32_t kind);

protected:
    ~TransitRoutings() override;

private:
    uint8_t _success = 0;
    BasicString* _start = nullptr;
    BasicString* _end = nullptr;
    std::vector<BaseObject*> _routings; // TransitRouting, owned
    std::vector<BaseObject*> _ofKind[3];
};
