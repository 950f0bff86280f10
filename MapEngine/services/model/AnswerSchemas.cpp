/*
 * Describes the XML answers as constant tables for the binder. A root row makes the answer object,
 * a list row makes an item and appends it to a vector of its parent, a field row stores an
 * element's text in a member, and attribute tables do the same for attributes. registerSchema
 * picks one function by request type, and that function adds its table to the binder. The tables
 * are function-local statics, built once and shared by the binders, so they outlive the parse that
 * uses them.
 */
#include "services/model/AnswerSchemas.h"

#include "services/model/RouteModels.h"
#include "services/model/SearchModels.h"
#include "services/model/StrevioModels.h"
#include "services/xml/XmlBinder.h"

// The member pointer is a template argument, so each field gets a store function of its own and a
// row needs only that function's address. KIVO_STORE(AddressResult, _address) becomes
// &xmlStore<AddressResult, &AddressResult::_address>.
#define KIVO_STORE(Class, member) (&xmlStore<Class, &Class::member>)
// Rows are filled by position: name, kind, role, store, append, attributes, attribute count,
// factory. A plain field needs only the first four, so the rest are null or 0. A change in the
// order of ElementDescriptor's members has to be carried through here and through the rows written
// out by hand.
#define KIVO_FIELD(name, kind, Class, member)                                                                \
    { name, kind, kXmlField, KIVO_STORE(Class, member), nullptr, nullptr, 0, nullptr }
#define KIVO_ATTR(name, kind, Class, member)                                                                 \
    { name, kind, KIVO_STORE(Class, member) }
// Works on a real array only; given a pointer, sizeof would measure the pointer. The two rows of
// registerStrevioArea give 2.
#define KIVO_COUNT(table) static_cast<int32_t>(sizeof(table) / sizeof((table)[0]))

// The functions name the answers' members directly in template arguments, and the compiler checks
// access at that point. An answer class with private fields therefore has to grant access to this
// one struct.
struct AnswerSchemaAccess {
    static void registerPlaceSearch(XmlBinder* binder) {
        using R = PlaceSearchResult;
        using I = PlaceSearchItem;
        // The item row gives the length of this array as a literal 1, as the bus stop and subway
        // tables do. A second attribute added here also needs that number raised.
        static const AttributeDescriptor itemAttributes[] = {KIVO_ATTR("type", kXmlString, I, _type)};
        static const ElementDescriptor rows[] = {
            {"result", kXmlObject, kXmlRoot, nullptr, nullptr, nullptr, 0, &xmlMake<R>},
            KIVO_FIELD("totalCount", kXmlInteger, R, _totalCount),
            KIVO_FIELD("addressTotalCount", kXmlInteger, R, _addressTotalCount),
            KIVO_FIELD("placeTotalCount", kXmlInteger, R, _placeTotalCount),
            KIVO_FIELD("query", kXmlString, R, _query),
            KIVO_FIELD("pageNo", kXmlInteger, R, _pageNo),
            {"item", kXmlObject, kXmlListElement, nullptr, &xmlAppend<R, I, &R::_items>, itemAttributes, 1,
             &xmlMake<I>},
            KIVO_FIELD("id", kXmlString, I, _id),
            KIVO_FIELD("name", kXmlString, I, _name),
            KIVO_FIELD("x", kXmlFloat, I, _x),
            KIVO_FIELD("y", kXmlFloat, I, _y),
            KIVO_FIELD("localName1", kXmlString, I, _localName1),
            KIVO_FIELD("localName2", kXmlString, I, _localName2),
            KIVO_FIELD("localName3", kXmlString, I, _localName3),
            KIVO_FIELD("address", kXmlString, I, _address),
            KIVO_FIELD("webLink", kXmlString, I, _webLink),
            KIVO_FIELD("address", kXmlString, I, _address),
            KIVO_FIELD("primaryPhone", kXmlString, I, _primaryPhone),
            KIVO_FIELD("phone", kXmlString, I, _phone),
            KIVO_FIELD("categoryName1", kXmlString, I, _categoryName1),
            KIVO_FIELD("categoryName2", kXmlString, I, _categoryName2),
            KIVO_FIELD("categoryName3", kXmlString, I, _categoryName3),
            KIVO_FIELD("imageLink", kXmlString, I, _imageLink),
            KIVO_FIELD("inView", kXmlBoolean, I, _inView),
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // The root's busStopName and an item's name are separate fields on separate objects. An item
    // element with type "2" and an x child holding 12.5 becomes a BusStopItem with _type "2" and
    // _x 12.5, appended to _items.
    static void registerBusStops(XmlBinder* binder) {
        using R = BusStopSearchResult;
        using I = BusStopItem;
        static const AttributeDescriptor itemAttributes[] = {KIVO_ATTR("type", kXmlString, I, _type)};
        static const ElementDescriptor rows[] = {
            {"result", kXmlObject, kXmlRoot, nullptr, nullptr, nullptr, 0, &xmlMake<R>},
            KIVO_FIELD("totalCount", kXmlInteger, R, _totalCount),
            KIVO_FIELD("busStopName", kXmlString, R, _busStopName),
            {"item", kXmlObject, kXmlListElement, nullptr, &xmlAppend<R, I, &R::_items>, itemAttributes, 1,
             &xmlMake<I>},
            KIVO_FIELD("id", kXmlString, I, _id),
            KIVO_FIELD("name", kXmlString, I, _name),
            KIVO_FIELD("x", kXmlFloat, I, _x),
            KIVO_FIELD("y", kXmlFloat, I, _y),
            KIVO_FIELD("address", kXmlString, I, _address),
            KIVO_FIELD("inView", kXmlBoolean, I, _inView),
            KIVO_FIELD("busType", kXmlString, I, _busType),
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // The typeName and typeCode child elements are stored apart from the type attribute, which
    // goes to _type. The neighbouring stations are kept as plain names and ids, not as pointers to
    // other items, so finding a neighbour in the list takes a search by id.
    static void registerSubwayStations(XmlBinder* binder) {
        using R = SubwaySearchResult;
        using I = SubwayStationItem;
        static const AttributeDescriptor itemAttributes[] = {KIVO_ATTR("type", kXmlString, I, _type)};
        static const ElementDescriptor rows[] = {
            {"result", kXmlObject, kXmlRoot, nullptr, nullptr, nullptr, 0, &xmlMake<R>},
            KIVO_FIELD("totalCount", kXmlInteger, R, _totalCount),
            {"item", kXmlObject, kXmlListElement, nullptr, &xmlAppend<R, I, &R::_items>, itemAttributes, 1,
             &xmlMake<I>},
            KIVO_FIELD("id", kXmlString, I, _id),
            KIVO_FIELD("name", kXmlString, I, _name),
            KIVO_FIELD("x", kXmlFloat, I, _x),
            KIVO_FIELD("y", kXmlFloat, I, _y),
            KIVO_FIELD("address", kXmlString, I, _address),
            KIVO_FIELD("inView", kXmlBoolean, I, _inView),
            KIVO_FIELD("typeName", kXmlString, I, _typeName),
            KIVO_FIELD("typeCode", kXmlString, I, _typeCode),
            KIVO_FIELD("primaryPhone", kXmlString, I, _primaryPhone),
            KIVO_FIELD("phone", kXmlString, I, _phone),
            KIVO_FIELD("isTransfer", kXmlBoolean, I, _isTransfer),
            KIVO_FIELD("previousStationName", kXmlString, I, _previousStationName),
            KIVO_FIELD("nextStationName", kXmlString, I, _nextStationName),
            KIVO_FIELD("previousStationId", kXmlString, I, _previousStationId),
            KIVO_FIELD("nextStationId", kXmlString, I, _nextStationId),
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // Links and nodes both hang directly from the path but go to two vectors. Each vector keeps
    // its own order of arrival; how links and nodes were interleaved in the XML is not recorded.
    static void registerCarRoute(XmlBinder* binder) {
        using P = CarRoutePathData;
        using L = CarRouteLink;
        using N = CarRouteNode;
        // The path's length and time are stored as text, while a link's are integers. Code that
        // compares a path's total with the sum of its links must convert the text first.
        static const AttributeDescriptor pathAttributes[] = {
            KIVO_ATTR("end", kXmlString, P, _end),          KIVO_ATTR("length", kXmlString, P, _length),
            KIVO_ATTR("method", kXmlString, P, _method),    KIVO_ATTR("start", kXmlString, P, _start),
            KIVO_ATTR("success", kXmlBoolean, P, _success), KIVO_ATTR("taxiFare", kXmlString, P, _taxiFare),
            KIVO_ATTR("time", kXmlString, P, _time),        KIVO_ATTR("walk", kXmlString, P, _walk),
        };
        static const AttributeDescriptor linkAttributes[] = {
            KIVO_ATTR("eangle", kXmlInteger, L, _eangle),   KIVO_ATTR("grade", kXmlInteger, L, _grade),
            KIVO_ATTR("length", kXmlInteger, L, _length),   KIVO_ATTR("name", kXmlString, L, _name),
            KIVO_ATTR("roadnum", kXmlInteger, L, _roadnum), KIVO_ATTR("speed", kXmlInteger, L, _speed),
            KIVO_ATTR("time", kXmlInteger, L, _time),
        };
        static const AttributeDescriptor nodeAttributes[] = {
            KIVO_ATTR("length", kXmlString, N, _length),
            KIVO_ATTR("name", kXmlString, N, _name),
            KIVO_ATTR("rotation", kXmlString, N, _rotation),
            KIVO_ATTR("routeinfo", kXmlString, N, _routeinfo),
            KIVO_ATTR("x", kXmlFloat, N, _x),
            KIVO_ATTR("y", kXmlFloat, N, _y),
        };
        // A link's points stay one string, as sent; splitting them into coordinates is left to the
        // reader of _points. The rout: prefix is part of the row names, while the root pathdata
        // has none.
        static const ElementDescriptor rows[] = {
            {"pathdata", kXmlObject, kXmlRoot, nullptr, nullptr, pathAttributes, KIVO_COUNT(pathAttributes),
             &xmlMake<P>},
            {"rout:link", kXmlObject, kXmlListElement, nullptr, &xmlAppend<P, L, &P::_links>, linkAttributes,
             KIVO_COUNT(linkAttributes), &xmlMake<L>},
            KIVO_FIELD("rout:points", kXmlString, L, _points),
            {"rout:node", kXmlObject, kXmlListElement, nullptr, &xmlAppend<P, N, &P::_nodes>, nodeAttributes,
             KIVO_COUNT(nodeAttributes), &xmlMake<N>},
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // The one table with three levels: routings holds routing, and routing holds listItem. The
    // parent class in each xmlAppend sets the level, so list items go to the _listItems of their
    // route and not to the root.
    static void registerTransitRoute(XmlBinder* binder) {
        using A = TransitRoutings;
        using R = TransitRouting;
        using I = TransitListItem;
        static const AttributeDescriptor rootAttributes[] = {
            KIVO_ATTR("success", kXmlBoolean, A, _success),
            KIVO_ATTR("start", kXmlString, A, _start),
            KIVO_ATTR("end", kXmlString, A, _end),
        };
        // Counts, distances, fares and times are all stored as text: a totalTime of "45" stays the
        // string "45" and needs converting before any arithmetic.
        static const AttributeDescriptor routingAttributes[] = {
            KIVO_ATTR("vehicleType", kXmlString, R, _vehicleType),
            KIVO_ATTR("vehicleTypeName", kXmlString, R, _vehicleTypeName),
            KIVO_ATTR("stationCount", kXmlString, R, _stationCount),
            KIVO_ATTR("totalDist", kXmlString, R, _totalDist),
            KIVO_ATTR("totalFare", kXmlString, R, _totalFare),
            KIVO_ATTR("totalTime", kXmlString, R, _totalTime),
            KIVO_ATTR("walkDist", kXmlString, R, _walkDist),
            KIVO_ATTR("totalWalkTime", kXmlString, R, _totalWalkTime),
            KIVO_ATTR("transferInfo", kXmlString, R, _transferInfo),
        };
        static const AttributeDescriptor itemAttributes[] = {
            KIVO_ATTR("noticeType", kXmlString, I, _noticeType),
            KIVO_ATTR("type", kXmlString, I, _type),
            KIVO_ATTR("name", kXmlString, I, _name),
            KIVO_ATTR("x", kXmlFloat, I, _x),
            KIVO_ATTR("y", kXmlFloat, I, _y),
            KIVO_ATTR("detailTitle", kXmlString, I, _detailTitle),
            KIVO_ATTR("description", kXmlString, I, _description),
        };
        static const ElementDescriptor rows[] = {
            {"routings", kXmlObject, kXmlRoot, nullptr, nullptr, rootAttributes, KIVO_COUNT(rootAttributes),
             &xmlMake<A>},
            {"routing", kXmlObject, kXmlListElement, nullptr, &xmlAppend<A, R, &A::_routings>,
             routingAttributes, KIVO_COUNT(routingAttributes), &xmlMake<R>},
            KIVO_FIELD("graphicPaths", kXmlString, R, _graphicPaths),
            {"listItem", kXmlObject, kXmlListElement, nullptr, &xmlAppend<R, I, &R::_listItems>,
             itemAttributes, KIVO_COUNT(itemAttributes), &xmlMake<I>},
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // Street and spots carry their data in attributes alone, so the table has just a root row and
    // a list row, without field rows.
    static void registerStrevioInfo(XmlBinder* binder) {
        using S = StrevioStreet;
        using P = StrevioSpot;
        // _cnt is the number the service sent. Nothing here compares it with the number of spots
        // appended, so a loop over _spots should go by the vector's own size.
        static const AttributeDescriptor streetAttributes[] = {
            KIVO_ATTR("address", kXmlString, S, _address),
            KIVO_ATTR("angle", kXmlFloat, S, _angle),
            KIVO_ATTR("cnt", kXmlInteger, S, _cnt),
            KIVO_ATTR("date", kXmlString, S, _date),
            KIVO_ATTR("id", kXmlString, S, _id),
            KIVO_ATTR("imgPath", kXmlString, S, _imgPath),
            KIVO_ATTR("photoX", kXmlFloat, S, _photoX),
            KIVO_ATTR("photoY", kXmlFloat, S, _photoY),
            KIVO_ATTR("streetName", kXmlString, S, _streetName),
            KIVO_ATTR("streetNo", kXmlString, S, _streetNo),
            KIVO_ATTR("streetType", kXmlString, S, _streetType),
            KIVO_ATTR("version", kXmlString, S, _version),
        };
        // Several names, such as id, angle and photoX, also occur in the street's table. They do
        // not clash, because each element row points to its own attribute array and each store
        // function is bound to its own class.
        static const AttributeDescriptor spotAttributes[] = {
            KIVO_ATTR("angle", kXmlFloat, P, _angle),
            KIVO_ATTR("id", kXmlString, P, _id),
            KIVO_ATTR("pan", kXmlInteger, P, _pan),
            KIVO_ATTR("photoX", kXmlFloat, P, _photoX),
            KIVO_ATTR("photoY", kXmlFloat, P, _photoY),
            KIVO_ATTR("streetName", kXmlString, P, _streetName),
            KIVO_ATTR("streetNo", kXmlString, P, _streetNo),
            KIVO_ATTR("streetType", kXmlString, P, _streetType),
        };
        static const ElementDescriptor rows[] = {
            {"street", kXmlObject, kXmlRoot, nullptr, nullptr, streetAttributes, KIVO_COUNT(streetAttributes),
             &xmlMake<S>},
            {"spot", kXmlObject, kXmlListElement, nullptr, &xmlAppend<S, P, &S::_spots>, spotAttributes,
             KIVO_COUNT(spotAttributes), &xmlMake<P>},
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // Here the root itself holds the text, so its row has the string kind and both a store
    // function and a factory. A result element containing "Main 5" gives an AddressResult whose
    // _address is "Main 5", which AddressLookup then reads through address().
    static void registerAddress(XmlBinder* binder) {
        static const ElementDescriptor rows[] = {
            {"result", kXmlString, kXmlRoot, KIVO_STORE(AddressResult, _address), nullptr, nullptr, 0,
             &xmlMake<AddressResult>},
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // The answer is a single flag, so there is no list row and no attribute table.
    static void registerStrevioArea(XmlBinder* binder) {
        static const ElementDescriptor rows[] = {
            {"streetView", kXmlObject, kXmlRoot, nullptr, nullptr, nullptr, 0, &xmlMake<StrevioAreaResult>},
            KIVO_FIELD("isAvailable", kXmlBoolean, StrevioAreaResult, _isAvailable),
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }

    // The street element is a list entry here and makes a StrevioPointEntry, whereas in
    // registerStrevioInfo it is the root and makes a StrevioStreet. The two tables must not share
    // a binder.
    static void registerStrevioStreets(XmlBinder* binder) {
        using S = StrevioStreets;
        using E = StrevioPointEntry;
        static const AttributeDescriptor rootAttributes[] = {
            KIVO_ATTR("imgUrl", kXmlString, S, _imgUrl),
            KIVO_ATTR("level", kXmlInteger, S, _level),
        };
        static const AttributeDescriptor entryAttributes[] = {
            KIVO_ATTR("name", kXmlString, E, _name),
            KIVO_ATTR("x", kXmlFloat, E, _x),
            KIVO_ATTR("y", kXmlFloat, E, _y),
        };
        static const ElementDescriptor rows[] = {
            {"streets", kXmlObject, kXmlRoot, nullptr, nullptr, rootAttributes, KIVO_COUNT(rootAttributes),
             &xmlMake<S>},
            {"street", kXmlObject, kXmlListElement, nullptr, &xmlAppend<S, E, &S::_streets>, entryAttributes,
             KIVO_COUNT(entryAttributes), &xmlMake<E>},
        };
        binder->addTable(rows, KIVO_COUNT(rows));
    }
};

// parseBody calls this once for each new binder, so a binder there gets at most one table. That
// matters because the root name result is shared by the place, bus stop, subway and address
// answers: only the request type tells them apart.
void registerSchema(XmlBinder* binder, int32_t type) {
    if (!binder) {
        return;
    }
    // parseBody passes an ApiRequestType, which converts silently to int32_t. The case numbers
    // must therefore stay in step with that enum; renumbering it would select another table
    // without a compile error.
    switch (type) {
    case 0:
        AnswerSchemaAccess::registerPlaceSearch(binder);
        break;
    case 1:
    case 6:
        AnswerSchemaAccess::registerBusStops(binder);
        break;
    case 2:
    case 7:
        AnswerSchemaAccess::registerSubwayStations(binder);
        break;
    case 3:
        AnswerSchemaAccess::registerCarRoute(binder);
        break;
    case 4:
        AnswerSchemaAccess::registerTransitRoute(binder);
        break;
    case 5:
        AnswerSchemaAccess::registerStrevioInfo(binder);
        break;
    case 8:
        AnswerSchemaAccess::registerAddress(binder);
        break;
    case 9:
        AnswerSchemaAccess::registerStrevioArea(binder);
        break;
    case 10:
        AnswerSchemaAccess::registerStrevioStreets(binder);
        break;
    // An unknown type is no error: the binder is left without a table and the caller is not told.
    default:
        break;
    }
}
