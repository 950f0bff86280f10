#include "map/camera/ZoomMath.h"

#include <cmath>

bool isUsableScale(float scale) {
    return std::isfinite(scale) && scale > 0;
}

float scaleForLevel(double level) {
    return static_cast<float>(1.0 / std::pow(2.0, level));
}

float unitsPerPixelForLevel(double level) {
    return static_cast<float>(std::pow(2.0, level) * kMapUnitsPerPixel);
}

float fractionalLevelForScale(float scale) {
    return static_cast<float>(std::log2(1.0 / static_cast<double>(scale)));
}

int32_t levelForScale(float scale) {
    if (!isUsableScale(scale)) {
        return kMaxZoomLevel;
    }
    double level = std::floor(std::log2(1.0 / static_cast<double>(scale)) + 0.2 + 0.5);
    if (level < kMinZoomLevel) {
        return kMinZoomLevel;
    }
    if (level > kMaxZoomLevel) {
        return kMaxZoomLevel;
    }
    return static_cast<int32_t>(level);
}

float snapToLevel(float scale, double steps) {
    if (!isUsableScale(scale)) {
        return scale;
    }
    double e = std::log2(static_cast<double>(scale)) + steps;
    e = steps >= 0 ? std::floor(e) : std::ceil(e);
    return static_cast<float>(std::pow(2.0, e));
}
