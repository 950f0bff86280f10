// The ordered tiles the next frame draws: merges what the tile client delivers, turns tile bytes into
// textures within the frame's budget, and draws them.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"

class BaseDrawable;
class Graphics2D;
class TileData;
class TileEntry;

class TileLayer : public PolymorphicRoot {
public:
    TileLayer() = default;
    ~TileLayer() override;
    TileLayer(const TileLayer&) = delete;
    TileLayer& operator=(const TileLayer&) = delete;

    // Base-map tiles of another kind than baseSubType (the layer registry's) are not kept.
    void setTileData(TileData* data, int32_t baseSubType);
    // Keeps the entries of one position together, base map first and overlays after it by map type.
    void insertSorted(TileEntry* entry);
    // Releases every entry of an equal tile; each removal regenerates the replacing image at once (unless
    // busy), so that a replaced tile never leaves a gap.
    void removeEqual(TileEntry* entry);
    void clear();

    // Starts texture generations while the frame's "text generation" budget allows.
    void onBeforeDraw();
    void draw(Graphics2D* graphics);
    // Whether the base-map tiles drawn opaque cover all of a view of this size (in the screen
    // coordinates the tiles are drawn in): nothing drawn before them can show then.
    bool coversView(float width, float height) const;
    // The texture to draw, the placeholder for a base-map tile that could not be loaded, or null.
    static BaseDrawable* tileDrawable(const TileEntry* entry);

    int count() const { return static_cast<int>(_entries.size()); }
    TileEntry* entryAt(int index) const { return _entries[index]; }

private:
    std::vector<TileEntry*> _entries;
};
