// An image loaded by name from the image registry, drawn with its anchor point on the box's position, at a
// scale and through an optional animation.
#pragma once

#include <cstdint>

#include "map/box/MapViewItem.h"

class Animation;
class BaseDrawable;
class BasicString;

class ImageBox : public MapViewItem {
    KIVO_RUNTIME_INFO(ImageBox)

public:
    static ImageBox* create(); // autoreleased
    // An autoreleased box of the registry image: its name and anchor, mipmapping off, loaded.
    static ImageBox* createForImageId(int32_t imageId);

    // Sets the explicit size, not the base size.
    void setSize(const FloatPair& size) override { _explicitSize = size; }
    // (scale x w, scale x h) of the explicit size, else of the content size; (0, 0) without an image.
    FloatPair size() override;
    void load() override;
    void draw(Graphics2D* graphics, const FloatPair& position) override;
    Rect computeBoundsOnMap(const FloatPair& position) override;
    HitScore hitScore(const FloatPair& position, const FloatPair& point, float extra) override;

    // The drawable's content size, or (0, 0) without an image.
    virtual FloatPair contentSize();
    virtual FloatPair explicitSize() const { return _explicitSize; }
    virtual void setScale(float scale) { _scale = scale; }
    virtual float scale() const { return _scale; }
    // In image pixels: the point of the image that sits on the position.
    virtual void setAnchor(const Coordinate& anchor) { _anchor = anchor; }
    virtual Coordinate anchor() const { return _anchor; }
    virtual void setAnimation(Animation* animation);

    // Retains the name and drops the drawable, so the next use loads again.
    void setImage(BasicString* name);
    BasicString* imageName() const { return _imageName; }
    void setMipmap(bool mipmap) { _mipmap = mipmap ? 1 : 0; }
    bool mipmap() const { return _mipmap != 0; }
    Animation* animation() const { return _animation; }
    BaseDrawable* drawable() const { return _drawable; }

protected:
    ImageBox();
    ~ImageBox() override;

    // Loads when the drawable is missing; true when there is one afterwards.
    bool ensureImage();

    BasicString* _imageName = nullptr;
    int32_t _mipmap = 1;
    float _scale = 1.0f;
    Coordinate _anchor;
    FloatPair _explicitSize{kUndefinedCoordValue, kUndefinedCoordValue};
    BaseDrawable* _drawable = nullptr;
    Animation* _animation = nullptr;
};
