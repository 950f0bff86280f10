// A vertex buffer of fixed capacity (3 floats a vertex), drawn through the current program.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class GraphicsBuffer3D : public BaseObject {
    KIVO_RUNTIME_INFO(GraphicsBuffer3D)

public:
    static GraphicsBuffer3D* create(int32_t capacity); // autoreleased

    // Appends one vertex; false once the buffer is full or its storage cannot be had.
    bool addVertex(float x, float y, float z);
    void drawStrip(uint32_t mode);

    int32_t capacity() const { return _capacity; }
    int32_t count() const { return _count; }
    const float* vertices() const { return _storage; }

protected:
    explicit GraphicsBuffer3D(int32_t capacity) : _capacity(capacity < 0 ? 0 : capacity) {}
    ~GraphicsBuffer3D() override;

private:
    int32_t _capacity;
    int32_t _count = 0;
    float* _storage = nullptr;
};
