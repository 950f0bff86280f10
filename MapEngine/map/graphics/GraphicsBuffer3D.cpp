#include "map/graphics/GraphicsBuffer3D.h"

#include <new>

#include "foundation/core/AutoreleasePool.h"
#include "map/gl/GlUtils.h"

GraphicsBuffer3D* GraphicsBuffer3D::create(int32_t capacity) {
    GraphicsBuffer3D* buffer = new GraphicsBuffer3D(capacity);
    autorelease(buffer);
    return buffer;
}

GraphicsBuffer3D::~GraphicsBuffer3D() {
    delete[] _storage;
}

bool GraphicsBuffer3D::addVertex(float x, float y, float z) {
    // The caller is meant to stay within the capacity; past it the vertex is dropped, not written.
    if (_count >= _capacity) {
        return false;
    }
    if (!_storage) {
        _storage = new (std::nothrow) float[static_cast<size_t>(_capacity) * 3];
        if (!_storage) {
            return false;
        }
    }
    float* v = _storage + static_cast<size_t>(_count) * 3;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    ++_count;
    return true;
}

void GraphicsBuffer3D::drawStrip(uint32_t mode) {
    GlUtils::drawVertexArray(mode, _storage, _count);
}
