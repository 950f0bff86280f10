// Which of a photograph's 32 tiles the view wants, and the two queues they pass through: requested (one
// download at a time) and decoded (one texture upload a step).
//
// Tiles: 8 columns of 45 degrees of heading (column 0 from 0 to 45, relative to the photograph's angle) by
// 4 rows of 45 degrees of pitch (row 0 from -90 to -45); tile = column + 8 x row.
#pragma once

#include <cstdint>

constexpr int32_t kTileStateNone = 0;
constexpr int32_t kTileStateQueued = 6;
constexpr int32_t kTileStateDecoded = 7;
constexpr int32_t kTileStateTexture = 8;
constexpr int32_t kTileCovered = -10000;

class PanoramaTileSlots {
public:
    static constexpr int32_t kTiles = 32;
    static constexpr int32_t kRing = 34;

    PanoramaTileSlots() { reset(); }

    void reset();
    void queueRequest(int32_t tile);
    // Only a queued tile is taken.
    void markDecoded(int32_t tile);
    int32_t nextRequest();
    int32_t nextDecoded();
    void setState(int32_t tile, int32_t state);
    int32_t state(int32_t tile) const { return _state[tile]; }
    int32_t visibleAt(int32_t i) const { return i >= 0 && i < _visibleCount ? _visible[i] : -1; }
    int32_t visibleCount() const { return _visibleCount; }
    int32_t coveredSlotAt(int32_t i) const { return _coveredSlot[i]; }
    // Recomputes the tiles of the view; with queue, the missing ones are queued. The number queued.
    int32_t updateVisible(float heading, float pitch, bool queue);

    bool requestInFlight() const { return _requestInFlight != 0; }
    void setRequestInFlight(bool inFlight) { _requestInFlight = inFlight ? 1 : 0; }

private:
    struct Ring {
        uint8_t entries[kRing];
        uint8_t write, read;
        void clear() { write = read = 0; }
        void push(int32_t tile);
        int32_t pop();
    };

    uint8_t _requestInFlight = 0;
    uint8_t _state[kTiles];
    Ring _requests;
    Ring _decoded;
    int32_t _visibleCount = 0;
    int32_t _visible[kTiles];
    int32_t _coveredSlot[kTiles];
};
