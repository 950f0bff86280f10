// Map-like tiles drawn from the fixture: land, water, parks, roads and Korean place labels for the map kind;
// a photographic texture for aerial tiles; aerial plus roads and labels for hybrid tiles; coloured road
// lines on transparency for traffic and panorama coverage. Tiles meet seamlessly (everything is placed in
// the level's global pixel grid), and the same request always gives the same bytes.
#pragma once

#include "Images.h"
#include "MapFixture.h"
#include "standin/TileColor.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace kivo::standin {

class LabelFont;

class MapTiles {
public:
    explicit MapTiles(MapFixture fixture);
    ~MapTiles();
    MapTiles(const MapTiles&) = delete;
    MapTiles& operator=(const MapTiles&) = delete;

    // The tile at the server level (engine level + 2), column and row: RGB for the base kinds, RGBA for
    // the overlays. Safe to call from several threads.
    Image render(TileKind kind, int serverLevel, int column, int row) const;

    // Whether place labels can be drawn (a Korean face was found).
    bool hasLabels() const;

private:
    Image draw(TileKind kind, int serverLevel, int column, int row) const;

    MapFixture _fixture;
    std::unique_ptr<LabelFont> _font;
    // Drawn tiles, kept as a tile host keeps its files: drawing costs more than serving, and benchmarks
    // must measure the client rather than this stand-in's drawing.
    using Key = std::tuple<int, int, int, int>;
    mutable std::mutex _drawnLock;
    mutable std::map<Key, Image> _drawn;
};

} // namespace kivo::standin
