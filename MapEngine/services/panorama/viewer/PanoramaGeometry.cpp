/*
 * Computes the vertices and texture coordinates of the panorama sphere, the ground arrow and the
 * view frustum. The sphere is cut into 4.5-degree bands of 9-degree vertex pairs, and the tile
 * patches take their vertices from the same grid, so they lie exactly on it. The arrow is worked
 * out from built copies that stay unchanged: setZoom first, then liftAnchor, then layArrow, since
 * each step uses what the one before left.
 */
#include "services/panorama/viewer/PanoramaGeometry.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBand = kPi / 40; // 4.5 degrees of colatitude
constexpr double kPair = kPi / 20; // 9 degrees of longitude
constexpr double kToRadians = 0.017453292519943295;

// Strip b of band, pair k: the upper vertex, then the lower one.
void writePair(float* out, int32_t band, int32_t pair) {
    PanoramaSphereMesh::vertexAt(pair * kPair, band * kBand, out);
    PanoramaSphereMesh::vertexAt(pair * kPair, (band + 1) * kBand, out + 3);
}

const float kArrowPoints[PanoramaArrowModel::kArrowVertices * 3] = {
    0,      -0.105f, -0.5f, -0.12f, -0.138f, -0.2f, 0.12f, -0.138f, -0.2f, 0.04f, -0.138f, -0.2f,
    -0.04f, -0.138f, -0.2f, -0.04f, -0.155f, 0,     0.04f, -0.155f, 0,     0,     -0.138f, -0.2f};
const float kAnchorPoints[PanoramaArrowModel::kAnchorVertices * 3] = {0, -0.16f, -1.2f,   -0.02f, -0.175f,
                                                                      0, 0.02f,  -0.175f, 0};
} // namespace

const uint8_t PanoramaArrowModel::kFillIndices[8] = {0, 1, 2, 3, 4, 5, 3, 6};
// Runs round the edge from the tip: left corner 1, shaft 4 and 5, back along 6 and 3, right corner
// 2.
const uint8_t PanoramaArrowModel::kOutlineIndices[7] = {0, 1, 4, 5, 6, 3, 2};

// Colatitude 0 is the top, (0, 4096, 0). On the equator longitude 0 looks along +z and 90 degrees
// along -x.
void PanoramaSphereMesh::vertexAt(double theta, double phi, float* out) {
    out[0] = static_cast<float>(-std::sin(theta) * std::sin(phi) * kSphereRadius);
    out[1] = static_cast<float>(std::cos(phi) * kSphereRadius);
    out[2] = static_cast<float>(std::cos(theta) * std::sin(phi) * kSphereRadius);
}

void PanoramaSphereMesh::build(PanoramaTilePatch* patches) {
    float* v = sphere;
    for (int32_t band = 0; band < kSphereBands; ++band) {
        // Pair 40 is at 360 degrees and repeats pair 0, which closes the seam.
        for (int32_t pair = 0; pair < kSpherePairs; ++pair) {
            writePair(v, band, pair);
            if (band == kRingBand) {
                writePair(ring + pair * 6, band, pair);
            }
            v += 6;
        }
    }
    for (int32_t b = 0; b < 10; ++b) {
        // Six pairs bound five 9-degree columns; the sixth lies on the next tile's first, so
        // neighbours meet without a gap.
        for (int32_t k = 0; k < 6; ++k) {
            float* uv = tileCoordinates + (b * 12 + k * 2) * 2;
            uv[0] = 0.2f * k;
            uv[1] = 0.1f * b;
            uv[2] = 0.2f * k;
            uv[3] = 0.1f * b + 0.1f;
        }
    }
    for (int32_t t = 0; t < 32; ++t) {
        // Eight columns by four rows. Tile 13 is column 5, row 1: bands 10 to 19, pairs 25 to 30,
        // and on the thumbnail u from 0.375 down to 0.25, v from 0.75 down to 0.5.
        const int32_t c = t % 8, r = t / 8;
        for (int32_t b = 0; b < 10; ++b) {
            for (int32_t k = 0; k < 6; ++k) {
                const int32_t at = b * 12 + k * 2;
                float* uv = thumbnailCoordinates[t] + at * 2;
                const float u = 1.0f - 0.125f * c - 0.025f * k;
                const float top = 1.0f - 0.25f * r - 0.025f * b;
                uv[0] = u;
                uv[1] = top;
                uv[2] = u;
                uv[3] = top - 0.025f;
                // Null patches skip only the vertices; otherwise the array must hold 32.
                if (patches) {
                    writePair(patches[t].vertices + at * 3, 10 * r + b, 5 * c + k);
                }
            }
        }
    }
}

PanoramaArrowModel::PanoramaArrowModel() {
    for (int32_t i = 0; i < kArrowVertices * 3; ++i) {
        _builtArrow[i] = kArrowPoints[i] * kSphereRadius;
    }
    for (int32_t i = 0; i < kAnchorVertices * 3; ++i) {
        _builtAnchor[i] = kAnchorPoints[i] * kSphereRadius;
    }
    setZoom(1.0f);
}

// The zoom must not be 0. This also resets the heights, so liftAnchor and layArrow have to follow.
// At zoom 1 the tip's z is -2048 * 0.4 - 1638.4 = -2457.6.
void PanoramaArrowModel::setZoom(float zoom) {
    _zoom = zoom;
    for (int32_t i = 0; i < kArrowVertices; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            _arrow[i * 3 + j] = _builtArrow[i * 3 + j] * (_size / _zoom);
        }
        _arrow[i * 3 + 2] -= _distance * kSphereRadius;
    }
    for (int32_t i = 0; i < kAnchorVertices; ++i) {
        _anchor[i * 3] = _builtAnchor[i * 3] / _zoom;
        _anchor[i * 3 + 1] = _builtAnchor[i * 3 + 1];
        _anchor[i * 3 + 2] = _builtAnchor[i * 3 + 2];
    }
}

void PanoramaArrowModel::liftAnchor(float heading, float turn) {
    // Starts from the built height, so repeated calls do not add up. A link straight ahead gives
    // 614.4 - 655.36 = -40.96, one behind -1269.76.
    _anchor[1] =
        static_cast<float>(std::cos((heading - turn) * kToRadians) * kSphereRadius * _lift) + _builtAnchor[1];
}

void PanoramaArrowModel::layArrow() {
    // Slope of height over z. The near point has z 0, so its height serves as the line's value
    // there.
    const float s = (_anchor[1] - _anchor[4]) / (_anchor[2] - _anchor[5]);
    for (int32_t i = 0; i < kArrowVertices; ++i) {
        _arrow[i * 3 + 1] = _arrow[i * 3 + 2] * s + _anchor[4];
    }
}

PanoramaFrustum frustumForZoom(float zoom) {
    // Half the height at the near plane, 2048, that just shows a sphere point 38 degrees off the
    // axis, with the camera 2867.2 behind the centre. Zoom 1 gives about 847, zoom 2 half of that.
    const double h = (2048.0 * 4096.0 * std::sin(0.6632251157578453)) /
                     (4096.0 * std::cos(0.663224983215332) + 2867.2) / zoom;
    const float hf = static_cast<float>(h);
    return PanoramaFrustum{-0.6f * hf, 0.6f * hf, -hf, hf};
}
