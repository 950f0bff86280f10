// The map service's answers as the executor reads them: the SAX reader feeding the binder with the answer
// schema of a request type, then every accessor of the models it built (the ones that compute walk their
// texts). The first byte picks the request type (0 to 10); the rest is the answer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "../services/BindSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "map/overlay/RouteLine.h"
#include "services/model/AnswerSchemas.h"
#include "services/model/RouteModels.h"
#include "services/model/SearchModels.h"
#include "services/model/StrevioModels.h"
#include "services/xml/SaxReader.h"
#include "services/xml/XmlBinder.h"

namespace {

// The first byte is taken modulo this, so different bytes can pick the same type: 14 and 25 both
// give 3.
constexpr int kRequestTypes = 11;

// What the executor does with the reader's events, checking that every text run is handed on whole and
// within its bound.
class Binding : public bindtest::BindingHandler {
public:
    using BindingHandler::BindingHandler;
    // The sign of the length is tested first because the two checks after it cast it to size_t: a
    // negative length would turn huge and memchr would read far past the run. The run is measured
    // by its length alone and needs no terminator. A length of exactly kMaxTextBytes still passes.
    void charactersUtf8(const char* bytes, int32_t length) override {
        if (length < 0 || std::memchr(bytes, 0, static_cast<size_t>(length)) != nullptr ||
            static_cast<size_t>(length) > SaxReader::kMaxTextBytes) {
            abort();
        }
        // This override replaces the base handler's, so the run has to be handed on here or the
        // binding would miss its text.
        BindingHandler::charactersUtf8(bytes, length);
    }
};

// Reads every character of a text, so that a text freed too early shows.
size_t touch(BasicString* text) {
    // A missing text counts as empty, so callers pass accessor results straight in without testing
    // them.
    if (!text || !text->c_str()) {
        return 0;
    }
    size_t sum = 0;
    for (const wchar_t* p = text->c_str(); *p; ++p) {
        sum += static_cast<size_t>(*p);
    }
    // Walks the text a second time through the library. The text "ab" gives 97 + 98 + 2 = 197;
    // callers drop the result, and a long text may wrap the unsigned sum without harm.
    return sum + std::wcslen(text->c_str());
}

// Infinities are refused as well as NaN; how large a finite value is does not matter here.
void coordinate(const CoordPoint& point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        abort(); // a bound answer never carries a coordinate that is not a number
    }
}

// Takes over the caller's reference and releases it after reading, so the route must not be used
// afterwards. A null route is accepted.
void line(RouteLine* route) {
    if (route) {
        for (const CoordPoint& point : route->points()) {
            coordinate(point);
        }
        route->release();
    }
}

// Checks a list both ways it can be read, by index and by cursor. The list stays the caller's and
// is not released; null is accepted. The callback gets a plain BaseObject and does its own cast,
// so an item of another kind is passed over.
void view(ResultListView* list, void (*each)(BaseObject*)) {
    if (!list) {
        return;
    }
    const int32_t count = list->count();
    // Starts one before the first index and ends one past the last: with two items it asks for -1,
    // 0, 1 and 2, and only 0 and 1 may give an item. An empty list is asked for -1 and 0, both
    // null.
    for (int32_t i = -1; i <= count; ++i) {
        BaseObject* item = list->itemAt(i);
        if ((i < 0 || i == count) != (item == nullptr)) {
            abort();
        }
        if (item) {
            each(item);
        }
    }
    // The cursor is rewound so that the walk does not depend on where an earlier one stopped.
    list->reset();
    while (list->hasNext()) {
        list->next();
    }
}

void searchItem(BaseObject* object) {
    auto* item = dynamic_cast<SearchResultItem*>(object);
    if (!item) {
        return;
    }
    touch(item->id()), touch(item->name()), touch(item->title()), touch(item->type());
    coordinate(item->coordinate());
    (void)item->inView();
    // An item that is none of these three kinds has only its common fields read.
    if (auto* place = dynamic_cast<PlaceSearchItem*>(item)) {
        (void)place->kind();
        touch(place->localName1()), touch(place->localName2()), touch(place->localName3());
        touch(place->webLink()), touch(place->address()), touch(place->primaryPhone()), touch(place->phone());
        touch(place->categoryName1()), touch(place->categoryName2()), touch(place->categoryName3());
        touch(place->imageLink()), touch(place->tag());
    } else if (auto* stop = dynamic_cast<BusStopItem*>(item)) {
        touch(stop->address()), touch(stop->busType());
        const int32_t index = stop->busTypeIndex();
        // Here -1 is an accepted answer, unlike the line index of a subway station below, which
        // starts at 0.
        if (index < -1 || index > 9) {
            abort();
        }
    } else if (auto* station = dynamic_cast<SubwayStationItem*>(item)) {
        touch(station->address()), touch(station->typeName()), touch(station->typeCode());
        const int32_t index = station->lineIndex();
        if (index < 0 || index > 21) {
            abort();
        }
        touch(station->primaryPhone()), touch(station->phone()), (void)station->isTransfer();
        touch(station->previousStationName()), touch(station->nextStationName());
        touch(station->previousStationId()), touch(station->nextStationId());
    }
}

// Serves the links and nodes of a car route as well as the steps of a transit routing.
void routeItem(BaseObject* object) {
    auto* item = dynamic_cast<RouteResultItem*>(object);
    if (!item) {
        return;
    }
    touch(item->title()), touch(item->iconName()), touch(item->label()), (void)item->routeType();
    coordinate(item->coordinate());
    if (auto* link = dynamic_cast<CarRouteLink*>(item)) {
        // The points of a link are a text, so they are touched like a name and not passed to
        // line().
        touch(link->name()), touch(link->points());
        (void)link->eangle(), (void)link->grade(), (void)link->length(), (void)link->roadnum(),
            (void)link->speed();
        (void)link->time();
    } else if (auto* node = dynamic_cast<CarRouteNode*>(item)) {
        touch(node->name()), touch(node->length()), touch(node->rotation()), touch(node->routeinfo());
    } else if (auto* step = dynamic_cast<TransitListItem*>(item)) {
        (void)step->kind();
        touch(step->name()), touch(step->noticeType()), touch(step->type());
        touch(step->detailTitle()), touch(step->description());
    }
}

void routing(BaseObject* object) {
    auto* routing = dynamic_cast<TransitRouting*>(object);
    if (!routing) {
        return;
    }
    (void)routing->vehicleKind();
    touch(routing->vehicleType()), touch(routing->vehicleTypeName()), touch(routing->stationCount());
    touch(routing->totalDist()), touch(routing->totalFare()), touch(routing->totalTime());
    touch(routing->walkDist()), touch(routing->totalWalkTime()), touch(routing->transferInfo());
    touch(routing->graphicPaths());
    // The path comes with a reference that line() gives back, while the list on the next line is
    // only borrowed.
    line(routing->pathPoints());
    view(routing->listItems(), routeItem);
}

void strevioInfo(BaseObject* object) {
    if (auto* info = dynamic_cast<StrevioInfo*>(object)) {
        touch(info->id()), touch(info->streetName()), touch(info->streetNo()), touch(info->streetType());
        (void)info->pan(), (void)info->angle();
        coordinate(info->coordinate());
    }
}

void strevioPoint(BaseObject* object) {
    if (auto* point = dynamic_cast<StrevioPoint*>(object)) {
        touch(point->name());
        coordinate(point->coordinate());
    }
}

// Picks the reads by the run-time type of the root, and does nothing for a type not named here.
// The root is only borrowed: the caller releases it.
void answer(BaseObject* root) {
    if (auto* address = dynamic_cast<AddressResult*>(root)) {
        touch(address->address());
        // An address answer must not offer a list at all, not even an empty one.
        if (address->list()) {
            abort();
        }
    } else if (auto* places = dynamic_cast<PlaceSearchResult*>(root)) {
        (void)places->totalCount(), (void)places->addressTotalCount(), (void)places->placeTotalCount();
        (void)places->pageNo();
        touch(places->query());
        view(places->allItems(), searchItem);
        // The second pass catches sublists that grow when asked for again: 2 addresses and 1 place
        // out of 3 items pass, but appended twice they would make 6. The sum may be smaller than
        // the total, so an item in neither sublist is allowed.
        for (int pass = 0; pass < 2; ++pass) {
            const int32_t all = places->allItems()->count();
            if (places->addressItems()->count() + places->placeItems()->count() > all) {
                abort();
            }
        }
    } else if (auto* stops = dynamic_cast<BusStopSearchResult*>(root)) {
        (void)stops->totalCount();
        touch(stops->busStopName());
        view(stops->list(), searchItem);
    } else if (auto* stations = dynamic_cast<SubwaySearchResult*>(root)) {
        (void)stations->totalCount();
        view(stations->list(), searchItem);
    } else if (auto* path = dynamic_cast<CarRoutePathData*>(root)) {
        (void)path->methodKind();
        touch(path->end()), touch(path->start()), touch(path->length());
        touch(path->taxiFare()), touch(path->time()), touch(path->walk());
        view(path->links(), routeItem);
        view(path->nodes(), routeItem);
        line(path->pathPoints());
    } else if (auto* routings = dynamic_cast<TransitRoutings*>(root)) {
        touch(routings->end()), touch(routings->start());
        view(routings->list(), routing);
        // Kinds from -1 to 3 are asked for, so a negative one is tried too; its count must not be
        // below zero, and its list may be null.
        for (int32_t kind = -1; kind <= 3; ++kind) {
            if (routings->countOfKind(kind) < 0) {
                abort();
            }
            view(routings->routingsOfKind(kind), routing);
        }
    } else if (auto* street = dynamic_cast<StrevioStreet*>(root)) {
        touch(street->address()), touch(street->date()), touch(street->id()), touch(street->imgPath());
        touch(street->streetName()), touch(street->streetNo()), touch(street->streetType());
        touch(street->version());
        // The two numbers are wrapped in a point only to share the finite check, which never looks
        // at the coordinate system.
        coordinate(CoordPoint(street->photoX(), street->photoY(), kCoordSystemCong));
        (void)street->angle();
        view(street->spots(), strevioInfo);
    } else if (auto* area = dynamic_cast<StrevioAreaResult*>(root)) {
        (void)area->isAvailable();
    } else if (auto* streets = dynamic_cast<StrevioStreets*>(root)) {
        touch(streets->imgUrl()), (void)streets->level();
        view(streets->streets(), strevioPoint);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer calls this function many times in one process, so the pool is created on the
    // first call only.
    static bool ready = [] {
        createGlobalAutoreleasePool();
        return true;
    }();
    (void)ready;
    // An empty input has no type byte to read, and the upper bound of 1048576 bytes keeps the cast
    // of the length to int32_t in range.
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    const int type = data[0] % kRequestTypes;
    Binding binding(type);
    SaxReader* reader = SaxReader::create();
    reader->setHandler(&binding);
    reader->parseMemory(data + 1, static_cast<int32_t>(size - 1));
    // Read before the release, after which the reader may be gone.
    const bool abandoned = reader->abandoned();
    reader->release();
    if (binding.ended != (size > 1 ? 1 : 0)) {
        abort(); // the end of the document comes once, whatever the bytes (no bytes: no parse at all)
    }
    // The root may be null, as bytes that make no answer are an ordinary input. Otherwise this
    // function owns it and releases it once it has been read.
    BaseObject* root = binding.binder.takeRoot();
    if (root && abandoned) {
        abort(); // an answer past a bound is a failed one
    }
    if (root) {
        answer(root);
        root->release();
    }
    // Done last, when no text or item of this input is still in use, so that autoreleased objects
    // do not pile up from one input to the next.
    renewGlobalAutoreleasePool();
    return 0;
}
