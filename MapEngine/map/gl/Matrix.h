// 4 x 4 matrices in GL's column-major layout: element (row a, column b) is M[a + 4b], and the 16 floats go
// to glUniformMatrix4fv as they are. No GL here, so the arithmetic is testable without a context.
#pragma once

#include "foundation/core/BaseObject.h"

class MatrixData : public BaseObject {
public:
    MatrixData() { loadIdentityData(); }
    MatrixData(const MatrixData& other) : BaseObject() { copyFrom(other.m); }
    MatrixData& operator=(const MatrixData& other) {
        copyFrom(other.m);
        return *this;
    }
    ~MatrixData() override = default;

    // Column-major element M[a + 4b].
    virtual float element(int a, int b) const { return m[a + 4 * b]; }
    // Row-major element M[4a + b].
    virtual float elementRowMajor(int a, int b) const { return m[4 * a + b]; }

    const float* data() const { return m; }

    float m[16];

protected:
    void loadIdentityData();
    void copyFrom(const float* values);
};

class Matrix : public MatrixData {
public:
    Matrix() = default;
    Matrix(const Matrix& other) = default;
    Matrix& operator=(const Matrix& other) = default;
    ~Matrix() override = default;

    virtual void setAll(const float* values) { copyFrom(values); }
    virtual void set(int a, int b, float v) { m[a + 4 * b] = v; }
    virtual void setRowMajor(int a, int b, float v) { m[4 * a + b] = v; }
    virtual void loadIdentity() { loadIdentityData(); }
    // Each of these composes with what is there: M := X * M. Degenerate ranges leave M unchanged.
    virtual void ortho(float l, float r, float b, float t, float n, float f);
    virtual void frustum(float l, float r, float b, float t, float n, float f);
    virtual void perspective(float fovyDegrees, float aspect, float n, float f);
    virtual void scale(float sx, float sy, float sz);
    // The angle is negated: rotate(90, 0, 0, 1) on the identity gives M[1] = 1 and M[4] = -1.
    virtual void rotate(float degrees, float x, float y, float z);
    virtual void translate(float tx, float ty, float tz);

    // result[4i + j] = sum_k a[4i + k] * b[4k + j]; result may be a or b.
    static void multiply(float* result, const float* a, const float* b);
};
