#include "map/tile/TileInfo.h"

#include <cmath>
#include <cstdarg>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "platform/text.h"

namespace {

// The host settings of the five kinds: map, aerial, hybrid, traffic, coverage.
enum HostSlot { kHostMap, kHostAerial, kHostHybrid, kHostTraffic, kHostCoverage, kHostCount };

const wchar_t* const kStandinPrefixes[kHostCount] = {L"/tiles/map", L"/tiles/aerial", L"/tiles/hybrid",
                                                     L"/tiles/traffic", L"/tiles/coverage"};
// Empty until the host plugs the engine in (the host rule of MapEngine/host): a tile without a host is
// never asked for anywhere.
std::wstring* hostTable() {
    static std::wstring* table = new std::wstring[kHostCount];
    return table;
}

int hostSlot(int32_t mapType, int32_t subType) {
    switch (mapType) {
    case kMapTypeBase:
        if (subType >= kSubTypeMap && subType <= kSubTypeHybrid) {
            return kHostMap + (subType - kSubTypeMap);
        }
        return -1;
    case kMapTypeTraffic:
        return kHostTraffic;
    case kMapTypePanorama:
        return kHostCoverage;
    default:
        return -1;
    }
}

int32_t compareInt(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Units one tile covers on each side at the level.
double tileSpan(int32_t level) {
    return kTileSizePixels * (1.25 * std::ldexp(1.0, level));
}

std::wstring formatText(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = platform::formatWide(512, format, args);
    va_end(args);
    return text;
}

} // namespace

TileInfo* TileInfo::create(const TilePosition& position, int32_t mapType, int32_t subType) {
    TileInfo* info = new TileInfo(position, mapType, subType);
    autorelease(info);
    return info;
}

bool TileInfo::equals(const TileInfo* other) const {
    if (!other) {
        return false;
    }
    if (!_position.equals(other->_position) || _mapType != other->_mapType) {
        return false;
    }
    return _mapType != kMapTypeBase || _subType == other->_subType;
}

int32_t TileInfo::comparePosition(const TilePosition& a, const TilePosition& b) {
    if (int32_t c = compareInt(a.level, b.level)) {
        return c;
    }
    if (int32_t c = compareInt(a.column, b.column)) {
        return c;
    }
    return compareInt(a.row, b.row);
}

TilePosition TileInfo::serverPosition() const {
    return TilePosition{_position.column, _position.row, _position.level + kServerLevelOffset};
}

const wchar_t* TileInfo::mapTypeLetter(int32_t mapType) {
    switch (mapType) {
    case kMapTypeTraffic:
        return L"t";
    case kMapTypePanorama:
        return L"v";
    default:
        return L"m";
    }
}

const wchar_t* TileInfo::subTypeLetter(int32_t subType) {
    switch (subType) {
    case kSubTypeAerial:
        return L"s";
    case kSubTypeHybrid:
        return L"h";
    default:
        return L"i";
    }
}

std::wstring TileInfo::fileNameText() const {
    TilePosition s = serverPosition();
    if (_mapType != kMapTypeBase) {
        return formatText(L"%02d_l%s_%04d_%04d_%06d_%06d.png", 1, mapTypeLetter(_mapType), kTileSizePixels,
                          s.level, s.column, s.row);
    }
    // The hybrid tile is keyed ".png" although it is fetched as ".jpg"; only aerial tiles are keyed ".jpg".
    const wchar_t* format = _subType == kSubTypeAerial ? L"%02d_m%s_%04d_%04d_%06d_%06d.jpg"
                                                       : L"%02d_m%s_%04d_%04d_%06d_%06d.png";
    return formatText(format, 1, subTypeLetter(_subType), kTileSizePixels, s.level, s.column, s.row);
}

BasicString* TileInfo::fileName() const {
    return BasicString::createFromStdString(fileNameText());
}

BasicString* TileInfo::url() const {
    const wchar_t* path = nullptr;
    switch (_mapType) {
    case kMapTypeBase:
        if (_subType == kSubTypeMap) {
            path = L"/L%d/%d/%d.png";
        } else if (_subType == kSubTypeAerial || _subType == kSubTypeHybrid) {
            path = L"/L%d/%d/%d.jpg";
        } else {
            return nullptr;
        }
        break;
    case kMapTypeTraffic:
        path = L"/map/mapdata/mobile/L%d/%d/%d.png";
        break;
    case kMapTypePanorama:
        path = L"/L%d/%d/%d.png";
        break;
    default:
        logInfo(L"tile url : %s", static_cast<const wchar_t*>(nullptr));
        return nullptr;
    }
    const std::wstring host = TileHosts::host(_mapType, _subType);
    if (host.empty()) {
        return nullptr;
    }
    TilePosition s = serverPosition();
    std::wstring text = L"http://" + host + formatText(path, s.level, s.row, s.column);
    logInfo(L"tile url : %s", text.c_str());
    return BasicString::createFromStdString(text);
}

CoordPoint TileInfo::corner() const {
    return tileCorner(_position);
}
CoordPoint TileInfo::centre() const {
    return tileCentre(_position);
}
CoordPoint TileInfo::farCorner() const {
    return tileFarCorner(_position);
}
CoordBounds TileInfo::bounds() const {
    return tileBounds(_position);
}

// ---- geometry ------------------------------------------------------------------------------------------

CoordPoint toTileSpace(const CoordPoint& point) {
    if (point.system != kCoordSystemWcong) {
        return point;
    }
    return CoordPoint(point.x + kTileSpaceOffsetX, point.y + kTileSpaceOffsetY, kCoordSystemWcong);
}

CoordPoint fromTileSpace(const CoordPoint& point) {
    if (point.system != kCoordSystemWcong) {
        return point;
    }
    return CoordPoint(point.x - kTileSpaceOffsetX, point.y - kTileSpaceOffsetY, kCoordSystemWcong);
}

CoordPoint tileToMap(double column, double row, int32_t level) {
    // Computed in double so that corners far from the origin stay on the grid; stored in float.
    double span = tileSpan(level);
    return CoordPoint(span * column - kTileSpaceOffsetX, span * row - kTileSpaceOffsetY, kCoordSystemWcong);
}

CoordPoint tileCorner(const TilePosition& p) {
    return tileToMap(p.column, p.row, p.level);
}
CoordPoint tileCentre(const TilePosition& p) {
    return tileToMap(p.column + 0.5, p.row + 0.5, p.level);
}
CoordPoint tileFarCorner(const TilePosition& p) {
    return tileToMap(p.column + 1.0, p.row + 1.0, p.level);
}
CoordBounds tileBounds(const TilePosition& p) {
    return CoordBounds(tileCorner(p), tileFarCorner(p));
}

// ---- hosts ---------------------------------------------------------------------------------------------

void TileHosts::setHost(int32_t mapType, int32_t subType, const std::wstring& host) {
    int slot = hostSlot(mapType, subType);
    if (slot >= 0) {
        hostTable()[slot] = host;
    }
}

std::wstring TileHosts::host(int32_t mapType, int32_t subType) {
    int slot = hostSlot(mapType, subType);
    return slot >= 0 ? hostTable()[slot] : std::wstring();
}

void TileHosts::pointAtStandin(const std::wstring& authority) {
    for (int i = 0; i < kHostCount; ++i) {
        hostTable()[i] = authority + kStandinPrefixes[i];
    }
}
