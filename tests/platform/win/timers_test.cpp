// Timers: armed from any thread, fired on the window's thread, replaced on re-arm, gone with the window,
// and waking a blocked GetMessage when the virtual clock passes them.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel.h"
#include "ui_harness.h"

using testui::MessageSpy;

namespace {

class Timers : public testui::UiTest {};

TEST_F(Timers, ArmedFromAWorkerFiresOnTheUiThreadAndRearmReplaces) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    std::thread([w] { EXPECT_EQ(SetTimer(w, 1012, 100, nullptr), 1012u); }).join();

    testui::advance(99);
    EXPECT_EQ(spy.count(w, WM_TIMER), 0);
    testui::advance(1);
    ASSERT_EQ(spy.count(w, WM_TIMER), 1);
    for (const auto& e : spy.entries()) {
        if (e.message == WM_TIMER) {
            EXPECT_EQ(e.wParam, 1012u);
            EXPECT_EQ(e.threadId, GetCurrentThreadId());
        }
    }

    // Re-arming the same id replaces the timer: its new interval counts from now.
    std::thread([w] { SetTimer(w, 1012, 300, nullptr); }).join();
    testui::advance(299);
    EXPECT_EQ(spy.count(w, WM_TIMER), 1);
    testui::advance(1);
    EXPECT_EQ(spy.count(w, WM_TIMER), 2);
    testui::advance(900);
    EXPECT_EQ(spy.count(w, WM_TIMER), 5);

    EXPECT_TRUE(KillTimer(w, 1012));
    EXPECT_FALSE(KillTimer(w, 1012));
    SetTimer(w, 7, 10, nullptr);
    DestroyWindow(w);
    EXPECT_EQ(platform::nextTimerDueMs(), 0u);
    testui::advance(100);
    EXPECT_EQ(SetTimer(w, 7, 10, nullptr), 0u);
}

TEST_F(Timers, BlockedGetMessageWakesWhenTheVirtualClockPassesATimer) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 4, 1000, nullptr);
    std::atomic<bool> got{false};
    std::thread clock([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(got);
        platform::advanceVirtualClock(1000);
    });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    got = true;
    clock.join();
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    EXPECT_EQ(msg.hwnd, w);
}

TEST_F(Timers, TheHarnessReachesItsTargetPastATimerNobodyTakes) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    PostQuitMessage(0); // the harness's pump stops at a pending quit, so the timer stays due
    uint64_t start = platform::monotonicMs();
    testui::advance(500);
    EXPECT_EQ(platform::monotonicMs(), start + 500);
    MSG msg;
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
}

TEST_F(Timers, ThreadTimersGetTheirOwnIdsAndCallTheirProcedure) {
    static int calls = 0;
    calls = 0;
    UINT_PTR a = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    UINT_PTR b = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    testui::advance(20);
    EXPECT_EQ(calls, 2);
    KillTimer(nullptr, a);
    KillTimer(nullptr, b);
    testui::advance(100);
    EXPECT_EQ(calls, 2);
}

} // namespace
