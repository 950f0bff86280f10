// The panorama's geometry, built once: the sphere of radius 4096 seen from inside (the whole sphere, one
// ring of it for the loading look, and its 32 tile patches with their texture coordinates), the direction
// arrow laid on the ground, and the view frustum of a zoom.
#pragma once

#include <cstdint>

constexpr float kSphereRadius = 4096.0f;
constexpr int32_t kSphereBands = 40;
constexpr int32_t kSpherePairs = 41;
constexpr int32_t kSphereVertices = kSphereBands * kSpherePairs * 2; // 3280
constexpr int32_t kRingVertices = kSpherePairs * 2;                  // 82
constexpr int32_t kPatchVertices = 120;                              // 10 strips of 6 pairs
constexpr int32_t kRingBand = 15;

// One tile's part of the sphere and the texture of its full-resolution image.
struct PanoramaTilePatch {
    float vertices[kPatchVertices * 3];
    uint32_t texture = 0;
    bool hasTexture = false;
};

struct PanoramaSphereMesh {
    float sphere[kSphereVertices * 3];
    float ring[kRingVertices * 3];
    // Shared by every tile: (0.2k, 0.1b) for the upper vertex of pair k of strip b.
    float tileCoordinates[kPatchVertices * 2];
    // Where each tile lies on the thumbnail.
    float thumbnailCoordinates[32][kPatchVertices * 2];

    // Builds the mesh and gives every patch its part of the sphere.
    void build(PanoramaTilePatch* patches);
    // The sphere's point at longitude theta and colatitude phi (radians).
    static void vertexAt(double theta, double phi, float* out);
};

class PanoramaArrowModel {
public:
    static constexpr int32_t kArrowVertices = 8;
    static constexpr int32_t kAnchorVertices = 3;
    static const uint8_t kFillIndices[8];
    static const uint8_t kOutlineIndices[7];

    PanoramaArrowModel();
    // Rebuilds the working copies for the zoom.
    void setZoom(float zoom);
    // Raises the anchor's far point with the angle between the view and the link.
    void liftAnchor(float heading, float turn);
    // Lays the arrow on the line through the anchor's near and far points.
    void layArrow();

    const float* arrow() const { return _arrow; }
    const float* anchor() const { return _anchor; }
    float zoom() const { return _zoom; }

private:
    float _builtArrow[kArrowVertices * 3];
    float _builtAnchor[kAnchorVertices * 3];
    float _arrow[kArrowVertices * 3];
    float _anchor[kAnchorVertices * 3];
    float _distance = 0.4f;
    float _size = 0.4f;
    float _zoom = 1.0f;
    float _lift = 0.15f;
};

struct PanoramaFrustum {
    float left, right, bottom, top;
};

constexpr float kNearDistance = 2048.0f;
constexpr float kFarDistance = 11468.8f;
constexpr float kCameraDistance = 2867.2f;

PanoramaFrustum frustumForZoom(float zoom);
