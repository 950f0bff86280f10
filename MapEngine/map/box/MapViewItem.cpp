#include "map/box/MapViewItem.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/Log.h"

Rect MapViewItem::computeBoundsOnMap(const FloatPair& position) {
    notImplemented(L"BaseMapViewItem::computeBoundsOnMap");
    return Rect::emptyRect();
}

HitScore MapViewItem::hitScore(const FloatPair& position, const FloatPair& point, float extra) {
    notImplemented(L"BaseMapViewItem::hitScore");
    return HitScore();
}

HitScore rectHitScore(const Rect& rect, const FloatPair& point, float margin) {
    float x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    float px = point.first, py = point.second;
    HitScore result;
    if (rect.contains(point)) {
        result.hit = true;
        result.score =
            std::max(1.0f - std::fabs(rect.centerX() - px) / w, 1.0f - std::fabs(rect.centerY() - py) / h);
        return result;
    }
    if (margin <= 0) {
        return result;
    }
    Rect widened(x - margin, y - margin, w + 2 * margin, h + 2 * margin);
    if (!widened.contains(point)) {
        return result;
    }
    float dx = 0, dy = 0;
    if (px < x) {
        dx = (x - px) / margin;
    } else if (px > x + w) {
        dx = (px - (x + w)) / margin;
    }
    if (py < y) {
        dy = (y - py) / margin;
    } else if (py > y + h) {
        dy = (py - (y + h)) / margin;
    }
    result.hit = true;
    result.score = -std::max(dx, dy);
    return result;
}
