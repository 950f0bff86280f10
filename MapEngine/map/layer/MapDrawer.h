// Draws one frame: clear, background grid, tiles, map view entries. Owns the tile layer, the GL renderer and
// the Graphics2D every entry draws through.
#pragma once

#include <cstdint>

#include "map/graphics/BackgroundGrid.h"
#include "map/view/MapViewParts.h"

class Graphics2D;
class MapGraphicsRendererOpenGles2;
class TileLayer;

class MapDrawer : public MapFrameDrawer {
public:
    // Created on first use (it makes the current graphics context); lives for the process.
    static MapDrawer* instance();
    virtual ~MapDrawer();

    void initGlState() override;
    void clearScreen() override;
    void onViewSizeChanged(float width, float height) override;
    void drawFrame() override;
    AnimationRenderer* createAnimationRenderer() override;

    TileLayer* tileLayer() const { return _tileLayer; }
    Graphics2D* graphics() const { return _graphics; }

private:
    MapDrawer();

    uint8_t* _gridState;
    TileLayer* _tileLayer;
    MapGraphicsRendererOpenGles2* _renderer = nullptr;
    Graphics2D* _graphics = nullptr;
    BackgroundGrid _grid;
};
