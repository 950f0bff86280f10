// The road from a camera position to tiles: works out the wanted tiles of the active layers, hands the
// tile layer what the memory cache holds (with cached tiles of a neighbouring level standing in for
// missing base-map tiles), queues network requests for the rest, runs at most four at a time, and collects
// the finished tiles for the tile layer.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/core/SeamSlot.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "map/tile/TileRange.h"
#include "map/tile/TileReceiver.h"

class DiskCache;
class MapViewpoint;
class MemoryCache;
class TileCommand;
class TileData;
class TileInfo;

// What the tile client needs of the layer registry: the base-map kind, the active layers, which tiles each
// layer wants, and where built tile sets go.
class TileClientHost {
public:
    virtual int32_t baseSubType() const = 0;
    // Sorted ascending.
    virtual const std::vector<int32_t>& activeLayerIds() const = 0;
    // Whether the layer of this map type wants the tile; false for an unknown type.
    virtual bool layerWantsTile(int32_t mapType, int32_t column, int32_t row, int32_t level) const = 0;
    virtual void deliverTiles(TileData* data) = 0;

protected:
    ~TileClientHost() = default;
};

// The registry the tile client works for (not owned), filled by the composition root; empty delivers
// nowhere and wants no tiles.
struct TileClientParts {
    SeamSlot<TileClientHost*> host;
};
inline TileClientParts tileClientParts;

constexpr double kTileRequestTimeout = 10.0;
constexpr int32_t kMaxRunningTileRequests = 4;

// The visible tile range of a viewpoint over the view configuration's size; empty without a viewpoint or
// with a scale that is not a positive number.
TileRange computeVisibleTileRange(const MapViewpoint* viewpoint);
bool tileRangeContains(const TileRange& range, int32_t column, int32_t row);

class TileClient : public BaseObject, public seam::TilePump, public TileRequestOwner {
public:
    // Autoreleased.
    static TileClient* create();
    TileClient();

    void update(TileCommand* command);
    // The memory-cached tiles of the command's view only; no requests.
    void refreshWithCache(TileCommand* command);
    void step() override;
    void flushReceived();
    void flushReceivedIfAny() override;
    void onRequestFinished(TileReceiver* receiver) override;
    void cancel(TileReceiver* request);
    void cancelAll();
    void stop();
    void cancelDiskReads();
    void recount();

    bool isActive() const { return _active != 0; }
    int32_t runningCount() const { return _running; }
    int32_t queuedCount() const { return _queued; }
    int32_t requestCount() const { return static_cast<int32_t>(_requests.size()); }
    TileReceiver* requestAt(int32_t index) const { return _requests[index]; }
    TileData* received() const { return _received; }
    // How many requests one layer may keep queued for a command's view.
    int32_t requestCapPerLayer(const TileCommand* command) const;

protected:
    ~TileClient() override;

private:
    void buildTiles(TileCommand* command, bool makeRequests);
    void addRequest(TileInfo* tile);
    bool isRelevant(const TileReceiver* request, const MapViewpoint* target) const;
    // Takes the request at the index out of the queue onto the finished list.
    void retire(size_t index);
    void timeOutStalledRequests();
    void sortRequests(const MapViewpoint* context);

    MemoryCache* _memoryCache;
    DiskCache* _diskCache = nullptr; // the dormant disk road: nothing sets it
    TileData* _received;
    std::vector<TileReceiver*> _requests;
    std::vector<TileReceiver*> _finished;
    uint8_t _active = 0;
    int32_t _running = 0;
    int32_t _queued = 0;
    uint8_t _diskPassPending = 0;
    int32_t _maxRunning = kMaxRunningTileRequests;
    int32_t _handOverThreshold;
    int32_t _requestCapPerLayer;
};

// The tile order: level distance to the context viewpoint, map type, then the squared distance of the
// tile's centre to the context's centre. Exposed for tests.
bool tileIsBefore(const TileInfo* a, const TileInfo* b, const MapViewpoint* context);
