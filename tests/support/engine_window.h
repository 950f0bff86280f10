// The map engine on a headless window, as the map program attaches it, for the end-to-end tests that link
// kivo_mapview_session and kivo_test_ui: the window, the engine started on it, and frame ticks of the
// virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/engine/MapViewHost.h"
#include "platform/kernel.h"

#include "MapViewSession.h"
#include "frame_pace.h"
#include "real_time.h"
#include "ui_harness.h"

namespace testengine {

inline LRESULT mapWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    static mapview::MapStylus stylus; // one map window at a time in a test
    if (stylus.handle(hwnd, msg, lp)) {
        return 0;
    }
    if (msg == WM_ERASEBKGND) {
        return 1;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A full-size map window with the engine attached and started on it (the engine's services installed
// first, see MapViewSession.h). Null when no EGL context could be made.
inline HWND openMapWindow(MapViewHost* host, const wchar_t* className, int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = mapWindowProc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, className, L"map", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                  nullptr, nullptr, nullptr);
    testui::pump();
    if (!mapview::attachEngine(*host, window, static_cast<float>(width), static_cast<float>(height))) {
        return nullptr;
    }
    mapview::startEngine(*host, static_cast<float>(width), static_cast<float>(height));
    return window;
}

// Frame ticks of 22 ms of virtual time, each with a moment of real time for the HTTP workers (paced while
// tiles are on their way, frame_pace.h).
inline void tick(MapViewHost* host, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
        const auto began = std::chrono::steady_clock::now();
        platform::advanceVirtualClock(22);
        host->loopStep();
        testui::pump();
        testsupport::endFrame(began, 22);
    }
}

// Ticks until done() holds; false when it did not within the generous limit (real_time.h).
inline bool tickUntil(MapViewHost* host, const std::function<bool()>& done) {
    return testsupport::waitUntil(done, [host] { tick(host); });
}

} // namespace testengine
