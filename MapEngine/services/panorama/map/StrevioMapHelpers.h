// What the parts of the panorama on the map share inside this folder: texts, the camera level, the network
// notice, and the synchronous question for the photographs around a point.
#pragma once

#include <cstdint>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BaseObject.h"

class ApiRequestExecutor;
class BasicString;
class CoordPoint;
class StrevioInfo;

namespace strevio {

// Walker image set entries beside the normal and shadow images.
constexpr int32_t kWalkerSelectedLeft = 5, kWalkerSelectedRight = 6;
constexpr int32_t kWalkerShadowLeft = 7, kWalkerShadowRight = 8;

template <class T> T* autoreleased(T* object) {
    autorelease(object);
    return object;
}

// The localized text of the key, or the key itself.
BasicString* localized(const wchar_t* key);
// The level of the camera's target.
int32_t cameraLevel();
// A failed question must not read as "no panorama here": the network notice for five seconds.
void showNetworkFailure();
// The photographs around a point, asked at once. The executor (one reference for the caller) keeps the
// answer until released; answered says whether a readable answer came.
ApiRequestExecutor* askAround(const CoordPoint& point, float radius, bool* answered);
// The first photograph of the executor's answer, or null.
StrevioInfo* firstSpot(ApiRequestExecutor* executor);

} // namespace strevio
