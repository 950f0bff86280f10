/*
 * Fits a size between the bounds, width and height each on its own: with a minimum of 40 x 20, a
 * size of 30 x 25 becomes 40 x 25.
 */
#include "map/marker/SizeLimits.h"

FloatPair SizeLimits::clamp(const FloatPair& size) const {
    FloatPair out = size;
    if (!isUndefined(minimumSize)) {
        if (out.first < minimumSize.first) {
            out.first = minimumSize.first;
        }
        if (out.second < minimumSize.second) {
            out.second = minimumSize.second;
        }
    }
    if (!isUndefined(maximumSize)) {
        if (out.first > maximumSize.first) {
            out.first = maximumSize.first;
        }
        if (out.second > maximumSize.second) {
            out.second = maximumSize.second;
        }
    }
    return out;
}
