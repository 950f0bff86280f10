#include "map/tile/MemoryCache.h"

#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/geo/Geometry.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"

namespace {

// The kept area reaches this share of the view beyond each edge.
constexpr float kKeptMargin = 0.2f;

bool isEmptyBounds(const CoordBounds& bounds) {
    return bounds.equals(CoordBounds::empty());
}

} // namespace

MemoryCache* MemoryCache::instance() {
    static MemoryCache* shared = new MemoryCache();
    return shared;
}

MemoryCache::~MemoryCache() {
    clear();
}

void MemoryCache::releaseRecord(Record& record) {
    releaseAndClear(record.info);
    releaseAndClear(record.image);
}

void MemoryCache::evictLeastRecentlyUsed() {
    // Ages rather than stamps: the millisecond tick wraps after 49.7 days, and a stamp from before the
    // wrap must still count as old.
    uint32_t now = nowTicks();
    auto oldest = _records.end();
    uint32_t oldestAge = 0;
    for (auto it = _records.begin(); it != _records.end(); ++it) {
        uint32_t age = now - it->second.lastUsed;
        // Strictly older only, so that among equal ages the first in key order goes.
        if (oldest == _records.end() || age > oldestAge) {
            oldest = it;
            oldestAge = age;
        }
    }
    if (oldest != _records.end()) {
        releaseRecord(oldest->second);
        _records.erase(oldest);
    }
}

void MemoryCache::setImage(const std::wstring& key, TileInfo* info, TileImage* image) {
    if (key.empty()) {
        logDebug(L"MemoryCache::setImage: a key is NULL");
        return;
    }
    auto it = _records.find(key);
    if (!info || !image) {
        if (it != _records.end()) {
            releaseRecord(it->second);
            _records.erase(it);
        }
        return;
    }
    if (it == _records.end()) {
        // Only a new key needs room: replacing the image of a cached key keeps every other record.
        while (static_cast<int32_t>(_records.size()) >= kCapacity) {
            evictLeastRecentlyUsed();
        }
        it = _records.emplace(key, Record()).first;
    }
    Record& r = it->second;
    setRetained(r.info, info);
    setRetained(r.image, image);
    r.lastUsed = nowTicks();
}

TileImage* MemoryCache::get(const std::wstring& key) {
    auto it = _records.find(key);
    if (it == _records.end()) {
        return nullptr;
    }
    it->second.lastUsed = nowTicks();
    return it->second.image;
}

bool MemoryCache::contains(const std::wstring& key) const {
    auto it = _records.find(key);
    return it != _records.end() && it->second.image;
}

void MemoryCache::removeMapType(int32_t mapType) {
    for (auto it = _records.begin(); it != _records.end();) {
        if (it->second.info && it->second.info->mapType() == mapType) {
            releaseRecord(it->second);
            it = _records.erase(it);
        } else {
            ++it;
        }
    }
}

void MemoryCache::releaseAllTextures() {
    for (auto& [key, r] : _records) {
        if (r.image) {
            r.image->resetGeneration();
        }
    }
}

void MemoryCache::releaseOffscreenTextures(const MapViewpoint* viewpoint, float width, float height) {
    if (!viewpoint || (width == 0 && height == 0)) {
        return;
    }
    CoordPoint low =
        viewPointToMap(Coordinate(-kKeptMargin * width, -kKeptMargin * height, kCoordSystemCong), viewpoint);
    CoordPoint high = viewPointToMap(
        Coordinate((1 + kKeptMargin) * width, (1 + kKeptMargin) * height, kCoordSystemCong), viewpoint);
    CoordBounds kept(low, high);
    int32_t level = viewpoint->getLevel();
    for (auto& [key, r] : _records) {
        if (!r.image || !r.image->isGenerated()) {
            continue;
        }
        bool keep = r.info && (r.info->isBaseMap() || r.info->level() == level) &&
                    !isEmptyBounds(r.info->bounds().intersect(kept));
        if (!keep) {
            logDebug(L"release internal image : %s", key.c_str());
            r.image->resetGeneration();
        }
    }
}

void MemoryCache::releaseOffscreenTextures() {
    ViewConfiguration* view = ViewConfiguration::instance();
    releaseOffscreenTextures(MapCamera::instance()->displayed(), view->width(), view->height());
}

void MemoryCache::clear() {
    for (auto& [key, r] : _records) {
        releaseRecord(r);
    }
    _records.clear();
}
