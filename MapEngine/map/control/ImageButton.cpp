#include "map/control/ImageButton.h"

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/AutoreleasePool.h"
#include "map/box/MapViewItem.h"
#include "map/graphics/Graphics2D.h"

ImageButton* ImageButton::create() {
    ImageButton* button = new ImageButton();
    autorelease(button);
    return button;
}

MapViewItem* ImageButton::currentImage() {
    return _images.imageButtonImage(isSelectable() && isSelected(), isHighlighted(),
                                    getAnimation() != nullptr);
}

HitScore ImageButton::hitScore(const Coordinate& point) {
    MapViewItem* first = _images.getFirst();
    if (!first) {
        return HitScore();
    }
    Coordinate p = getScreenPosition();
    return first->hitScore(FloatPair(p.x, p.y), FloatPair(point.x, point.y), _hitMargin);
}

void ImageButton::draw(Graphics2D* graphics) {
    MapViewItem* image = currentImage();
    if (!graphics || !isDisplayed() || !image) {
        return;
    }
    Coordinate p = getScreenPosition();
    graphics->save();
    animationRenderer()->apply(animationTransforms());
    image->draw(graphics, FloatPair(p.x, p.y));
    graphics->restore();
}
