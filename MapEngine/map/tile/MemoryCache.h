// The most recently used tile images in memory, keyed by the tile's cache file name, and the once-a-second
// upkeep that frees the textures of tiles well outside the view.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/loop/DrawLoopSeams.h"

class MapViewpoint;
class TileImage;
class TileInfo;

class MemoryCache : public seam::TextureUpkeep {
public:
    // Created on first use; lives until the process ends.
    static MemoryCache* instance();
    virtual ~MemoryCache();

    // 4194304 / (128 * 128) records.
    static constexpr int32_t kCapacity = 4194304 / (128 * 128);

    // Stores or replaces the record of the key; a missing info or image removes it. A new key evicts the
    // least recently used record first while the cache is full.
    void setImage(const std::wstring& key, TileInfo* info, TileImage* image);
    // The image (not retained for the caller), refreshing the record's age; null when absent.
    TileImage* get(const std::wstring& key);
    // Does not touch the record's age.
    bool contains(const std::wstring& key) const;
    void removeMapType(int32_t mapType);
    // Drops every texture; the bytes stay.
    void releaseAllTextures();
    // Drops the textures of tiles outside the view widened by 20 % on each side, keeping base-map tiles of
    // other levels that still overlap it.
    void releaseOffscreenTextures(const MapViewpoint* viewpoint, float width, float height);
    // The draw loop's upkeep: the camera's displayed viewpoint and the current view size.
    void releaseOffscreenTextures() override;
    void clear();

    int32_t count() const { return static_cast<int32_t>(_records.size()); }

private:
    MemoryCache() = default;

    struct Record {
        TileInfo* info = nullptr;
        TileImage* image = nullptr;
        uint32_t lastUsed = 0;
    };
    void evictLeastRecentlyUsed();
    static void releaseRecord(Record& record);

    std::map<std::wstring, Record> _records;
};
