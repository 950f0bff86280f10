// One tile's identity (column, row, level, map type, sub type), the names it is known by (cache key and
// download URL) and where it lies on the map.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"

class BasicString;

// Map types, shared by tiles, layers and commands; 0 is only ever a filter meaning every type.
constexpr int32_t kMapTypeAll = 0;
constexpr int32_t kMapTypeBase = 100;
constexpr int32_t kMapTypeTraffic = 200;
constexpr int32_t kMapTypePanorama = 300;

// Base-map sub types.
constexpr int32_t kSubTypeMap = 1;
constexpr int32_t kSubTypeAerial = 2;
constexpr int32_t kSubTypeHybrid = 3;

// Tiles are square; one pixel of a level-L tile covers 1.25 * 2^L map units.
constexpr int32_t kTileSizePixels = 128;
// Tile space is wcong shifted by this much: the grid's origin lies at wcong (-75000, -150000).
constexpr double kTileSpaceOffsetX = 75000.0;
constexpr double kTileSpaceOffsetY = 150000.0;
// The tile servers number levels this much higher than the engine.
constexpr int32_t kServerLevelOffset = 2;

struct TilePosition {
    int32_t column = 0;
    int32_t row = 0;
    int32_t level = 0;

    bool equals(const TilePosition& other) const {
        return column == other.column && row == other.row && level == other.level;
    }
};

class TileInfo : public BaseObject {
    KIVO_RUNTIME_INFO(TileInfo)

public:
    TileInfo(const TilePosition& position, int32_t mapType, int32_t subType)
        : _position(position), _mapType(mapType), _subType(subType) {}

    // Autoreleased.
    static TileInfo* create(const TilePosition& position, int32_t mapType, int32_t subType);

    int32_t mapType() const { return _mapType; }
    int32_t subType() const { return _subType; }
    const TilePosition& position() const { return _position; }
    int32_t column() const { return _position.column; }
    int32_t row() const { return _position.row; }
    int32_t level() const { return _position.level; }
    bool isBaseMap() const { return _mapType == kMapTypeBase; }

    // Same position and map type; the sub type counts for base-map tiles only.
    bool equals(const TileInfo* other) const;
    // -1, 0 or 1 by level, then column, then row.
    static int32_t comparePosition(const TilePosition& a, const TilePosition& b);
    // (column, row, level + 2).
    TilePosition serverPosition() const;

    // The memory-cache key, e.g. "01_mi_0128_0005_001234_005678.png"; autoreleased.
    BasicString* fileName() const;
    // The same text without a counted object (hot paths: cache lookups).
    std::wstring fileNameText() const;
    // "http://" + the kind's tile host + path; autoreleased, or null for an unknown type or sub type.
    BasicString* url() const;

    static const wchar_t* mapTypeLetter(int32_t mapType);
    static const wchar_t* subTypeLetter(int32_t subType);

    CoordPoint corner() const;
    CoordPoint centre() const;
    CoordPoint farCorner() const;
    CoordBounds bounds() const;

protected:
    ~TileInfo() override = default;

private:
    TilePosition _position;
    int32_t _mapType;
    int32_t _subType;
};

// Tile geometry, results in wcong.
CoordPoint toTileSpace(const CoordPoint& point);
CoordPoint fromTileSpace(const CoordPoint& point);
CoordPoint tileToMap(double column, double row, int32_t level);
CoordPoint tileCorner(const TilePosition& position);
CoordPoint tileCentre(const TilePosition& position);
CoordPoint tileFarCorner(const TilePosition& position);
CoordBounds tileBounds(const TilePosition& position);

// The five tile hosts, one per kind of the URL table: "host[:port][/path prefix]", no scheme. Empty (no
// tile URL) until the host that plugs the engine in sets them by the host rule.
class TileHosts {
public:
    // Sub type counts for the base map only. Unknown kinds are ignored.
    static void setHost(int32_t mapType, int32_t subType, const std::wstring& host);
    static std::wstring host(int32_t mapType, int32_t subType);
    // Every kind at "authority" + its stand-in prefix ("/tiles/map", ...).
    static void pointAtStandin(const std::wstring& authority);
};
