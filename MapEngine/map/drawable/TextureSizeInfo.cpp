#include "map/drawable/TextureSizeInfo.h"

#include <cstdint>

float powerOfTwoAbove(float value) {
    uint32_t n = value > 0 ? static_cast<uint32_t>(value) : 0;
    if (value > 4294967295.0f) {
        n = 0x80000000u;
    }
    if (n == 0 || n == 1 || (n & (n - 1)) == 0) {
        return static_cast<float>(n);
    }
    uint64_t p = 1;
    while (p < n) {
        p <<= 1;
    }
    return static_cast<float>(p);
}

void TextureSizeInfo::setImageSize(float width, float height) {
    _imageWidth = width;
    _imageHeight = height;
}

void TextureSizeInfo::computeTextureSize() {
    float tw = powerOfTwoAbove(_imageWidth);
    float th = powerOfTwoAbove(_imageHeight);
    while (tw > kMaxTextureSide || th > kMaxTextureSide) {
        tw *= 0.5f;
        th *= 0.5f;
        _scale *= 0.5f;
        _imageWidth *= 0.5f;
        _imageHeight *= 0.5f;
    }
    _textureWidth = tw;
    _textureHeight = th;
}
