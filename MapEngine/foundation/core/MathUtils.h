// Small numeric helpers shared by the engine.
#pragma once

#include <cstdint>

int32_t maxInt(int32_t a, int32_t b);
float maxFloat(float a, float b);
float minFloat(float a, float b);
double minDouble(double a, double b);
int32_t compareInt(int32_t a, int32_t b);
int32_t compareFloat(float a, float b); // 1 when either is not a number
float absFloat(float value);
double absDouble(double value);
double log2Double(double value);
// Nearest whole number; halves go away from zero.
double roundHalfAway(double value);
float roundHalfAwayFloat(float value);
