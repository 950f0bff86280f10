// The modal start-up waits on window timers of the virtual clock: while it runs, the clock moves on from
// another thread.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel.h"

namespace testapp {

class ClockPusher {
public:
    ClockPusher()
        : m_thread([this] {
              while (!m_stop) {
                  platform::advanceVirtualClock(5);
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          }) {}
    ~ClockPusher() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace testapp
