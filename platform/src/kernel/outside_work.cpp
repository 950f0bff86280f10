// The count of work under way beside the UI thread, for a scripted run's wait until the program settles.
#include <atomic>

#include "platform/kernel.h"

namespace platform {

namespace {
std::atomic<int> gOutsideWork{0};
} // namespace

void beginOutsideWork() {
    gOutsideWork.fetch_add(1, std::memory_order_relaxed);
}

void endOutsideWork() {
    gOutsideWork.fetch_sub(1, std::memory_order_relaxed);
}

int outsideWorkUnderWay() {
    return gOutsideWork.load(std::memory_order_relaxed);
}

} // namespace platform
