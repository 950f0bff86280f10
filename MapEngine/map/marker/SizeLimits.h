// Lower and upper bounds of a label box's size; an undefined bound does not apply.
#pragma once

#include "foundation/geo/Geometry.h"

struct SizeLimits {
    SizeLimits() = default;
    virtual ~SizeLimits() = default;

    static bool isUndefined(const FloatPair& size) {
        return size.first == kUndefinedCoordValue && size.second == kUndefinedCoordValue;
    }
    // Raised to the minimum, then lowered to the maximum: a minimum above the maximum yields the maximum.
    FloatPair clamp(const FloatPair& size) const;

    FloatPair minimumSize{kUndefinedCoordValue, kUndefinedCoordValue};
    FloatPair maximumSize{kUndefinedCoordValue, kUndefinedCoordValue};
};
