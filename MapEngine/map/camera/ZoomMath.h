// Zoom arithmetic. Scale = 1 / 2^level: 1.0 is level 0 (the most detailed), 1/2048 is level 11.
// Everything is computed in double; float inputs give float results.
#pragma once

#include <cstdint>

constexpr int32_t kMinZoomLevel = 0;
constexpr int32_t kMaxZoomLevel = 11;
// Map units covered by one pixel at scale 1.0.
constexpr double kMapUnitsPerPixel = 1.25;

float scaleForLevel(double level);
float unitsPerPixelForLevel(double level);
float fractionalLevelForScale(float scale);
// round-half-up(log2(1 / scale) + 0.2), clamped to 0..11: a fractional level of 2.3 already counts as 3.
// A scale that is not a positive number counts as the most distant level.
int32_t levelForScale(float scale);
// 2^e with e = log2(scale) + steps, rounded down for steps >= 0 and up otherwise; with steps 1.0 the
// scale one zoom level in. A scale that is not a positive number is answered unchanged.
float snapToLevel(float scale, double steps);
// True for a finite scale above 0, the only kind the camera keeps.
bool isUsableScale(float scale);
