// The power-of-two texture an image is laid out in, at most 1024 pixels a side: a larger image is
// halved (with its scale) until it fits.
#pragma once

#include "foundation/geo/Geometry.h"

class TextureSizeInfo {
public:
    static constexpr float kMaxTextureSide = 1024.0f;

    TextureSizeInfo() = default;
    TextureSizeInfo(float width, float height) { setImageSize(width, height); }
    virtual ~TextureSizeInfo() = default;

    virtual void setImageSize(float width, float height);
    virtual FloatPair imageSize() const { return FloatPair(_imageWidth, _imageHeight); }
    virtual void computeTextureSize();
    virtual FloatPair textureSize() const { return FloatPair(_textureWidth, _textureHeight); }
    virtual float scale() const { return _scale; }

private:
    float _imageWidth = 0;
    float _imageHeight = 0;
    float _textureWidth = 0;
    float _textureHeight = 0;
    float _scale = 1.0f;
};

// 0, 1 and powers of two stay; anything else goes up to the next power of two (at least 1).
float powerOfTwoAbove(float value);
