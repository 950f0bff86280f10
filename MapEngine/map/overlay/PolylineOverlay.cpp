#include "map/overlay/PolylineOverlay.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "foundation/core/AutoreleasePool.h"
#include "map/box/UiStyle.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConversions.h"
#include "map/gl/GlUtils.h"
#include "map/graphics/Graphics2D.h"
#include "map/graphics/GraphicsBuffer3D.h"
#include "map/overlay/RouteLine.h"

namespace {
constexpr float kHalfPi = 1.5707964f;
} // namespace

RouteLine* RouteLine::create() {
    RouteLine* line = new RouteLine();
    autorelease(line);
    return line;
}

float segmentAngle(const CoordPoint& a, const CoordPoint& b) {
    return static_cast<float>(std::atan2(b.y - a.y, b.x - a.x));
}

void rotationMatrix(float angle, float m[6]) {
    float c = std::cos(angle), s = std::sin(angle);
    m[0] = c;
    m[1] = s;
    m[2] = -s;
    m[3] = c;
    m[4] = 0;
    m[5] = 0;
}

Coordinate applyAffine(const Coordinate& point, const float m[6]) {
    return Coordinate(point.x * m[0] + point.y * m[2] + m[4], point.x * m[1] + point.y * m[3] + m[5],
                      point.system);
}

Coordinate polarVector(float length, float angle) {
    float m[6];
    rotationMatrix(angle, m);
    return applyAffine(Coordinate(length, 0, kCoordSystemCong), m);
}

// ---- ThickLine -----------------------------------------------------------------------------------------

ThickLine* ThickLine::create() {
    ThickLine* line = new ThickLine();
    autorelease(line);
    return line;
}

ThickLine::~ThickLine() {
    releaseAndClear(_points);
}

void ThickLine::setPoints(RouteLine* points) {
    setRetained(_points, points);
}

void ThickLine::build() {
    if (!_points || _points->count() < 2) {
        return;
    }
    clear();
    const std::vector<CoordPoint>& p = _points->points();
    _offsets.reserve(4 * (p.size() - 1));
    float h = _width * 0.5f;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        float theta = segmentAngle(p[i], p[i + 1]);
        _offsets.push_back(polarVector(h, theta + kHalfPi));
        _offsets.push_back(polarVector(h, theta - kHalfPi));
        _offsets.push_back(polarVector(h, theta + kHalfPi));
        _offsets.push_back(polarVector(h, theta - kHalfPi));
    }
}

void ThickLine::drawSegments(Graphics2D* graphics, size_t first, size_t count) {
    if (!_points || count == 0) {
        return;
    }
    const std::vector<CoordPoint>& p = _points->points();
    // The points may have changed since the build; only segments with both ends and offsets are drawn.
    size_t segments = std::min(_offsets.size() / 4, p.empty() ? 0 : p.size() - 1);
    if (first >= segments) {
        return;
    }
    count = std::min(count, segments - first);
    const MapViewpoint* view = MapCamera::instance()->displayed();
    GraphicsBuffer3D* buffer = GraphicsBuffer3D::create(static_cast<int32_t>(count * 4));
    for (size_t i = first; i < first + count; ++i) {
        Coordinate a = mapToScreen(p[i], view);
        Coordinate b = mapToScreen(p[i + 1], view);
        const Coordinate* o = &_offsets[4 * i];
        buffer->addVertex(a.x + o[0].x, a.y + o[0].y, 0);
        buffer->addVertex(a.x + o[1].x, a.y + o[1].y, 0);
        buffer->addVertex(b.x + o[2].x, b.y + o[2].y, 0);
        buffer->addVertex(b.x + o[3].x, b.y + o[3].y, 0);
    }
    graphics->save();
    graphics->setColor(makeColor(0.9f, 0.4f, 0.4f, 1.0f));
    GlUtils::enableTexture2D(false);
    glDisable(GL_CULL_FACE);
    graphics->drawBuffer(buffer);
    glEnable(GL_CULL_FACE);
    graphics->restore();
    _lastStrips.push_back(buffer->count());
}

void ThickLine::draw(Graphics2D* graphics) {
    _lastStrips.clear();
    if (!graphics || _offsets.empty()) {
        return;
    }
    drawSegments(graphics, 0, _offsets.size() / 4);
}

BatchedThickLine* BatchedThickLine::create() {
    BatchedThickLine* line = new BatchedThickLine();
    autorelease(line);
    return line;
}

void BatchedThickLine::draw(Graphics2D* graphics) {
    _lastStrips.clear();
    if (!graphics || _offsets.empty()) {
        return;
    }
    size_t perBatch = kBatchVertices / 4;
    size_t segments = _offsets.size() / 4;
    for (size_t first = 0; first < segments; first += perBatch) {
        drawSegments(graphics, first, std::min(perBatch, segments - first));
    }
}

// ---- PolylineOverlay -----------------------------------------------------------------------------------

PolylineOverlay* PolylineOverlay::create() {
    PolylineOverlay* line = new PolylineOverlay();
    autorelease(line);
    return line;
}

PolylineOverlay::PolylineOverlay() : _width(polylineWidth()), _geometry(BatchedThickLine::create()) {
    _geometry->retain();
    _points = RouteLine::create();
    _points->retain();
}

PolylineOverlay::~PolylineOverlay() {
    releaseAndClear(_geometry);
    releaseAndClear(_points);
}

void PolylineOverlay::setPoints(RouteLine* points) {
    setRetained(_points, points);
}

void PolylineOverlay::setNeedsLayout() {
    MapOverlay::setNeedsLayout();
    _geometry->setPoints(_points);
    _geometry->setWidth(_width);
    _geometry->clear();
    _geometry->build();
}

void PolylineOverlay::draw(Graphics2D* graphics) {
    if (isDisplayed()) {
        _geometry->draw(graphics);
    }
}

void PolylineOverlay::hide() {
    // A fresh, empty point list: the route model keeps its own.
    RouteLine* empty = RouteLine::create();
    setRetained(_points, empty);
    _geometry->setPoints(empty);
    _geometry->clear();
}
