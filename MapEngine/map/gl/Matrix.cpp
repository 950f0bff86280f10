#include "map/gl/Matrix.h"

#include <cmath>
#include <cstring>

void MatrixData::loadIdentityData() {
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void MatrixData::copyFrom(const float* values) {
    std::memmove(m, values, sizeof(m));
}

void Matrix::multiply(float* result, const float* a, const float* b) {
    float tmp[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += a[4 * i + k] * b[4 * k + j];
            }
            tmp[4 * i + j] = sum;
        }
    }
    std::memcpy(result, tmp, sizeof(tmp));
}

void Matrix::scale(float sx, float sy, float sz) {
    for (int k = 0; k < 4; ++k) {
        m[k] *= sx;
        m[4 + k] *= sy;
        m[8 + k] *= sz;
    }
}

void Matrix::translate(float tx, float ty, float tz) {
    for (int k = 0; k < 4; ++k) {
        m[12 + k] += m[k] * tx + m[4 + k] * ty + m[8 + k] * tz;
    }
}

void Matrix::rotate(float degrees, float x, float y, float z) {
    float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0f)) {
        return;
    }
    x /= length;
    y /= length;
    z /= length;
    float theta = -degrees * 0.017453292f;
    float s = std::sin(theta);
    float c = std::cos(theta);
    float t = 1.0f - c;
    const float r[16] = {t * x * x + c,
                         t * x * y - z * s,
                         t * z * x + y * s,
                         0,
                         t * x * y + z * s,
                         t * y * y + c,
                         t * y * z - x * s,
                         0,
                         t * z * x - y * s,
                         t * y * z + x * s,
                         t * z * z + c,
                         0,
                         0,
                         0,
                         0,
                         1};
    multiply(m, r, m);
}

void Matrix::frustum(float l, float r, float b, float t, float n, float f) {
    float dx = r - l;
    float dy = t - b;
    float dz = f - n;
    if (n <= 0.0f || f <= 0.0f || dx <= 0.0f || dy <= 0.0f || dz <= 0.0f) {
        return;
    }
    float fr[16] = {};
    fr[0] = 2.0f * n / dx;
    fr[5] = 2.0f * n / dy;
    fr[8] = (r + l) / dx;
    fr[9] = (t + b) / dy;
    fr[10] = -(n + f) / dz;
    fr[11] = -1.0f;
    fr[14] = -2.0f * n * f / dz;
    multiply(m, fr, m);
}

void Matrix::perspective(float fovyDegrees, float aspect, float n, float f) {
    float h = std::tan(fovyDegrees * 0.008726646f) * n;
    float w = h * aspect;
    frustum(-w, w, -h, h, n, f);
}

void Matrix::ortho(float l, float r, float b, float t, float n, float f) {
    float dx = r - l;
    float dy = t - b;
    float dz = f - n;
    if (dx == 0.0f || dy == 0.0f || dz == 0.0f) {
        return;
    }
    float o[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    o[0] = 2.0f / dx;
    o[5] = 2.0f / dy;
    o[10] = -2.0f / dz;
    o[12] = -(r + l) / dx;
    o[13] = -(t + b) / dy;
    o[14] = -(n + f) / dz;
    multiply(m, o, m);
}
