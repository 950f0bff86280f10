// Waits on what runs in real time beside a test: another thread, a program of our own, the stand-in, a real
// stream. Everything else follows the virtual clock. A limit here bounds only a failure, so it is generous,
// and one setting scales every limit of the tests for a slow or loaded machine and the sanitizer builds:
// KIVO_TEST_TIME_SCALE (a factor, 1 when unset; the asan and tsan presets set their own), read here alone.
#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// The generous limit of a wait on something real, before scaling.
inline constexpr std::chrono::milliseconds kRealLimit{60000};

// KIVO_TEST_TIME_SCALE: at least 1.
double timeScale();
// limit, scaled.
std::chrono::milliseconds scaled(std::chrono::milliseconds limit);

// Looks at done() until it holds or the scaled limit passes; between looks it calls between (pumping the
// window system, ticking an engine) and sleeps a moment so that the real parts run. true when done held.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& between = {},
               std::chrono::milliseconds limit = kRealLimit);

} // namespace testsupport
