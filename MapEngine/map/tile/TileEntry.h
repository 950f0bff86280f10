// One tile as delivered to the tile layer (TileEntry), and a batch of them handed over in one go (TileData).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class BasicString;
class MapViewpoint;
class NetHeaderMap;
class TileImage;
class TileInfo;

// Where an entry came from.
constexpr int32_t kTileSourceNetwork = 1;
constexpr int32_t kTileSourceMemory = 2;
constexpr int32_t kTileSourceDisk = 3;

class TileEntry : public BaseObject {
    KIVO_RUNTIME_INFO(TileEntry)

public:
    TileEntry() = default;
    // Every member empty, source 1; autoreleased.
    static TileEntry* create();

    virtual bool hasInfo() const { return _info != nullptr; }
    virtual bool isBaseMap() const;
    // The info's cache file name (autoreleased), or null without info.
    virtual BasicString* fileName() const;

    TileInfo* info() const { return _info; }
    TileImage* image() const { return _image; }
    int32_t levelDifference() const { return _levelDifference; }
    int32_t source() const { return _source; }
    int32_t httpStatus() const { return _httpStatus; }
    BasicString* contentType() const { return _contentType; }
    NetHeaderMap* responseHeaders() const { return _responseHeaders; }

    void setInfo(TileInfo* info);
    void setImage(TileImage* image);
    void setLevelDifference(int32_t difference) { _levelDifference = difference; }
    void setSource(int32_t source) { _source = source; }
    void setHttpStatus(int32_t status) { _httpStatus = status; }
    void setContentType(BasicString* type);
    void setResponseHeaders(NetHeaderMap* headers);

    // The tile's rectangle in view pixels for the viewpoint; the empty rectangle without info.
    Rect screenRect(const MapViewpoint* viewpoint) const;

protected:
    ~TileEntry() override;

private:
    TileInfo* _info = nullptr;
    TileImage* _image = nullptr;
    int32_t _levelDifference = 0;
    int32_t _source = kTileSourceNetwork;
    int32_t _httpStatus = 0;
    BasicString* _contentType = nullptr;
    NetHeaderMap* _responseHeaders = nullptr;
};

class TileData : public BaseObject {
    KIVO_RUNTIME_INFO(TileData)

public:
    TileData() = default;
    // Empty, map type 0, not complete; autoreleased.
    static TileData* create();

    void setMapType(int32_t mapType) { _mapType = mapType; }
    int32_t mapType() const { return _mapType; }
    void setComplete(bool complete) { _complete = complete ? 1 : 0; }
    bool isComplete() const { return _complete != 0; }
    int32_t count() const { return static_cast<int32_t>(_entries.size()); }
    TileEntry* entryAt(int32_t index) const { return _entries[index]; }

    // Appends and retains.
    void add(TileEntry* entry);
    // Nothing when an entry of an equal tile is present; otherwise retained and put at the front.
    void addUnique(TileEntry* entry);
    // A complete set of every map type: the list replaces the tile layer's.
    bool replacesAll() const { return _complete != 0 && _mapType == 0; }
    void reserve(size_t count) { _entries.reserve(count); }

protected:
    ~TileData() override;

private:
    std::vector<TileEntry*> _entries;
    int32_t _mapType = 0;
    int32_t _complete = 0;
};
