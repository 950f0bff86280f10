// One question to the map service: a request type, its query parameters in key order and, for keyword
// searches, the paging context. The request turns itself into the URL that an executor fetches.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"

class BasicString;
#include "services/request/SearchState.h"

typedef int32_t ApiRequestType;
constexpr ApiRequestType kApiRequestNone = -1;
constexpr ApiRequestType kApiRequestPlaceSearch = 0;
constexpr ApiRequestType kApiRequestBusStopSearch = 1;
constexpr ApiRequestType kApiRequestSubwayStationSearch = 2;
constexpr ApiRequestType kApiRequestCarRoute = 3;
constexpr ApiRequestType kApiRequestTransitRoute = 4;
constexpr ApiRequestType kApiRequestStrevioInfo = 5;
constexpr ApiRequestType kApiRequestBusStopDetail = 6;
constexpr ApiRequestType kApiRequestSubwayDetail = 7;
constexpr ApiRequestType kApiRequestAddressAtPoint = 8;
constexpr ApiRequestType kApiRequestStrevioArea = 9;
constexpr ApiRequestType kApiRequestStrevioStreets = 10;

// Car route methods as the route request numbers them.
constexpr int32_t kCarRouteMethodDist = 0;
constexpr int32_t kCarRouteMethodRealtime = 1;

// Keys in the order of their UTF-16 code units (upper case before lower case), whatever wchar_t's width.
struct Utf16KeyLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// What a place search reads of the map at the moment it is built.
struct SearchView {
    CoordPoint targetCenter;  // centre of the camera's target viewpoint
    int32_t targetLevel = 0;  // its zoom level
    CoordPoint touchPoint;    // the map point under the last touch
    CoordBounds targetBounds; // the area the view shows for the target viewpoint
};
// The current values of the camera and the map view.
SearchView currentSearchView();

class ApiRequest : public BaseObject {
    KIVO_RUNTIME_INFO(ApiRequest)

public:
    ApiRequest() = default;
    ~ApiRequest() override;

    // The template of a type: "http://%s" and the endpoint's path; empty for -1 and unknown types.
    static const wchar_t* urlTemplate(ApiRequestType type);

    ApiRequestType type() const { return _type; }
    void setType(ApiRequestType type) { _type = type; }
    // One value per key: a second set replaces the first.
    void setStringParam(const std::wstring& key, const std::wstring& value);
    void setIntParam(const std::wstring& key, int32_t value); // "%d"
    void setFloatParam(const std::wstring& key, float value); // "%f", in the C locale
    void clearParams() { _params.clear(); }
    const std::map<std::wstring, std::wstring, Utf16KeyLess>& params() const { return _params; }

    SearchState* pagingContext() const { return _paging; }
    void setPagingContext(SearchState* state) { setRetained(_paging, state); }

    // Place, bus-stop or subway-station search; sets the type from the keyword.
    void addPlaceSearchParams(BasicString* keyword, int32_t pageNo, bool viewSearch, bool aroundView,
                              const SearchView& view);
    // The same with the map's current values.
    void addPlaceSearchParams(BasicString* keyword, int32_t pageNo, bool viewSearch, bool aroundView) {
        addPlaceSearchParams(keyword, pageNo, viewSearch, aroundView, currentSearchView());
    }
    // Car (3) or transit (4) route between two points of any system.
    void addRouteParams(const CoordPoint& start, const CoordPoint& end, int32_t method);
    void addStrevioAroundParams(const CoordPoint& point, float radius);
    // The id came from an earlier answer: it is percent-encoded so that it cannot add or cut parameters.
    void addStrevioByIdParams(BasicString* id);
    void addAreaParams(const CoordBounds& bounds);
    void addAddressParams(float x, float y);
    // The detail pages' requests; the ids are encoded like the panorama id.
    void addBusStopDetailParams(BasicString* busStopId);
    void addSubwayDetailParams(BasicString* subwayStationId);
    void addStrevioStreetsParams();
    // nil_wmmap from the paging context; buildUrl calls it.
    void addPagingParams();

    // Autoreleased; null for a type without a template.
    BasicString* buildUrl();

private:
    void addCommonParams(bool withCoordinateSystem, const wchar_t* system);

    ApiRequestType _type = kApiRequestNone;
    std::map<std::wstring, std::wstring, Utf16KeyLess> _params;
    SearchState* _paging = nullptr;
};

// Percent-encodes the UTF-8 form: ASCII letters, digits, "/" and "." stay, every other byte becomes
// "%XX" (upper-case hex). A new autoreleased string; null in, null out.
BasicString* urlEncode(BasicString* text);
std::wstring urlEncodeText(const std::wstring& text);
