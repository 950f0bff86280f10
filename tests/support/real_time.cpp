/*
 * Reads the time factor from the environment once, on first use, and stretches each wait by it
 * before polling against the steady clock.
 */
#include "real_time.h"

#include <cstdlib>
#include <thread>

namespace testsupport {

double timeScale() {
    static const double scale = [] {
        const char* text = std::getenv("KIVO_TEST_TIME_SCALE");
        char* end = nullptr;
        const double value = text ? std::strtod(text, &end) : 1.0;
        // With the variable unset both pointers are null, and with text that is no number strtod
        // leaves end at its start, so both give 1. "2.5" gives 2.5; "0.5" gives 1.
        return end != text && value > 1.0 ? value : 1.0;
    }();
    return scale;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(
        static_cast<long long>(static_cast<double>(limit.count()) * timeScale()));
}

bool waitUntil(const std::function<bool()>& done, const std::function<void()>& between,
               std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + scaled(limit);
    for (;;) {
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        if (between) {
            between();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace testsupport
