#include "map/box/StretchImageBox.h"

#include <algorithm>

#include "foundation/core/AutoreleasePool.h"
#include "map/box/UiStyle.h"
#include "map/drawable/Drawables.h"
#include "map/graphics/Graphics2D.h"

StretchImageBox* StretchImageBox::create() {
    StretchImageBox* box = new StretchImageBox();
    autorelease(box);
    return box;
}

void StretchImageBox::setInsets(float left, float bottom, float right, float top) {
    _left = left;
    _bottom = bottom;
    _right = right;
    _top = top;
}

FloatPair StretchImageBox::boxSize() const {
    return FloatPair(std::max(_explicitSize.first, _left + _right + _minimumCenter.first),
                     std::max(_explicitSize.second, _top + _bottom + _minimumCenter.second));
}

void StretchImageBox::drawCells(Graphics2D* graphics, const FloatPair& box, float contentHeight) {
    FloatPair content = _drawable->contentSize();
    float cw = content.first, ch = contentHeight;
    float W = box.first, H = box.second;
    // Destination rows count upwards from the box's lower edge, image rows downwards from the image's top.
    const float dx[4] = {0, _left, W - _right, W};
    const float dy[4] = {0, _bottom, H - _top, H};
    const float sx[4] = {0, _left, cw - _right, cw};
    const float sy[4] = {0, _top, ch - _bottom, ch};
    // The nine cells in one draw: a software renderer pays for every draw call.
    Rect destinations[9];
    Rect sources[9];
    int32_t cells = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int band = 2 - j;
            Rect destination(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
            Rect source(sx[i], sy[band], sx[i + 1] - sx[i], sy[band + 1] - sy[band]);
            if (destination.width() <= 0 || destination.height() <= 0 || source.width() <= 0 ||
                source.height() <= 0) {
                continue;
            }
            destinations[cells] = destination;
            sources[cells] = source;
            ++cells;
        }
    }
    _drawable->drawParts(graphics, destinations, sources, cells);
}

void StretchImageBox::draw(Graphics2D* graphics, const FloatPair& position) {
    if (!graphics || !ensureImage()) {
        return;
    }
    FloatPair box = boxSize();
    graphics->save();
    graphics->translate(position);
    graphics->scale(_scale, _scale);
    graphics->translate(FloatPair(-box.first * 0.5f, 0));
    graphics->setFillColor(makeColor(1, 1, 1, 0.5f));
    drawCells(graphics, box, _drawable->contentSize().second);
    graphics->restore();
}

Rect StretchImageBox::computeBoundsOnMap(const FloatPair& position) {
    if (!ensureImage()) {
        return Rect::emptyRect();
    }
    FloatPair box = boxSize();
    return Rect(position.first - box.first * 0.5f, position.second, box.first, box.second);
}

HitScore StretchImageBox::hitScore(const FloatPair& position, const FloatPair& point, float extra) {
    if (!ensureImage()) {
        return HitScore();
    }
    return rectHitScore(computeBoundsOnMap(position), point, extra);
}

BubbleImageBox* BubbleImageBox::create() {
    BubbleImageBox* box = new BubbleImageBox();
    autorelease(box);
    return box;
}

void BubbleImageBox::draw(Graphics2D* graphics, const FloatPair& position) {
    if (!graphics || !ensureImage()) {
        return;
    }
    FloatPair box = boxSize();
    FloatPair content = _drawable->contentSize();
    float cw = content.first, ch = content.second;
    float t = static_cast<float>(_tailImageHeight), h = static_cast<float>(_tailHeight);
    graphics->save();
    graphics->translate(position);
    // The tail: the image's bottom strip between the side insets, under the body's middle.
    float m = box.first - _right - _left;
    if (m > 0 && h > 0 && t > 0 && cw - _right - _left > 0) {
        _drawable->draw(graphics, Rect(-m * 0.5f, 0, m, h), Rect(_left, ch - t, cw - _right - _left, t));
    }
    graphics->scale(_scale, _scale);
    graphics->translate(FloatPair(-box.first * 0.5f, h));
    drawCells(graphics, box, ch - t);
    graphics->restore();
}

Rect BubbleImageBox::computeBoundsOnMap(const FloatPair& position) {
    Rect body = StretchImageBox::computeBoundsOnMap(position);
    if (body.equals(Rect::emptyRect())) {
        return body;
    }
    return body.expandHeight(static_cast<float>(_tailHeight));
}

HitScore BubbleImageBox::hitScore(const FloatPair& position, const FloatPair& point, float extra) {
    if (!ensureImage()) {
        return HitScore();
    }
    FloatPair box = boxSize();
    Rect body(position.first - box.first * 0.5f, position.second + _tailHeight, box.first, box.second);
    return rectHitScore(body, point, extra);
}
