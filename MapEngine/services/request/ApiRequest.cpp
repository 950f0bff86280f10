/*
 * Builds the URLs of the map service's requests. An add method turns its arguments into text
 * parameters in _params, converting map points to the coordinate system it names in "ct"; buildUrl
 * then adds the paging marker and joins the parameters to the address that belongs to _type.
 * addPlaceSearchParams and addAddressParams set the type themselves, while the other add methods
 * leave it to the caller. Keywords and ids pass through urlEncode before they are stored, because
 * buildUrl copies values as they are.
 */
#include "services/request/ApiRequest.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/view/MapViewManager.h"
#include "services/request/RecommendedKeywords.h"
#include "services/request/SearchState.h"

namespace {

// The first UTF-16 code unit of a character and, for characters beyond the basic plane, the second.
void utf16Units(wchar_t c, uint32_t& first, uint32_t& second) {
    const uint32_t v = static_cast<uint32_t>(c);
    if (v >= 0x10000 && v <= 0x10FFFF) {
        // The offset from 0x10000 has 20 bits: the upper ten go into the first unit, the lower ten
        // into the second. U+1F600 gives D83D and DE00.
        first = 0xD800 + ((v - 0x10000) >> 10);
        second = 0xDC00 + ((v - 0x10000) & 0x3FF);
    } else {
        first = v;
        second = 0;
    }
}

// A coordinate as "%d" of its truncation; values beyond 32 bits are clamped rather than undefined.
int32_t truncated(float v) {
    if (std::isnan(v)) {
        return 0;
    }
    // As a float this limit is 2^31 itself, one more than an int32_t holds, hence the >=. The next
    // smaller float, 2147483520, converts without trouble.
    if (v >= 2147483647.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

std::wstring fixedSix(double value) {
    // The longest finite double has 309 digits before the point; with sign, point and six decimals
    // it still fits. to_chars takes no notice of the locale, so the separator is always a point.
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) {
        return L"0.000000";
    }
    // to_chars writes no terminating zero, so the text is bounded by end.
    return std::wstring(text, end);
}

// Treats a missing object and an object without text alike, as an empty parameter value.
const wchar_t* text(BasicString* s) {
    return s && s->c_str() ? s->c_str() : L"";
}

} // namespace

// Compares by UTF-16 code units even where wchar_t has 32 bits, so the order is the same on every
// platform. U+1F600 comes before U+FF01, since D83D is less than FF01, although its code point is
// larger.
bool Utf16KeyLess::operator()(const std::wstring& a, const std::wstring& b) const {
    size_t i = 0, j = 0;
    uint32_t pendingA = 0, pendingB = 0;
    while (true) {
        uint32_t ua = 0, ub = 0;
        // A pending second unit is at least DC00, so 0 can stand for none. It counts as remaining
        // text even when the index has reached the end.
        bool hasA = pendingA != 0 || i < a.size();
        bool hasB = pendingB != 0 || j < b.size();
        // A text that is the beginning of the other sorts first. Equal texts give false, as a
        // strict ordering must.
        if (!hasA || !hasB) {
            return !hasA && hasB;
        }
        if (pendingA) {
            ua = pendingA;
            pendingA = 0;
        } else {
            utf16Units(a[i++], ua, pendingA);
        }
        if (pendingB) {
            ub = pendingB;
            pendingB = 0;
        } else {
            utf16Units(b[j++], ub, pendingB);
        }
        if (ua != ub) {
            return ua < ub;
        }
    }
}

// Copies the view's state into one value, so that building a place search need not ask the camera
// or the view manager.
SearchView currentSearchView() {
    SearchView view;
    MapViewpoint* target = MapCamera::instance()->target();
    // Without a target viewpoint the centre and level keep the defaults of SearchView.
    if (target) {
        view.targetCenter = target->getCenter();
        view.targetLevel = target->getLevel();
    }
    MapViewManager* manager = MapViewManager::getInstance();
    view.touchPoint = manager->touchPointOnMap();
    view.targetBounds = manager->targetViewBounds();
    return view;
}

ApiRequest::~ApiRequest() {
    releaseAndClear(_paging);
}

const wchar_t* ApiRequest::urlTemplate(ApiRequestType type) {
    switch (type) {
    case kApiRequestPlaceSearch:
    case kApiRequestBusStopSearch:
    case kApiRequestSubwayStationSearch:
        return L"http://%s/mm/search/poi.xml?";
    case kApiRequestCarRoute:
        return L"http://%s/mm/route/car.xml?";
    case kApiRequestTransitRoute:
        return L"http://%s/mm/route/transit.xml?";
    case kApiRequestStrevioInfo:
        return L"http://%s/mm/streetView/info.xml?";
    case kApiRequestBusStopDetail:
        return L"http://%s/mm/bus/busStopDetail.xml?";
    case kApiRequestSubwayDetail:
        return L"http://%s/mm/subway/subwayDetail.xml?";
    case kApiRequestAddressAtPoint:
        return L"http://%s/mm/search/getAddress.xml?";
    case kApiRequestStrevioArea:
        return L"http://%s/mm/streetView/area.xml?";
    case kApiRequestStrevioStreets:
        return L"http://%s/mm/streetView/streets.xml?";
    // A type without an address gives an empty text, which buildUrl answers with null.
    default:
        return L"";
    }
}

void ApiRequest::setStringParam(const std::wstring& key, const std::wstring& value) {
    // A key holds one value: setting it again replaces the earlier one. The value is not escaped
    // here.
    _params[key] = value;
}

void ApiRequest::setIntParam(const std::wstring& key, int32_t value) {
    _params[key] = std::to_wstring(value);
}

void ApiRequest::setFloatParam(const std::wstring& key, float value) {
    _params[key] = fixedSix(static_cast<double>(value));
}

void ApiRequest::addCommonParams(bool withCoordinateSystem, const wchar_t* system) {
    // system is read only in this branch, so callers that pass false may pass null.
    if (withCoordinateSystem) {
        setStringParam(L"ct", system);
    }
    setStringParam(L"lang", L"ko");
    setStringParam(L"pf", L"wm");
}

// The keyword picks the request type, and with it the parameters: bus stop and subway searches
// describe an area by its size, the place search by its corners.
void ApiRequest::addPlaceSearchParams(BasicString* keyword, int32_t pageNo, bool viewSearch, bool aroundView,
                                      const SearchView& view) {
    ApiRequestType type = kApiRequestPlaceSearch;
    if (isKeywordOf(keyword, kKeywordBus)) {
        type = kApiRequestBusStopSearch;
    } else if (isKeywordOf(keyword, kKeywordSubway)) {
        type = kApiRequestSubwayStationSearch;
    }
    setType(type);

    // For these keywords a fixed code goes out as "q"; themed keeps the keyword itself from
    // overwriting it below.
    bool themed = false;
    if (isKeywordOf(keyword, kKeywordMovieExhibition)) {
        setIntParam(L"cateId", 1);
        setStringParam(L"q", L"mtheme_02_28");
        themed = true;
    } else if (isKeywordOf(keyword, kKeywordAccommodation)) {
        setStringParam(L"q", L"mtheme_02_27");
        setIntParam(L"cateId", 1);
        themed = true;
    } else if (isKeywordOf(keyword, kKeywordGasStation)) {
        setIntParam(L"cateId", 1);
        setStringParam(L"q", L"mtheme_03_34");
        themed = true;
    }

    CoordPoint centre = view.targetCenter;
    if (aroundView) {
        centre = view.touchPoint;
        // A search around the touched point also sends the view's corners, even if the caller did
        // not ask for a view search.
        viewSearch = true;
    }
    centre = centre.toCong();
    setIntParam(L"x", truncated(centre.x));
    setIntParam(L"y", truncated(centre.y));
    setIntParam(L"pageNo", pageNo);
    setIntParam(L"result", 15);

    if (type == kApiRequestBusStopSearch || type == kApiRequestSubwayStationSearch) {
        const int32_t level = view.targetLevel;
        // f is 2 to the power of the level. Shifting a 32-bit value by 32 or more, or by a
        // negative count, is undefined, so those levels take their own branches.
        const float f = level >= 32 ? 0.0f
                        : level < 0 ? std::ldexp(1.0f, level)
                                    : static_cast<float>(1u << level);
        setStringParam(L"type", type == kApiRequestBusStopSearch ? L"bus" : L"subway");
        // At level 3, f is 8, so iw is 8 * 480 * 0.4 = 1536 and ih is 2176. High levels exceed 32
        // bits and are clamped by truncated.
        setIntParam(L"iw", truncated((f * 480.0f) * 0.4f));
        setIntParam(L"ih", truncated((f * 680.0f) * 0.4f));
        setFloatParam(L"scale", 2.5f);
    } else {
        BasicString* encoded = urlEncode(keyword);
        if (viewSearch) {
            setStringParam(L"type", L"place");
            const CoordPoint first = view.targetBounds.min.toCong();
            const CoordPoint second = view.targetBounds.max.toCong();
            setIntParam(L"minX", truncated(first.x));
            setIntParam(L"minY", truncated(first.y));
            setIntParam(L"maxX", truncated(second.x));
            setIntParam(L"maxY", truncated(second.y));
        } else {
            // The empty type is still sent, as "type=" with nothing after it.
            setStringParam(L"type", L"");
        }
        if (!themed) {
            setStringParam(L"q", text(encoded));
        }
    }
    addCommonParams(true, L"cong");
}

// Route points go out as wcong, unlike the cong of the other requests; the conversion and the "ct"
// value must change together.
void ApiRequest::addRouteParams(const CoordPoint& start, const CoordPoint& end, int32_t method) {
    const CoordPoint s = start.toWcong();
    const CoordPoint e = end.toWcong();
    setIntParam(L"startX", truncated(s.x));
    setIntParam(L"startY", truncated(s.y));
    setIntParam(L"endX", truncated(e.x));
    setIntParam(L"endY", truncated(e.y));
    // The type must be set before this call, since it decides which extra parameters are added.
    // For a car route, a method other than these two sends no "method" at all.
    if (_type == kApiRequestTransitRoute) {
        setIntParam(L"resultCount", 10);
        setStringParam(L"output", L"XML");
    } else if (_type == kApiRequestCarRoute) {
        if (method == kCarRouteMethodDist) {
            setStringParam(L"method", L"dist");
        } else if (method == kCarRouteMethodRealtime) {
            setStringParam(L"method", L"realtime");
        }
    }
    addCommonParams(true, L"wcong");
}

void ApiRequest::addStrevioAroundParams(const CoordPoint& point, float radius) {
    const CoordPoint p = point.toCong();
    // Search type 2 looks around a point within a radius; addStrevioByIdParams uses 1 to ask for
    // one id.
    setIntParam(L"searchType", 2);
    setIntParam(L"x", truncated(p.x));
    setIntParam(L"y", truncated(p.y));
    setFloatParam(L"rad", radius);
    addCommonParams(true, L"cong");
}

void ApiRequest::addStrevioByIdParams(BasicString* id) {
    setIntParam(L"searchType", 1);
    setStringParam(L"id", text(urlEncode(id)));
    addCommonParams(true, L"cong");
}

// The two corners are converted one by one and cut to whole numbers.
void ApiRequest::addAreaParams(const CoordBounds& bounds) {
    const CoordPoint first = bounds.min.toCong();
    const CoordPoint second = bounds.max.toCong();
    setIntParam(L"minX", truncated(first.x));
    setIntParam(L"minY", truncated(first.y));
    setIntParam(L"maxX", truncated(second.x));
    setIntParam(L"maxY", truncated(second.y));
    addCommonParams(true, L"cong");
}

void ApiRequest::addAddressParams(float x, float y) {
    setType(kApiRequestAddressAtPoint);
    // x and y are sent unconverted, with six decimals, so the caller must pass them in cong
    // already.
    setFloatParam(L"pointX", x);
    setFloatParam(L"pointY", y);
    addCommonParams(true, L"cong");
}

void ApiRequest::addBusStopDetailParams(BasicString* busStopId) {
    setStringParam(L"busStopId", text(urlEncode(busStopId)));
    addCommonParams(false, nullptr);
}

void ApiRequest::addSubwayDetailParams(BasicString* subwayStationId) {
    setStringParam(L"subwayStationId", text(urlEncode(subwayStationId)));
    addCommonParams(false, nullptr);
}

void ApiRequest::addStrevioStreetsParams() {
    addCommonParams(true, L"cong");
}

void ApiRequest::addPagingParams() {
    if (!_paging) {
        return;
    }
    BasicString* keyword = _paging->keyword();
    if (isRecommendedKeyword(keyword)) {
        setStringParam(L"nil_wmmap", text(recommendedKeywordCode(keyword)));
    }
    // Tested last on purpose of order: both cases write the same key, so page 2 of a recommended
    // keyword sends "pagemore" instead of its code. Page 1 of any other keyword sends neither.
    if (_paging->pageNo() > 1) {
        setStringParam(L"nil_wmmap", L"pagemore");
    }
}

BasicString* ApiRequest::buildUrl() {
    const std::wstring pattern = urlTemplate(_type);
    // The host is put in by cutting the text at "%s", not by a format call, so its length has no
    // fixed limit.
    const size_t hole = pattern.find(L"%s");
    if (pattern.empty() || hole == std::wstring::npos) {
        return nullptr;
    }
    // Growable text: an encoded keyword is nine characters per Hangul syllable.
    std::wstring url = pattern.substr(0, hole);
    const wchar_t* host = serviceHost();
    url += host ? host : L"";
    url += pattern.substr(hole + 2);
    // Must come before the loop, which writes out whatever _params holds. A second buildUrl sets
    // the same key again rather than adding a duplicate.
    addPagingParams();
    bool first = true;
    for (const auto& [key, value] : _params) {
        if (!first) {
            url += L'&';
        }
        first = false;
        url += key;
        url += L'=';
        url += value;
    }
    return BasicString::createFromStdString(url);
}

// Escapes the UTF-8 bytes, not the characters: U+AC00 is EA B0 80 and becomes "%EA%B0%80", and a
// blank becomes "%20". The converted buffer belongs to this function, which deletes it.
std::wstring urlEncodeText(const std::wstring& source) {
    char* utf8 = utf16ToUtf8(source.c_str());
    if (!utf8) {
        return std::wstring();
    }
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    // Read as unsigned, because a negative byte would index kHex out of range.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        const unsigned char c = *p;
        // Apart from letters and digits only "/" and "." stay as they are; "-", "_" and "~" are
        // escaped too.
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           c == '/' || c == '.';
        if (plain) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    delete[] utf8;
    return out;
}

// Keeps the difference between no object, which gives null, and an object without text, which
// gives a new one made from null.
BasicString* urlEncode(BasicString* source) {
    if (!source) {
        return nullptr;
    }
    if (source->isNull()) {
        return BasicString::create(nullptr);
    }
    return BasicString::createFromStdString(urlEncodeText(source->c_str()));
}
