// Small drawing helpers on the current program; each warns and does nothing while there is none.
#pragma once

#include <cstdint>

class GlUtils {
public:
    static void enableTexture2D(bool enabled);
    static void enableColorArray(bool enabled);
    // 3 floats per vertex; mode is a GL primitive (GL_LINES, GL_TRIANGLE_STRIP, ...).
    static void drawVertexArray(uint32_t mode, const float* vertices, int32_t count);
};
