/*
 * Frees what the car and public-transport answers hold, reads their text codes as small integers,
 * picks paths or routings by those integers, and turns path text into a new RouteLine. Most
 * integer kinds start at -1, are worked out from the text on request and then kept in the object.
 * Picking relies on that step: pathForMethod compares methodKind, routingsOfKind compares
 * vehicleKind. The filtered transit lists borrow their pointers from the main list, which holds
 * the references.
 */
#include "services/model/RouteModels.h"

#include "foundation/core/BasicString.h"

namespace {

// Takes the addresses of members, so that clearing acts on the members and not on copies. A text
// field added to a class must join its destructor's list, or its reference is not given back.
void releaseTexts(std::initializer_list<BasicString**> texts) {
    for (BasicString** text : texts) {
        releaseAndClear(*text);
    }
}

} // namespace

CarRouteLink::~CarRouteLink() {
    releaseTexts({&_name, &_points});
}

// Makes a separate string from the characters, so the node does not share the caller's object. A
// null label leaves room for a later one.
void CarRouteNode::setLabel(BasicString* label) {
    if (!_label && label) {
        _label = new BasicString(label->c_str());
    }
}

CarRouteNode::~CarRouteNode() {
    releaseTexts({&_length, &_name, &_rotation, &_routeinfo, &_label});
}

// A path without a method answers optimal without storing it. Unknown text leaves -1 in place, so
// it is compared again at the next call.
int32_t CarRoutePathData::methodKind() {
    if (!_method) {
        return kMethodKindOptimal;
    }
    if (_methodKind == -1) {
        if (_method->equalsChars(L"최단")) {
            _methodKind = kMethodKindShortest;
        } else if (_method->equalsChars(L"최적")) {
            _methodKind = kMethodKindOptimal;
        }
    }
    return _methodKind;
}

RouteLine* CarRoutePathData::pathPoints() const {
    auto* line = new RouteLine();
    std::vector<std::wstring> pairs;
    std::vector<std::wstring> parts;
    for (BaseObject* object : _links) {
        auto* link = dynamic_cast<CarRouteLink*>(object);
        BasicString* points = link ? link->points() : nullptr;
        // Covers an object that is no car link, a link without points and a text without
        // characters; a wstring must not be built from null.
        if (!points || !points->c_str()) {
            continue;
        }
        // The last pair of a link is not followed by a blank: one is added so that it counts too.
        splitString(pairs, (std::wstring(points->c_str()) + L" ").c_str(), L' ');
        for (const std::wstring& pair : pairs) {
            // For "1,2 3,4" the pairs are "1,2" and "3,4", and the added comma lets "1,2" split
            // into "1" and "2". A piece with another number of parts, such as "1,2,3", gives no
            // point.
            splitString(parts, (pair + L",").c_str(), L',');
            if (parts.size() == 2) {
                line->points().emplace_back(readFloat(parts[0]), readFloat(parts[1]), kCoordSystemWcong);
            }
        }
    }
    return line;
}

CarRoutePathData::~CarRoutePathData() {
    releaseTexts({&_end, &_length, &_method, &_start, &_taxiFare, &_time, &_walk});
    releaseAll(_links);
    releaseAll(_nodes);
}

void CarRouteResult::addPath(CarRoutePathData* path) {
    if (path) {
        path->retain();
        _paths.push_back(path);
    }
}

// Gives the first match in the order added, without taking a reference for the caller.
CarRoutePathData* CarRouteResult::pathForMethod(int32_t methodKind) {
    for (BaseObject* object : _paths) {
        auto* path = dynamic_cast<CarRoutePathData*>(object);
        if (path && path->methodKind() == methodKind) {
            return path;
        }
    }
    return nullptr;
}

CarRouteResult::~CarRouteResult() {
    releaseAll(_paths);
}

BasicString* TransitListItem::iconName() {
    const bool transfer = _noticeType && _noticeType->equalsChars(L"환승");
    return BasicString::format(L"res:%d", transfer ? 22014 : 22013);
}

int32_t TransitListItem::kind() {
    if (_kind == -1 && _noticeType) {
        if (_noticeType->equalsChars(L"승차")) {
            _kind = 0;
        } else if (_noticeType->equalsChars(L"환승")) {
            _kind = 1;
        } else if (_noticeType->equalsChars(L"하차")) {
            _kind = 2;
        }
    }
    return _kind;
}

TransitListItem::~TransitListItem() {
    releaseTexts({&_noticeType, &_type, &_name, &_detailTitle, &_description});
}

int32_t TransitRouting::vehicleKind() {
    if (_vehicleKind == -1 && _vehicleType) {
        if (_vehicleType->equalsChars(L"02")) {
            _vehicleKind = 0;
        } else if (_vehicleType->equalsChars(L"06")) {
            _vehicleKind = 1;
        } else {
            _vehicleKind = 2;
        }
    }
    return _vehicleKind;
}

RouteLine* TransitRouting::pathPoints() const {
    auto* line = new RouteLine();
    if (!_graphicPaths || _graphicPaths->isEmpty()) {
        return line;
    }
    std::vector<std::wstring> fields;
    splitString(fields, (std::wstring(_graphicPaths->c_str()) + L"|").c_str(), L'|');
    // Fields are taken two at a time: "1|2|3|4" gives (1,2) and (3,4), and an odd last field is
    // dropped.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        line->points().emplace_back(readFloat(fields[i]), readFloat(fields[i + 1]), kCoordSystemWcong);
    }
    return line;
}

TransitRouting::~TransitRouting() {
    releaseTexts({&_vehicleType, &_vehicleTypeName, &_stationCount, &_totalDist, &_totalFare, &_totalTime,
                  &_walkDist, &_totalWalkTime, &_transferInfo, &_graphicPaths});
    releaseAll(_listItems);
}

int32_t TransitRoutings::countOfKind(int32_t kind) {
    ResultListView* view = routingsOfKind(kind);
    return view ? view->count() : 0;
}

ResultListView* TransitRoutings::routingsOfKind(int32_t kind) {
    // Guards the index into the three lists; -1, the kind of a routing without a vehicle type,
    // ends here too.
    if (kind < 0 || kind > 2) {
        return nullptr;
    }
    std::vector<BaseObject*>& list = _ofKind[kind];
    if (list.empty()) {
        for (BaseObject* object : _routings) {
            auto* routing = dynamic_cast<TransitRouting*>(object);
            if (routing && routing->vehicleKind() == kind) {
                list.push_back(routing);
            }
        }
    }
    return ResultListView::create(&list);
}

TransitRoutings::~TransitRoutings() {
    releaseTexts({&_start, &_end});
    // These pointers are borrowed, so they are dropped without a release before the owning list
    // lets the routings go.
    for (auto& list : _ofKind) {
        list.clear();
    }
    releaseAll(_routings);
}
