#include "foundation/core/MathUtils.h"

#include <cmath>

int32_t maxInt(int32_t a, int32_t b) {
    return a > b ? a : b;
}

float maxFloat(float a, float b) {
    return a > b ? a : b;
}

float minFloat(float a, float b) {
    return a < b ? a : b;
}

double minDouble(double a, double b) {
    return a < b ? a : b;
}

int32_t compareInt(int32_t a, int32_t b) {
    if (a < b) {
        return -1;
    }
    return a == b ? 0 : 1;
}

int32_t compareFloat(float a, float b) {
    if (a < b) {
        return -1;
    }
    return a == b ? 0 : 1;
}

float absFloat(float value) {
    return value >= 0 ? value : -value;
}

double absDouble(double value) {
    return value >= 0 ? value : -value;
}

double log2Double(double value) {
    return std::log(value) / std::log(2.0);
}

double roundHalfAway(double x) {
    if (x >= 0) {
        double f = std::floor(x);
        if (f - x <= -0.5) {
            f += 1;
        }
        return f;
    }
    double g = std::floor(-x);
    if (g + x <= -0.5) {
        g += 1;
    }
    return -g;
}

float roundHalfAwayFloat(float value) {
    return static_cast<float>(roundHalfAway(static_cast<double>(value)));
}
