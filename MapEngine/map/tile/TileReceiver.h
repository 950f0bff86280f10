// One tile request: fetches a tile over an asynchronous connection and turns the answer into a TileEntry.
#pragma once

#include <cstdint>

#include "map/tile/BaseNetReceiver.h"

class BasicString;
class MutableBasicData;
class NetConnection;
class NetHeaderMap;
class TileEntry;
class TileInfo;

// Request states; 3, 4 and 5 count as finished.
constexpr int32_t kRequestWaiting = 1;
constexpr int32_t kRequestRunning = 2;
constexpr int32_t kRequestSucceeded = 3;
constexpr int32_t kRequestFailed = 4;
constexpr int32_t kRequestCancelled = 5;

// The body buffer a request starts with.
constexpr int32_t kTileBodyInitialCapacity = 8192;

class TileReceiver;

// Who queued a request and hears once that it finished (the tile client).
class TileRequestOwner {
public:
    virtual void onRequestFinished(TileReceiver* receiver) = 0;

protected:
    ~TileRequestOwner() = default;
};

class TileReceiver : public BaseNetReceiver {
public:
    // Waiting; the owner is not retained. Autoreleased.
    static TileReceiver* create(TileInfo* tile, TileRequestOwner* owner);

    // True when the connection accepted the tile's URL (the request then runs).
    bool start();
    // After a false start: whether a connection was asked and refused the URL (rather than no URL or no
    // connection to ask).
    bool wasRefused() const { return _state == kRequestWaiting && _connection; }
    // Only a running request does anything: the connection is cancelled and the request ends cancelled.
    void cancel();

    TileInfo* tile() const { return _tile; }
    // Autoreleased; null without a tile.
    BasicString* fileName() const;
    bool isBaseMapRequest() const;
    int32_t state() const { return _state; }
    bool isWaiting() const { return _state == kRequestWaiting; }
    bool isRunning() const { return _state == kRequestRunning; }
    bool isFinished() const { return _state >= kRequestSucceeded; }
    double elapsed() const;
    void setDiskChecked(bool checked) { _diskChecked = checked ? 1 : 0; }
    bool isDiskChecked() const { return _diskChecked != 0; }
    // The entry made from the answer, or null.
    TileEntry* result() const { return _result; }
    // Whether the answer may stand in the memory cache: a tile, or a 404 that says it does not exist.
    // Server errors and bodies too short to be an image are asked for again later instead.
    bool isCacheable() const;

    // NetListener, delivered on the UI thread.
    void onResponse(NetResponse* response, int32_t state) override;
    void onData(const uint8_t* bytes, int32_t length) override;
    void onError(NetError* error, int32_t state) override;
    void onComplete() override;

protected:
    TileReceiver(TileInfo* tile, TileRequestOwner* owner);
    ~TileReceiver() override;

private:
    TileInfo* _tile;
    NetHeaderMap* _cachedHeaders = nullptr;
    TileRequestOwner* _owner;
    NetConnection* _connection = nullptr;
    MutableBasicData* _body = nullptr;
    TileEntry* _result = nullptr;
    uint8_t _diskChecked = 0;
    double _startTime = 0;
    int32_t _state = kRequestWaiting;
};
