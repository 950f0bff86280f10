#include "map/tile/TileClient.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/store/DiskCache.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/camera/ZoomMath.h"
#include "map/tile/MemoryCache.h"
#include "map/tile/TileCommand.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"
#include "map/tile/TileReceiver.h"

namespace {

TileClientHost* tileClientHost() {
    return tileClientParts.host.get();
}

// k = ceil(16384 / (128 * 128)): tiles per 16384 pixels.
constexpr int32_t kTilesPer16k =
    (16384 + kTileSizePixels * kTileSizePixels - 1) / (kTileSizePixels * kTileSizePixels);

float squaredCentreDistance(const TileInfo* tile, const MapViewpoint* context) {
    CoordPoint c = tile->centre();
    CoordPoint v = context->getCenter();
    double dx = static_cast<double>(c.x) - v.x, dy = static_cast<double>(c.y) - v.y;
    float d = static_cast<float>(dx * dx) + static_cast<float>(dy * dy);
    // A NaN would break the sort's ordering; it sorts last instead.
    return std::isnan(d) ? INFINITY : d;
}

bool requestIsBefore(const TileReceiver* a, const TileReceiver* b, const MapViewpoint* context) {
    bool aValid = a && a->tile() && !a->isFinished();
    bool bValid = b && b->tile() && !b->isFinished();
    if (!aValid) {
        return false;
    }
    if (!bValid) {
        return true;
    }
    return tileIsBefore(a->tile(), b->tile(), context);
}

TileImage* cachedImage(MemoryCache* cache, const TileInfo* tile) {
    return cache ? cache->get(tile->fileNameText()) : nullptr;
}

TileEntry* cachedEntry(TileInfo* tile, TileImage* image, int32_t levelDifference) {
    TileEntry* entry = TileEntry::create();
    entry->setInfo(tile);
    entry->setImage(image);
    entry->setSource(kTileSourceMemory);
    entry->setLevelDifference(levelDifference);
    return entry;
}

int32_t rangeTileCount(const TileRange& r) {
    int64_t n =
        static_cast<int64_t>(std::max(0, r.endColumn - r.firstColumn)) * std::max(0, r.endRow - r.firstRow);
    return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// The area the target viewpoint shows.
CoordBounds viewBoundsOf(const MapViewpoint* viewpoint) {
    ViewConfiguration* view = ViewConfiguration::instance();
    CoordPoint low = viewPointToMap(Coordinate(0, 0, kCoordSystemCong), viewpoint);
    CoordPoint high = viewPointToMap(Coordinate(view->width(), view->height(), kCoordSystemCong), viewpoint);
    return CoordBounds(low, high);
}

} // namespace

// ---- geometry and order --------------------------------------------------------------------------------

TileRange computeVisibleTileRange(const MapViewpoint* viewpoint) {
    TileRange range;
    if (!viewpoint || !isUsableScale(viewpoint->getScale())) {
        return range;
    }
    ViewConfiguration* view = ViewConfiguration::instance();
    double w = view->width(), h = view->height();
    double viewScale = view->scale() > 0 ? view->scale() : 1.0;
    double u = kMapUnitsPerPixel / (viewScale * viewpoint->getScale());
    CoordPoint c = toTileSpace(viewpoint->getCenter());
    double p = unitsPerPixelForLevel(viewpoint->getLevel()) * kTileSizePixels;
    range.firstColumn = static_cast<int32_t>(std::floor((c.x - w * u / 2) / p));
    range.firstRow = static_cast<int32_t>(std::floor((c.y - h * u / 2) / p));
    range.endColumn = static_cast<int32_t>(std::ceil((c.x + w * u / 2) / p));
    range.endRow = static_cast<int32_t>(std::ceil((c.y + h * u / 2) / p));
    return range;
}

bool tileRangeContains(const TileRange& r, int32_t column, int32_t row) {
    return r.firstColumn <= column && column < r.endColumn && r.firstRow <= row && row < r.endRow;
}

bool tileIsBefore(const TileInfo* a, const TileInfo* b, const MapViewpoint* context) {
    int32_t level = context ? context->getLevel() : 0;
    int32_t da = std::abs(a->level() - level), db = std::abs(b->level() - level);
    if (da != db) {
        return da < db;
    }
    if (a->mapType() != b->mapType()) {
        return a->mapType() < b->mapType();
    }
    if (!context) {
        return false;
    }
    return squaredCentreDistance(a, context) < squaredCentreDistance(b, context);
}

// ---- the client ----------------------------------------------------------------------------------------

TileClient* TileClient::create() {
    TileClient* client = new TileClient();
    autorelease(client);
    return client;
}

TileClient::TileClient()
    : _memoryCache(MemoryCache::instance()), _received(new TileData()),
      _handOverThreshold((kTilesPer16k + 1) / 2),
      _requestCapPerLayer(static_cast<int32_t>(32.0 * kTilesPer16k + 20)) {
    // The disk cache is made to exist, but this client keeps no reference: tiles never touch the disk.
    DiskCache::getInstance();
}

TileClient::~TileClient() {
    _active = 0;
    cancelAll();
    for (TileReceiver* r : _finished) {
        r->release();
    }
    _finished.clear();
    releaseAndClear(_received);
}

int32_t TileClient::requestCapPerLayer(const TileCommand* command) const {
    // At least every tile the view can show, so that the corner tiles of a large view are never cut off.
    int32_t visible = command ? rangeTileCount(computeVisibleTileRange(command->viewpoint())) : 0;
    return std::max(_requestCapPerLayer, visible);
}

void TileClient::buildTiles(TileCommand* command, bool makeRequests) {
    const MapViewpoint* viewpoint = command->viewpoint();
    const MapViewpoint* reference = command->referenceViewpoint();
    TileRange range = computeVisibleTileRange(viewpoint);
    int32_t level = viewpoint ? viewpoint->getLevel() : 0;
    TileRange referenceRange = computeVisibleTileRange(reference);
    int32_t referenceLevel = reference ? reference->getLevel() : 0;
    int32_t subType = tileClientHost() ? tileClientHost()->baseSubType() : 0;
    static const std::vector<int32_t> kNoLayers;
    const std::vector<int32_t>& layers = tileClientHost() ? tileClientHost()->activeLayerIds() : kNoLayers;

    // Wanted tiles, sorted by the tile order.
    std::vector<TileInfo*> wanted;
    if (viewpoint) {
        wanted.reserve(static_cast<size_t>(rangeTileCount(range)) * layers.size());
        for (int32_t row = range.firstRow; row < range.endRow; ++row) {
            for (int32_t column = range.firstColumn; column < range.endColumn; ++column) {
                for (int32_t type : layers) {
                    if (command->mapType() != 0 && command->mapType() != type) {
                        continue;
                    }
                    if (!tileClientHost()->layerWantsTile(type, column, row, level)) {
                        continue;
                    }
                    wanted.push_back(new TileInfo(TilePosition{column, row, level}, type, subType));
                }
            }
        }
    }
    double sortStart = nowSeconds();
    std::sort(wanted.begin(), wanted.end(),
              [viewpoint](const TileInfo* a, const TileInfo* b) { return tileIsBefore(a, b, viewpoint); });
    logInfo(L"*** TileClient sort 1 : %f ms", (nowSeconds() - sortStart) * 1000.0);

    TileData* data = new TileData();
    data->setComplete(true);
    data->setMapType(command->mapType());
    int32_t d = level - referenceLevel;
    for (TileInfo* t : wanted) {
        if (TileImage* image = cachedImage(_memoryCache, t)) {
            data->add(cachedEntry(t, image, 0));
            continue;
        }
        if (makeRequests) {
            addRequest(t);
        }
        if (!t->isBaseMap() || !reference || d == 0 || std::abs(d) > 2) {
            continue;
        }
        if (d < 0) {
            // The one coarser tile that covers t. Floor, not truncation: column -1's parent is -1, not 0.
            int32_t shift = -d;
            TilePosition parent{t->column() >> shift, t->row() >> shift, referenceLevel};
            if (!tileRangeContains(referenceRange, parent.column, parent.row)) {
                continue;
            }
            TileInfo* info = TileInfo::create(parent, kMapTypeBase, subType);
            if (TileImage* image = cachedImage(_memoryCache, info)) {
                data->addUnique(cachedEntry(info, image, d));
            }
        } else {
            int32_t n = 1 << d;
            for (int32_t row = t->row() * n; row < t->row() * n + n; ++row) {
                for (int32_t column = t->column() * n; column < t->column() * n + n; ++column) {
                    if (!tileRangeContains(referenceRange, column, row)) {
                        continue;
                    }
                    TileInfo* info =
                        TileInfo::create(TilePosition{column, row, referenceLevel}, kMapTypeBase, subType);
                    if (TileImage* image = cachedImage(_memoryCache, info)) {
                        data->add(cachedEntry(info, image, d));
                    }
                }
            }
        }
    }
    for (TileInfo* t : wanted) {
        t->release();
    }
    if (tileClientHost()) {
        tileClientHost()->deliverTiles(data);
    }
    data->release();
}

void TileClient::addRequest(TileInfo* tile) {
    for (TileReceiver* r : _requests) {
        if (r && r->tile() && r->tile()->equals(tile)) {
            return;
        }
    }
    TileReceiver* receiver = TileReceiver::create(tile, this);
    receiver->retain();
    _requests.push_back(receiver);
    ++_queued;
}

bool TileClient::isRelevant(const TileReceiver* request, const MapViewpoint* target) const {
    const TileInfo* tile = request->tile();
    if (!tile || !target || tile->level() != target->getLevel()) {
        return false;
    }
    if (tile->isBaseMap()) {
        return tileClientHost() && tile->subType() == tileClientHost()->baseSubType();
    }
    if (!tileClientHost()) {
        return false;
    }
    const std::vector<int32_t>& layers = tileClientHost()->activeLayerIds();
    return std::find(layers.begin(), layers.end(), tile->mapType()) != layers.end();
}

void TileClient::retire(size_t index) {
    _finished.push_back(_requests[index]);
    _requests.erase(_requests.begin() + static_cast<std::ptrdiff_t>(index));
}

void TileClient::sortRequests(const MapViewpoint* context) {
    double start = nowSeconds();
    std::stable_sort(
        _requests.begin(), _requests.end(),
        [context](const TileReceiver* a, const TileReceiver* b) { return requestIsBefore(a, b, context); });
    logInfo(L"*** TileClient sort 2 : %f ms", (nowSeconds() - start) * 1000.0);
}

void TileClient::update(TileCommand* command) {
    if (!command) {
        return;
    }
    buildTiles(command, true);
    const MapViewpoint* target = MapCamera::instance()->target();
    if (!command->keepRequests()) {
        for (size_t i = 0; i < _requests.size();) {
            TileReceiver* r = _requests[i];
            if (r && !isRelevant(r, target)) {
                cancel(r);
                retire(i);
            } else {
                ++i;
            }
        }
    }
    sortRequests(command->viewpoint());
    if (!command->keepRequests()) {
        size_t layers = tileClientHost() ? std::max<size_t>(1, tileClientHost()->activeLayerIds().size()) : 1;
        size_t cap = static_cast<size_t>(requestCapPerLayer(command)) * layers;
        while (_requests.size() > cap) {
            cancel(_requests.back());
            retire(_requests.size() - 1);
        }
    }
    // Without a disk cache every request may start at once.
    for (TileReceiver* r : _requests) {
        if (r) {
            r->setDiskChecked(true);
        }
    }
    flushReceived();
    _active = 1;
}

void TileClient::refreshWithCache(TileCommand* command) {
    if (command) {
        buildTiles(command, false);
    }
}

void TileClient::timeOutStalledRequests() {
    // Every running request is held to the time-out, wherever it stands in the queue: a few stalled
    // connections must not block tile loading for good.
    for (size_t i = 0; i < _requests.size();) {
        TileReceiver* r = _requests[i];
        if (r && r->isRunning() && r->elapsed() > kTileRequestTimeout) {
            cancel(r);
            retire(i);
        } else {
            ++i;
        }
    }
}

void TileClient::step() {
    timeOutStalledRequests();
    if (_queued < 1) {
        _active = 0;
        for (TileReceiver* r : _finished) {
            r->release();
        }
        _finished.clear();
        return;
    }
    if (_running + _queued != static_cast<int32_t>(_requests.size())) {
        logError(L"###!!!### queued %d + running %d != _requests %d", _queued, _running,
                 static_cast<int32_t>(_requests.size()));
        recount();
    }
    if (_running < _maxRunning && _queued > 0) {
        int32_t free = _maxRunning - _running;
        const MapViewpoint* target = MapCamera::instance()->target();
        CoordBounds view = viewBoundsOf(target);
        for (size_t i = 0; i < _requests.size() && free > 0;) {
            TileReceiver* r = _requests[i];
            if (!r || !r->tile()) {
                _requests.erase(_requests.begin() + static_cast<std::ptrdiff_t>(i));
                if (r) {
                    r->release();
                }
                --_queued;
                continue;
            }
            if (r->isWaiting() && (!isRelevant(r, target) ||
                                   r->tile()->bounds().intersect(view).equals(CoordBounds::empty()))) {
                if (BasicString* name = r->fileName()) {
                    logDebug(L"remove a invalid request : %s", name->c_str());
                }
                _requests.erase(_requests.begin() + static_cast<std::ptrdiff_t>(i));
                r->release();
                --_queued;
                continue;
            }
            if (r->isWaiting() && r->isDiskChecked()) {
                // A false start leaves the request waiting and its slot free. The pool refuses when it is
                // down or its queue stays locked (each try may wait on that lock), so after a refusal the
                // others wait for the next step rather than be refused one by one.
                if (r->start()) {
                    --free;
                    ++_running;
                    --_queued;
                } else if (r->wasRefused()) {
                    break;
                }
            }
            ++i;
        }
    } else if (_running > 0 && !_requests.empty() && !_requests.front()) {
        _requests.erase(_requests.begin());
        --_queued;
    }
    for (TileReceiver* r : _finished) {
        r->release();
    }
    _finished.clear();
}

void TileClient::flushReceived() {
    logInfo(L"flushing received data...");
    TileData* old = _received;
    _received = new TileData();
    if (old->count() >= 1 && tileClientHost()) {
        tileClientHost()->deliverTiles(old);
    }
    old->release();
}

void TileClient::flushReceivedIfAny() {
    if (_received->count() >= 1) {
        flushReceived();
    }
}

void TileClient::onRequestFinished(TileReceiver* receiver) {
    if (!receiver) {
        return;
    }
    --_running;
    TileEntry* result = receiver->result();
    BasicString* name = receiver->fileName();
    if (result && receiver->tile() && name && result->httpStatus() != 304) {
        _received->add(result);
        if (_received->count() > _handOverThreshold || (_running <= 0 && _queued <= 0)) {
            flushReceived();
        }
        if (_memoryCache && receiver->isCacheable()) {
            _memoryCache->setImage(name->c_str(), receiver->tile(), result->image());
        }
    }
    auto it = std::find(_requests.begin(), _requests.end(), receiver);
    if (it != _requests.end()) {
        retire(static_cast<size_t>(it - _requests.begin()));
    }
}

void TileClient::cancel(TileReceiver* request) {
    if (!request) {
        return;
    }
    if (request->isRunning()) {
        --_running;
        request->cancel();
    } else {
        --_queued;
    }
    if (BasicString* name = request->fileName()) {
        logInfo(L"---- cancel : %s", name->c_str());
    }
}

void TileClient::cancelAll() {
    std::vector<TileReceiver*> requests;
    requests.swap(_requests);
    for (TileReceiver* r : requests) {
        if (r) {
            r->cancel();
            r->release();
        }
    }
    recount();
}

void TileClient::stop() {
    _active = 0;
    cancelAll();
}

void TileClient::cancelDiskReads() {
    // Tiles never go through the disk cache (see the constructor).
}

void TileClient::recount() {
    _requests.erase(std::remove(_requests.begin(), _requests.end(), nullptr), _requests.end());
    _running = 0;
    _queued = 0;
    for (TileReceiver* r : _requests) {
        if (r->isRunning()) {
            ++_running;
        } else {
            ++_queued;
        }
    }
}
