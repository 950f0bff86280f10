// Route marker fixtures: a route manager stand-in with its two point models and route group, step items,
// and an engine platform part that records the detail screens asked for.
#pragma once

#include <string>
#include <vector>

#include "InfoWindowTestSupport.h"
#include "foundation/engine/MapEngine.h"
#include "map/image/ImageRegistry.h"
#include "map/marker/MarkerRoles.h"
#include "map/marker/RouteMarkers.h"
#include "map/overlay/OverlayList.h"
#include "map/overlay/RouteOverlayGroup.h"

// Stands in for the route manager, its point models, the step items and the engine's platform
// part, so that route marker tests need no real search or screens. Markers reach the points
// through the manager, which logs cleared titles and counts search requests; requests for point
// and step details end up in the engine's two lists. The points' and the manager's state is
// public, so a test sets names and flags directly and reads the records afterwards.
class FakePointModel : public RoutePointModel {
public:
    BasicString* title() override { return BasicString::create(name.c_str()); }
    CoordPoint coordinate() override { return place; }
    bool isSet() override { return set; }
    void setSet(bool s) override { set = s; }
    bool isCurrentLocation() override { return currentLocation; }

    std::wstring name;
    CoordPoint place;
    bool set = false;
    bool currentLocation = false;
};

// Starts a search as the route manager does: only when both points are set.
class FakeRouteManager : public RoutePointEditor {
public:
    RoutePointModel* pointModel(int32_t kind) override {
        // Any kind other than start or end gives null.
        return kind == kRoutePointStart ? &start : kind == kRoutePointEnd ? &end : nullptr;
    }
    void clearPointTitle(int32_t kind) override {
        clearedTitles.push_back(kind);
        // The cast holds because pointModel() hands out the two fake members; the kind must be one
        // of theirs, as null is not checked here.
        static_cast<FakePointModel*>(pointModel(kind))->name.clear();
    }
    void startIfBothSet() override {
        // Counts every request, while searches counts only those made with both points set.
        ++startAsked;
        if (start.set && end.set) {
            ++searches;
        }
    }
    RouteOverlayGroup* routeOverlayGroup() override { return group; }

    FakePointModel start;
    FakePointModel end;
    // Not retained; the test that sets the group must keep it alive.
    RouteOverlayGroup* group = nullptr;
    std::vector<int32_t> clearedTitles;
    int startAsked = 0;
    int searches = 0;
};

class FakeStep : public RouteResultItem {
public:
    FakeStep(const wchar_t* title, const wchar_t* label, CoordPoint at, int32_t type = 100)
        : _title(title), _label(label), _at(at), _type(type) {}
    // Makes a new string on each call, so callers must compare the text and not the pointer.
    BasicString* title() override { return BasicString::create(_title.c_str()); }
    BasicString* label() override { return BasicString::create(_label.c_str()); }
    BasicString* iconName() override { return ImageInfoRegistry::imageName(1020); }
    CoordPoint coordinate() override { return _at; }
    int32_t routeType() override { return _type; }

private:
    std::wstring _title, _label;
    CoordPoint _at;
    int32_t _type;
};

class RecordingEngine : public MapEnginePlatformAbstraction {
public:
    MapCorePlatformAbstraction* mapCorePlatformAbstraction() override { return nullptr; }
    MapSearchPlatformAbstraction* mapSearchPlatformAbstraction() override { return nullptr; }
    MapRoutePlatformAbstraction* mapRoutePlatformAbstraction() override { return nullptr; }
    StrevioPlatformAbstraction* strevioPlatformAbstraction() override { return nullptr; }
    void showSearchResultDetail(BaseObject*) override {}
    void showRoutePointDetail(int32_t kind) override { pointDetails.push_back(kind); }
    void showRouteStepDetail(BaseObject* item) override { stepDetails.push_back(item); }

    std::vector<int32_t> pointDetails;
    // Holds bare pointers for identity checks; the items must outlive the comparison.
    std::vector<BaseObject*> stepDetails;
};
