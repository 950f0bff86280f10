#include "map/graphics/BackgroundGrid.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "foundation/core/Log.h"
#include "foundation/core/MathUtils.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/gl/GlUtils.h"
#include "map/graphics/Graphics2D.h"

namespace {

constexpr float kMapUnitsPerPixel = 1.25f;

} // namespace

int32_t backgroundGridLines(float spacing, float cameraScale, float centerX, float centerY, float viewWidth,
                            float viewHeight, float* buffer) {
    if (!(spacing > 0)) {
        return -1;
    }
    float half = spacing * 0.5f;
    double px = roundHalfAway(centerX / kMapUnitsPerPixel * cameraScale);
    double py = roundHalfAway(centerY / kMapUnitsPerPixel * cameraScale);
    float ox = static_cast<float>(roundHalfAway(std::fmod(px, static_cast<double>(spacing)) - half));
    float oy = static_cast<float>(roundHalfAway(std::fmod(py, static_cast<double>(spacing)) - half));
    double nh = std::ceil(viewHeight / spacing) + 1;
    double nv = std::ceil(viewWidth / spacing) + 1;
    if (!(nh >= 0 && nv >= 0) || (nh + nv) * 6 > kBackgroundGridBufferFloats) {
        return -1;
    }
    int32_t horizontal = static_cast<int32_t>(nh);
    int32_t vertical = static_cast<int32_t>(nv);
    float* v = buffer;
    for (int32_t i = 0; i < horizontal; ++i) {
        float y = static_cast<float>(i) * spacing - oy;
        const float line[6] = {0, y, 0, viewWidth, y, 0};
        for (float value : line) {
            *v++ = value;
        }
    }
    for (int32_t j = 0; j < vertical; ++j) {
        float x = static_cast<float>(j) * spacing - ox;
        const float line[6] = {x, 0, 0, x, viewHeight, 0};
        for (float value : line) {
            *v++ = value;
        }
    }
    return (horizontal + vertical) * 2;
}

void BackgroundGrid::draw(Graphics2D* graphics) {
    if (m_spacing == 0) {
        m_spacing = 16.0f * ViewConfiguration::instance()->scale();
    }
    MapViewpoint* viewpoint = MapCamera::instance()->displayed();
    ViewConfiguration* view = ViewConfiguration::instance();
    int32_t count =
        backgroundGridLines(m_spacing, viewpoint->getScale(), viewpoint->getCenter().x,
                            viewpoint->getCenter().y, view->width(), view->height(), m_buffer.data());
    if (count < 0) {
        logError(L"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
        logError(L"buffer overflow");
        return;
    }
    Color grey;
    grey.set(0.6f, 0.6f, 0.6f, 1.0f);
    graphics->save();
    graphics->setLineWidth(1.0f);
    graphics->setColor(grey);
    GlUtils::enableTexture2D(false);
    GlUtils::drawVertexArray(GL_LINES, m_buffer.data(), count);
    graphics->restore();
}
