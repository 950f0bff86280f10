// Frames of the virtual clock beside tiles fetched in real time. A tile request gives up after 10 s of the
// virtual clock; a test that moves the clock by a frame every few milliseconds would make a tile that a
// loaded machine serves slowly look lost. While tiles are on their way, a frame therefore takes at least
// as long in real time as it moves the virtual clock; the rest of the time frames go as fast as they can.
// Header only; for tests that link the map engine.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

#include "map/layer/LayerRegistry.h"
#include "map/tile/TileClient.h"

namespace testsupport {

inline bool tilesOnTheirWay() {
    TileClient* client = LayerRegistry::instance()->tileClient();
    return client && client->runningCount() > 0;
}

// Ends a frame begun at `began` that moved the virtual clock by virtualMs: a moment of real time for the
// HTTP workers, and while tiles are on their way no less real time than the frame moved the clock.
inline void endFrame(std::chrono::steady_clock::time_point began, int virtualMs) {
    const auto moment = std::chrono::milliseconds(2);
    const auto frame = tilesOnTheirWay() ? std::chrono::milliseconds(virtualMs) : moment;
    std::this_thread::sleep_until(std::max(began + frame, std::chrono::steady_clock::now() + moment));
}

} // namespace testsupport
