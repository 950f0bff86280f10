#include "map/tile/TileEntry.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/net/NetHeaderMap.h"
#include "map/camera/ViewConversions.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"

TileEntry* TileEntry::create() {
    TileEntry* entry = new TileEntry();
    autorelease(entry);
    return entry;
}

TileEntry::~TileEntry() {
    releaseAndClear(_info);
    releaseAndClear(_image);
    releaseAndClear(_contentType);
    releaseAndClear(_responseHeaders);
}

bool TileEntry::isBaseMap() const {
    return _info && _info->isBaseMap();
}

BasicString* TileEntry::fileName() const {
    return _info ? _info->fileName() : nullptr;
}

void TileEntry::setInfo(TileInfo* info) {
    setRetained(_info, info);
}
void TileEntry::setImage(TileImage* image) {
    setRetained(_image, image);
}
void TileEntry::setContentType(BasicString* type) {
    setRetained(_contentType, type);
}
void TileEntry::setResponseHeaders(NetHeaderMap* headers) {
    setRetained(_responseHeaders, headers);
}

Rect TileEntry::screenRect(const MapViewpoint* viewpoint) const {
    if (!_info || !viewpoint) {
        return Rect::emptyRect();
    }
    Coordinate corner = mapToScreen(_info->corner(), viewpoint);
    Coordinate far = mapToScreen(_info->farCorner(), viewpoint);
    return Rect(corner.x, corner.y, far.x - corner.x, far.y - corner.y, kCoordSystemCong);
}

// ---- TileData ------------------------------------------------------------------------------------------

TileData* TileData::create() {
    TileData* data = new TileData();
    autorelease(data);
    return data;
}

TileData::~TileData() {
    for (TileEntry* e : _entries) {
        if (e) {
            e->release();
        }
    }
    _entries.clear();
}

void TileData::add(TileEntry* entry) {
    if (!entry) {
        return;
    }
    entry->retain();
    _entries.push_back(entry);
}

void TileData::addUnique(TileEntry* entry) {
    if (!entry) {
        return;
    }
    for (TileEntry* e : _entries) {
        if (e && e->info() && e->info()->equals(entry->info())) {
            return;
        }
    }
    entry->retain();
    _entries.insert(_entries.begin(), entry);
}
