// A decoded image: its pixels laid out in rows of the power-of-two texture size.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"
#include "map/gl/TextureOpenGles2.h"

class BasicData;

class DrawableSource : public BaseObject {
    KIVO_RUNTIME_INFO(DrawableSource)

public:
    static DrawableSource* create(); // autoreleased
    // With one reference for the caller (worker threads need no pool for it).
    static DrawableSource* createOwned();

    virtual void setContentSize(const FloatPair& size) { _contentSize = size; }
    virtual FloatPair contentSize() const { return _contentSize; }
    virtual void setPixelFormat(int32_t format) { _pixelFormat = format; }
    virtual int32_t pixelFormat() const { return _pixelFormat; }
    virtual void setPixels(BasicData* pixels); // retained
    virtual BasicData* pixels() const { return _pixels; }
    virtual void setTextureSize(const FloatPair& size) { _textureSize = size; }
    virtual FloatPair textureSize() const { return _textureSize; }

protected:
    DrawableSource() = default;
    ~DrawableSource() override;

private:
    FloatPair _contentSize{kUndefinedCoordValue, kUndefinedCoordValue};
    int32_t _pixelFormat = RGBA8888;
    BasicData* _pixels = nullptr;
    FloatPair _textureSize{kUndefinedCoordValue, kUndefinedCoordValue};
};
