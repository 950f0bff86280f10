// Matrix arithmetic against computed values (no GL).
#include <gtest/gtest.h>

#include <cmath>

#include "map/gl/Matrix.h"

namespace {

// Checks the 4 x 4 matrix type on the CPU against hand-computed arrays of 16 floats. The arrays
// are column-major, so a translation sits at indices 12 to 14. Each operation multiplies onto what
// the matrix already holds, which is why most checks start from a fresh identity. This helper
// compares element by element and names the failing index.
void expectMatrix(const Matrix& m, const float (&expected)[16], float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.data()[i], expected[i], tolerance) << "M[" << i << "]";
    }
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(MatrixTest, ScaleTranslateRotate) {
    Matrix s;
    s.scale(2, 3, 4);
    const float scaled[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    expectMatrix(s, scaled);

    Matrix t;
    t.translate(1, 2, 3);
    const float translated[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    expectMatrix(t, translated);

    // The angle is negated: +90 about z gives M[1] = 1 and M[4] = -1.
    Matrix r;
    r.rotate(90, 0, 0, 1);
    const float rotated[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectMatrix(r, rotated);

    // Composition: translate after scale moves by the scaled amounts.
    Matrix st;
    // The later call acts on the point first, so the scale applies to the offset: 2 * 5 = 10 and 2
    // * 1 = 2.
    st.scale(2, 2, 1);
    st.translate(5, 1, 0);
    EXPECT_FLOAT_EQ(st.data()[12], 10);
    EXPECT_FLOAT_EQ(st.data()[13], 2);
    // The same element, m[12], through both accessors: row 0, column 3 in the one, the two indices
    // swapped in the other.
    EXPECT_FLOAT_EQ(st.element(0, 3), 10);
    EXPECT_FLOAT_EQ(st.elementRowMajor(3, 0), 10);
}

TEST(MatrixTest, DegenerateInputsChangeNothing) {
    Matrix m;
    // All the calls share one matrix, so a single one that wrote infinities or NaN would spoil the
    // final comparison. They stand for a zero axis, a near plane at 0, and pairs of equal planes
    // that would divide by zero.
    m.rotate(45, 0, 0, 0);
    m.frustum(-1, 1, -1, 1, 0, 10);
    m.frustum(1, 1, -1, 1, 1, 10);
    m.ortho(3, 3, 0, 1, 0, 1);
    m.ortho(0, 1, 0, 1, 2, 2);
    expectMatrix(m, kIdentity);
}

TEST(MatrixTest, ProjectionsMatchComputedValues) {
    Matrix o;
    o.ortho(0, 480, 0, 800, 0, 10);
    const float ortho[16] = {2.0f / 480, 0, 0, 0, 0, 2.0f / 800, 0, 0, 0, 0, -0.2f, 0, -1, -1, -1, 1};
    expectMatrix(o, ortho);

    Matrix f;
    f.frustum(-2, 2, -1, 1, 1, 11);
    // From 2n / (r - l) = 2 / 4, 2n / (t - b) = 2 / 2, -(f + n) / (f - n) = -12 / 10 and -2fn / (f
    // - n) = -22 / 10.
    const float frustum[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.2f, -1, 0, 0, -2.2f, 0};
    expectMatrix(f, frustum);

    // perspective is frustum with h = tan(fovy / 2) * n.
    Matrix p;
    p.perspective(90, 2.0f, 1, 11);
    // The factor is pi / 360, which halves the angle and turns it into radians: 90 gives tan(45
    // degrees) = 1.
    float h = std::tan(90 * 0.008726646f);
    Matrix q;
    q.frustum(-h * 2, h * 2, -h, h, 1, 11);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(p.data()[i], q.data()[i]);
    }

    // Projections compose with what is there: a point through ortho then translate.
    Matrix view;
    // The ortho alone puts x = 0 at -1; moving by 50 adds 50 * 2 / 100 = 1, which gives 0.
    view.ortho(0, 100, 0, 100, 0, 10);
    view.translate(50, 50, 0);
    // (0, 0) now maps to the centre of clip space.
    EXPECT_NEAR(view.data()[12], 0, 1e-6);
    EXPECT_NEAR(view.data()[13], 0, 1e-6);
}

TEST(MatrixTest, MultiplyMayWriteIntoAnOperand) {
    Matrix a;
    a.scale(2, 3, 4);
    a.translate(1, 1, 1);
    Matrix b;
    b.rotate(30, 1, 2, 3);
    float expected[16];
    // The reference product goes to a separate array first, because the next call overwrites its
    // own left operand. An implementation that stored elements while still reading them would
    // differ here.
    Matrix::multiply(expected, a.data(), b.data());
    Matrix::multiply(a.m, a.m, b.m);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(a.data()[i], expected[i]);
    }
    Matrix copy(a);
    Matrix assigned;
    assigned = a;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(copy.data()[i], a.data()[i]);
        EXPECT_EQ(assigned.data()[i], a.data()[i]);
    }
}

} // namespace
