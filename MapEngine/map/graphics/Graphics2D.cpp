#include "map/graphics/Graphics2D.h"

#include <GLES2/gl2.h>

#include "foundation/core/AutoreleasePool.h"
#include "map/graphics/GraphicsBuffer3D.h"
#include "map/graphics/GraphicsContext.h"

Graphics2D* Graphics2D::create() {
    Graphics2D* graphics = new Graphics2D();
    autorelease(graphics);
    return graphics;
}

Graphics2D::Graphics2D() {
    setRetained(_target, currentGraphicsContext());
}

Graphics2D::~Graphics2D() {
    releaseAndClear(_target);
}

void Graphics2D::save() {
    if (_target) {
        _target->save();
    }
}

void Graphics2D::restore() {
    if (_target) {
        _target->restore();
    }
}

void Graphics2D::scale(float x, float y) {
    if (_target) {
        _target->scale(x, y, 1.0f);
    }
}

void Graphics2D::rotate(float degrees) {
    if (_target) {
        _target->rotate(degrees, 0, 0, 1.0f);
    }
}

void Graphics2D::translate(const FloatPair& point) {
    if (_target) {
        _target->translate(point.first, point.second, 0);
    }
}

void Graphics2D::setAlpha(float alpha) {
    if (_target) {
        _target->setAlpha(alpha);
    }
}

void Graphics2D::setColor(const Color& color) {
    if (_target) {
        _target->setColor(color);
    }
}

void Graphics2D::setFillColor(const Color& color) {
    if (_target) {
        _target->setFillColor(color);
    }
}

void Graphics2D::setLineWidth(float width) {
    if (_target) {
        _target->setLineWidth(width);
    }
}

void Graphics2D::fillRect(const Rect& rect) {
    if (_target) {
        _target->fillRect(rect);
    }
}

void Graphics2D::strokeRect(const Rect& rect) {
    if (_target) {
        _target->strokeRect(rect);
    }
}

void Graphics2D::drawBuffer(GraphicsBuffer3D* buffer) {
    if (buffer) {
        buffer->drawStrip(GL_TRIANGLE_STRIP);
    }
}
