#include "map/box/ImageBox.h"

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/MathUtils.h"
#include "map/anim/Animation.h"
#include "map/drawable/Drawables.h"
#include "map/graphics/Graphics2D.h"
#include "map/image/ImageRegistry.h"

ImageBox* ImageBox::create() {
    ImageBox* box = new ImageBox();
    autorelease(box);
    return box;
}

ImageBox* ImageBox::createForImageId(int32_t imageId) {
    ImageBox* box = create();
    box->setImage(ImageInfoRegistry::imageName(imageId));
    // Images registered without an anchor are drawn from their corner.
    Coordinate anchor = ImageInfoRegistry::anchor(imageId);
    if (anchor.x != kUndefinedCoordValue) {
        box->setAnchor(anchor);
    }
    box->setMipmap(false);
    box->load();
    return box;
}

ImageBox::ImageBox() : _anchor(0, 0, 0) {}

ImageBox::~ImageBox() {
    releaseAndClear(_imageName);
    releaseAndClear(_drawable);
    releaseAndClear(_animation);
}

void ImageBox::setImage(BasicString* name) {
    setRetained(_imageName, name);
    releaseAndClear(_drawable);
}

void ImageBox::setAnimation(Animation* animation) {
    setRetained(_animation, animation);
}

void ImageBox::load() {
    if (!_imageName || _imageName->isNull()) {
        return;
    }
    setRetained(_drawable, ImageResourceRegistry::instance()->drawableFor(_imageName->c_str(), _mipmap != 0));
}

bool ImageBox::ensureImage() {
    if (!_drawable) {
        load();
    }
    return _drawable != nullptr;
}

FloatPair ImageBox::contentSize() {
    if (!ensureImage()) {
        return FloatPair(0, 0);
    }
    return _drawable->contentSize();
}

FloatPair ImageBox::size() {
    if (!ensureImage()) {
        return FloatPair(0, 0);
    }
    FloatPair base = _explicitSize.first != kUndefinedCoordValue ? _explicitSize : _drawable->contentSize();
    return FloatPair(_scale * base.first, _scale * base.second);
}

void ImageBox::draw(Graphics2D* graphics, const FloatPair& position) {
    if (!graphics || !ensureImage()) {
        return;
    }
    FloatPair content = _drawable->contentSize();
    graphics->save();
    // Whole pixels, so the image is not resampled.
    graphics->translate(FloatPair(roundHalfAwayFloat(position.first), roundHalfAwayFloat(position.second)));
    graphics->scale(_scale, _scale);
    animationRenderer()->apply(_animation ? _animation->transforms() : nullptr);
    _drawable->drawWhole(graphics, Rect(-_anchor.x, -_anchor.y, content.first, content.second));
    graphics->restore();
}

Rect ImageBox::computeBoundsOnMap(const FloatPair& position) {
    if (!ensureImage()) {
        return Rect::emptyRect();
    }
    FloatPair s = size();
    return Rect(position.first - _scale * _anchor.x, position.second - _scale * _anchor.y, s.first, s.second);
}

HitScore ImageBox::hitScore(const FloatPair& position, const FloatPair& point, float extra) {
    if (!ensureImage()) {
        return HitScore();
    }
    return rectHitScore(computeBoundsOnMap(position), point, extra);
}
