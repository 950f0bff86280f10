// Messages: the order of creation and destruction, nested loops, sending across threads, and what is made
// only when nothing is posted.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/kernel.h"
#include "ui_harness.h"

using testui::MessageSpy;

namespace {

// Drives the windowing layer through its Win32 calls and compares what the window procedures
// received with the expected order. Windows are made through a MessageSpy, whose entries hold the
// window, the message and the thread that handled it, or through a class registered on the spot
// where the test needs its own procedure. Posted messages move only when a test pumps, with
// testui::pump or with its own GetMessage or PeekMessage loop. In the cross-thread tests each side
// depends on the other to keep handling messages, so atomic flags end the loops and the worker is
// joined before its results are read.
class Messages : public testui::UiTest {};

// Keeps only the four creation and destruction messages, in the order they were recorded across
// all windows. Sizes, moves and activations are dropped, so one list can be compared as a whole.
std::vector<std::pair<HWND, UINT>> lifecycle(const MessageSpy& spy) {
    std::vector<std::pair<HWND, UINT>> out;
    for (const auto& e : spy.entries()) {
        if (e.message == WM_NCCREATE || e.message == WM_CREATE || e.message == WM_DESTROY ||
            e.message == WM_NCDESTROY) {
            out.emplace_back(e.hwnd, e.message);
        }
    }
    return out;
}

TEST_F(Messages, CreateAndDestroyInTheHandsetOrder) {
    MessageSpy spy;
    HWND top = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    std::vector<UINT> created = spy.messages(top);
    // Only the first four messages have a fixed place here; WM_SHOWWINDOW is checked below without
    // regard to its position.
    std::vector<UINT> first(created.begin(), created.begin() + 4);
    EXPECT_EQ(first, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_TRUE(spy.saw(top, WM_SHOWWINDOW));

    HWND child = spy.create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    HWND grandchild = spy.create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child);
    HWND owned = spy.create(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, child); // owned by top, not by child
    // A popup that names a child window as its parent is owned by that child's top-level window.
    // This is why destroying top takes the popup with it.
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    // Drops the creation messages, so that the record compared below holds the destruction alone.
    spy.clear();

    ASSERT_TRUE(DestroyWindow(top));
    // Owned windows die first and completely; then WM_DESTROY parent first, WM_NCDESTROY children first.
    std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {top, WM_DESTROY},     {child, WM_DESTROY},
        {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(lifecycle(spy), expected);
    for (HWND h : {top, child, grandchild, owned}) {
        EXPECT_FALSE(IsWindow(h));
    }
}

TEST_F(Messages, FailedCreationLeavesNoWindow) {
    MessageSpy spy;
    HWND seen = nullptr;
    // A handler that refuses WM_CREATE: the window is destroyed and CreateWindowEx gives null.
    static HWND* out = &seen;
    WNDCLASSW wc{};
    wc.lpszClassName = L"RefusesCreate";
    // A window procedure must be a lambda without captures, so the handle leaves it through the
    // static pointer.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) {
            *out = h;
            return -1;
        }
        return DefWindowProcW(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClassW(&wc));
    // The class was registered as RefusesCreate and is asked for in lower case: class names match
    // without regard to case.
    EXPECT_EQ(
        CreateWindowExW(0, L"refusescreate", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // Proves that the handler ran, so the null above came from the refusal and not from a class
    // that was not found.
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(
        CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Messages, NestedLoopInsideAHandlerSeesPostedMessages) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    std::vector<UINT> nested;
    spy.setHandler(w, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Without this test the nested loop would never settle: dispatching WM_USER + 1 comes back
        // to this same handler, which would post again and nest deeper.
        if (m != WM_USER) {
            return std::nullopt;
        }
        // Both are in the queue before the nested loop starts, so its first two calls to
        // GetMessage have something to return.
        PostMessageW(h, WM_USER + 1, 0, 0);
        PostMessageW(h, WM_USER + 2, 0, 0);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            nested.push_back(msg.message);
            DispatchMessageW(&msg);
            // Leaves after the second message was dispatched. Another GetMessage would wait for a
            // message that nobody posts.
            if (msg.message == WM_USER + 2) {
                break;
            }
        }
        return 0;
    });
    PostMessageW(w, WM_USER, 0, 0);
    testui::pump();
    EXPECT_EQ(nested, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    // WM_USER comes first in the record although its handler ends last, since the other two are
    // dispatched from inside it.
    EXPECT_EQ(spy.messages(w, {WM_USER, WM_USER + 1, WM_USER + 2}),
              (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2}));

    // GetMessage answers WM_QUIT with 0, which is what ends an ordinary loop, and the exit code
    // travels in wParam.
    PostQuitMessage(5);
    MSG msg;
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(Messages, CrossThreadSendWaitsForTheOwnerToPump) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    spy.setHandler(w, [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) {
            // The answer depends on the argument: 7 gives 49, which shows that wParam reached the
            // owner and the result came back to the sender.
            return (LRESULT)(wp * wp);
        }
        return std::nullopt;
    });
    std::atomic<bool> returned{false};
    LRESULT result = 0;
    std::thread worker([&] {
        result = SendMessageW(w, WM_USER, 7, 0);
        returned = true;
    });
    // Gives the worker time to enter SendMessage. This thread fetches nothing meanwhile, so the
    // handler cannot have run.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned) << "the sender must wait until the owner pumps";
    MSG msg;
    while (!returned) {
        // A sent message is handled inside PeekMessage and is not returned by it, so the flag can
        // change even when the peek finds nothing.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    worker.join();
    EXPECT_EQ(result, 49);
    bool found = false;
    for (const auto& e : spy.entries()) {
        if (e.message == WM_USER) {
            found = true;
            EXPECT_TRUE(e.crossThread);
            // The handler ran on this thread, which owns the window, and not on the worker that
            // sent the message.
            EXPECT_EQ(e.threadId, GetCurrentThreadId());
        }
    }
    // Without this the loop above would also pass on a record that holds no WM_USER at all.
    EXPECT_TRUE(found);
}

TEST_F(Messages, AThreadWaitingInSendStillHandlesWhatIsSentToIt) {
    MessageSpy spy;
    HWND mine = spy.create(WS_POPUP, 0, 0, 10, 10);
    spy.setHandler(mine, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_USER + 5 ? std::optional<LRESULT>(11) : std::nullopt;
    });
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // The worker's window answers by asking the main thread's window, while the main thread waits.
        WNDCLASSW wc{};
        wc.lpszClassName = L"AsksBack";
        static HWND* target;
        // Set before the window is created, because the procedure reads it and cannot capture
        // anything.
        target = &mine;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER) {
                // The main thread is itself blocked in SendMessage at this moment. It answers 11
                // from within that wait, and the worker returns 11 + 1 = 12.
                return SendMessageW(*target, WM_USER + 5, 0, 0) + 1;
            }
            return DefWindowProcW(h, m, w, l);
        };
        RegisterClassW(&wc);
        theirs =
            CreateWindowExW(0, L"AsksBack", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (!stop) {
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        DestroyWindow(theirs);
    });
    // The handle doubles as the signal that the worker's window exists and can be sent to.
    while (!theirs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(SendMessageW(theirs, WM_USER, 0, 0), 12);
    // Set only after the send has returned; a worker that stopped pumping earlier would leave the
    // main thread waiting.
    stop = true;
    worker.join();
}

// Runs work on a worker thread while this thread pumps, until the work is done.
void onWorkerWhilePumping(const std::function<void()>& work) {
    // Set after work has returned, so this thread goes on serving the calls that work is waiting
    // for. Joining at once would leave both threads waiting for each other.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    MSG msg;
    while (!done) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }
    worker.join();
}

TEST_F(Messages, ShowingAnotherThreadsWindowRunsItsHandlersOnTheOwnersThread) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    for (int command : {SW_SHOW, SW_HIDE}) {
        onWorkerWhilePumping([&] { ShowWindow(w, command); });
    }
    // One message for the show and one for the hide, since each call changes the visibility.
    EXPECT_EQ(spy.count(w, WM_SHOWWINDOW), 2);
    for (const auto& e : spy.entries()) {
        EXPECT_EQ(e.threadId, GetCurrentThreadId()) << "message " << e.message;
    }
}

TEST_F(Messages, DestroyingAnotherThreadsWindowRunsOnTheOwnersThread) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    BOOL result = FALSE;
    onWorkerWhilePumping([&] { result = DestroyWindow(w); });
    EXPECT_TRUE(result);
    EXPECT_FALSE(IsWindow(w));
    for (const auto& e : spy.entries()) {
        if (e.message == WM_DESTROY || e.message == WM_NCDESTROY) {
            EXPECT_EQ(e.threadId, GetCurrentThreadId());
        }
    }
}

TEST_F(Messages, MsgWaitReturnsForAHandleOrForInput) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    // An auto-reset event, not signalled at first: the wait that returns for it also resets it, so
    // the second wait below can only end through input.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Joined before the wait, so the event is already set when the wait begins.
    std::thread([event] { SetEvent(event); }).join();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), (DWORD)WAIT_OBJECT_0);
    PostMessageW(w, WM_USER, 0, 0);
    // With one handle, index 0 stands for the event and index 1, the number of handles, for input
    // in the queue.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), (DWORD)WAIT_OBJECT_0 + 1);
    testui::pump();
    // The event was used up and the queue has been emptied, so a wait of zero length finds
    // neither.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(Messages, PaintAndTimerComeOnlyWhenNothingIsPosted) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, testui::paints(0xFF0000));
    testui::pump();
    SetTimer(w, 3, 50, nullptr);
    testui::advance(0);
    // 60 ms is past the timer's 50, so the timer is due together with the paint and the two posted
    // messages before the loop fetches the first.
    platform::advanceVirtualClock(60);
    InvalidateRect(w, nullptr, FALSE);
    PostMessageW(w, WM_USER, 0, 0);
    PostMessageW(w, WM_USER + 1, 0, 0);
    std::vector<UINT> order;
    MSG msg;
    for (int i = 0; i < 4 && GetMessageW(&msg, nullptr, 0, 0); ++i) {
        order.push_back(msg.message);
        // The paint has to be dispatched, because WM_PAINT is produced again as long as the window
        // has an invalid area.
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER}));
    // The timer was taken: it does not come again before its next interval.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

// A polling loop (the map program's main loop while it animates) peeks an empty queue again and again. An
// empty peek gives the processor up for about a millisecond instead of spinning, and what becomes due
// meanwhile ends its wait and is its answer: a timer, and a message posted by another thread.
TEST_F(Messages, AnEmptyPeekGivesTheProcessorUpUntilSomethingComes) {
    platform::useRealClock(); // the wait is in real time; under the virtual clock a test moves time itself
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP, 0, 0, 10, 10);
    testui::pump();
    // Polls until a message comes; the number of empty peeks is at most about one a millisecond.
    auto poll = [](MSG* msg, int* emptyPeeks) {
        auto start = std::chrono::steady_clock::now();
        *emptyPeeks = 0;
        while (!PeekMessageW(msg, nullptr, 0, 0, PM_REMOVE)) {
            ++*emptyPeeks;
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    MSG msg{};
    int emptyPeeks = 0;
    SetTimer(w, 9, 30, nullptr);
    double ms = poll(&msg, &emptyPeeks);
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    EXPECT_EQ(msg.wParam, 9u);
    // A wait of 30 ms allows 2 * 30 + 10 = 70 empty peeks. The bound grows with the measured time,
    // so a slow machine does not fail it.
    EXPECT_LE(emptyPeeks, 2 * ms + 10)
        << "the loop spun: " << emptyPeeks << " empty peeks in " << ms << " ms";
    // Otherwise the repeating timer could end the second poll before the posted message does.
    KillTimer(w, 9);

    std::thread poster([w] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        PostMessageW(w, WM_USER + 7, 0, 0);
    });
    ms = poll(&msg, &emptyPeeks);
    poster.join();
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 7));
    EXPECT_LE(emptyPeeks, 2 * ms + 10)
        << "the loop spun: " << emptyPeeks << " empty peeks in " << ms << " ms";
}

} // namespace
