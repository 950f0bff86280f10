/*
 * Works out which tiles a heading and pitch need and carries each tile from queued through decoded
 * to texture. updateVisible queues missing tiles; the viewer pops them, reports them decoded, pops
 * them again for upload and sets the texture state. Only a later updateVisible lists such a tile
 * as visible and takes its slot from the thumbnail, so it has to run again after an upload.
 */
#include "services/panorama/viewer/PanoramaTileSlots.h"

#include <cmath>

namespace {
constexpr float kOneOver45 = 0.022222223f;

int32_t columnOf(float angle) {
    float a = angle - 360.0f * std::trunc(angle / 360.0f);
    if (a < 0) {
        a += 360.0f;
    }
    int32_t column = static_cast<int32_t>(a * kOneOver45);
    return column > 7 ? 7 : column; // 359.99 rounds into column 8 in float
}
} // namespace

// Does not check for a full ring. Equal positions mean empty, so 34 entries hold 33 tiles, enough
// for 32 as long as a tile is not queued again while it still waits.
void PanoramaTileSlots::Ring::push(int32_t tile) {
    entries[write] = static_cast<uint8_t>(tile);
    write = static_cast<uint8_t>((write + 1) % kRing);
}

int32_t PanoramaTileSlots::Ring::pop() {
    if (read == write) {
        return -1;
    }
    int32_t tile = entries[read];
    read = static_cast<uint8_t>((read + 1) % kRing);
    return tile;
}

void PanoramaTileSlots::reset() {
    for (int32_t i = 0; i < kTiles; ++i) {
        _state[i] = kTileStateNone;
        _visible[i] = -1;
        _coveredSlot[i] = i;
    }
    _requests.clear();
    _decoded.clear();
    _requestInFlight = 0;
    _visibleCount = 0;
}

void PanoramaTileSlots::queueRequest(int32_t tile) {
    if (tile < 0 || tile >= kTiles) {
        return;
    }
    _state[tile] = kTileStateQueued;
    _requests.push(tile);
}

void PanoramaTileSlots::markDecoded(int32_t tile) {
    if (tile < 0 || tile >= kTiles || _state[tile] != kTileStateQueued) {
        return;
    }
    _state[tile] = kTileStateDecoded;
    _decoded.push(tile);
}

int32_t PanoramaTileSlots::nextRequest() {
    return _requests.pop();
}

int32_t PanoramaTileSlots::nextDecoded() {
    return _decoded.pop();
}

void PanoramaTileSlots::setState(int32_t tile, int32_t state) {
    if (tile >= 0 && tile < kTiles) {
        _state[tile] = static_cast<uint8_t>(state);
    }
}

int32_t PanoramaTileSlots::updateVisible(float heading, float pitch, bool queue) {
    _visibleCount = 0;
    int32_t rows[3];
    int32_t rowCount = 0;
    // The row at the middle of the view, then those 22.8 degrees below and above it if they
    // differ. Pitch 0 gives 1.99, 1.49 and 2.50, hence rows 1 and 2.
    const int32_t r0 = static_cast<int32_t>((pitch + 89.9f) * kOneOver45);
    rows[rowCount++] = r0;
    const int32_t r1 = static_cast<int32_t>((pitch - 22.8f + 89.9f) * kOneOver45);
    if (r1 < r0 && r1 >= 0) {
        rows[rowCount++] = r1;
    }
    const int32_t r2 = static_cast<int32_t>((pitch + 112.7f) * kOneOver45);
    if (r2 > r0 && r2 < 4) {
        rows[rowCount++] = r2;
    }
    // The view spans more heading towards the poles. At pitch 0 the width is 76 and three columns
    // are taken; at 60 it is 152 and five are; from 86 on, all eight.
    const float width = std::fabs(pitch) < 86.0f ? 76.0f / std::cos(pitch * 0.017453292519943295f) : 360.0f;
    int32_t columns[9];
    int32_t columnCount = 0;
    columns[columnCount++] = columnOf(heading);
    for (int32_t k = 1; k <= 4 && 45.0f * (k - 1) < width / 2; ++k) {
        columns[columnCount++] = columnOf(heading + 45.0f * k);
        columns[columnCount++] = columnOf(heading - 45.0f * k);
    }
    for (int32_t i = 0; i < kTiles; ++i) {
        _coveredSlot[i] = -1;
    }
    int32_t queued = 0;
    // The middle column comes first, so its tiles are also requested first.
    for (int32_t c = 0; c < columnCount; ++c) {
        for (int32_t r = 0; r < rowCount; ++r) {
            const int32_t row = rows[r];
            if (row < 0 || row > 3) {
                continue;
            }
            const int32_t tile = columns[c] + 8 * row;
            if (_state[tile] < kTileStateQueued && queue) {
                queueRequest(tile);
                ++queued;
            }
            // The column at heading + 180 and heading - 180 is one: it is listed once.
            if (_state[tile] == kTileStateTexture && _coveredSlot[tile] != kTileCovered) {
                _visible[_visibleCount++] = tile;
                _coveredSlot[tile] = kTileCovered;
            }
        }
    }
    // The remaining slots, in view or not, go back to their own index and are drawn from the
    // thumbnail.
    for (int32_t i = 0; i < kTiles; ++i) {
        if (_coveredSlot[i] != kTileCovered) {
            _coveredSlot[i] = i;
        }
    }
    return queued;
}
