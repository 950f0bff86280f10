// The grey line grid the map drawer can draw behind the tiles; it moves with the map.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geo/Geometry.h"

class Graphics2D;

constexpr int32_t kBackgroundGridBufferFloats = 2048;

// Lines of the grid for a camera (scale factor k, centre in map units) over a view of size (w, h) at the
// given grid spacing. Answers the vertex count ((nh + nv) * 2), or -1 when the lines need more than the
// buffer's 2048 floats (then nothing is written).
int32_t backgroundGridLines(float spacing, float cameraScale, float centerX, float centerY, float viewWidth,
                            float viewHeight, float* buffer);

// The grid of one drawer: its spacing (taken from the view's scale on the first draw) and its lines' buffer.
class BackgroundGrid {
public:
    // Through graphics: the grid for the displayed camera and the view configuration's size; logs "buffer
    // overflow" and draws nothing when the view needs too many lines.
    void draw(Graphics2D* graphics);

private:
    float m_spacing = 0;
    std::vector<float> m_buffer = std::vector<float>(kBackgroundGridBufferFloats);
};
