// Queues, sending and posting, message retrieval, timers and the default window procedure.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

namespace platform::win {

namespace {

// The calling thread's queue. When the thread ends, whoever waits on it is released.
struct QueueHolder {
    // Empty until currentQueue first runs on this thread. Windows, timers and the queue map share
    // ownership, so the object can outlive the thread, and senders must check alive.
    std::shared_ptr<Queue> q;
    ~QueueHolder() {
        if (!q) {
            return;
        }
        State& s = state();
        Lock lock(s.mu);
        // Cleared under the lock before anything else, so that later sends and posts to this queue
        // are refused instead of waiting for a thread that is gone.
        q->alive = false;
        // Unanswered items are marked done without being run. Their senders leave waitForReply
        // with whatever result the item already held.
        for (auto& item : q->sent) {
            item->done = true;
            if (item->sender) {
                item->sender->notify();
            }
        }
        q->sent.clear();
        q->posted.clear();
        // The thread's windows end with it.
        std::vector<HWND> roots;
        // Handles are collected first because discarding a tree may change the window map during
        // the walk. Each handle is looked up again afterwards, since an earlier discard may have
        // taken that window too.
        for (auto& [h, w] : s.windows) {
            // A window whose parent belongs to this same queue is left out, because it goes with
            // its parent's tree.
            if (w->queue == q && !(w->parent && w->parent->queue == q)) {
                roots.push_back(h);
            }
        }
        for (HWND h : roots) {
            if (Window* w = find(s, h)) {
                discardTree(s, w);
            }
        }
        s.timers.erase(
            std::remove_if(s.timers.begin(), s.timers.end(), [this](const Timer& t) { return t.queue == q; }),
            s.timers.end());
        // The entry is removed only if it still refers to this queue: a newer thread may have been
        // given the same id.
        auto it = s.queues.find(q->threadId);
        if (it != s.queues.end() && it->second == q) {
            s.queues.erase(it);
        }
    }
};
thread_local QueueHolder t_queue;

std::atomic<bool> g_clockListening{false};

// The virtual clock moved: waiters look at their timers again. try_lock keeps the clock's own lock and
// ours from ever being taken in opposite orders; a waiter that misses the wake-up polls shortly anyway.
void onClock(void*) {
    State& s = state();
    if (s.mu.try_lock()) {
        for (auto& [id, q] : s.queues) {
            q->notify();
        }
        s.mu.unlock();
    }
}

// Zero for both bounds means no filter; otherwise both ends are included, so lo = hi picks out a
// single message.
bool matchRange(UINT m, UINT lo, UINT hi) {
    return (lo == 0 && hi == 0) || (m >= lo && m <= hi);
}

// A null filter accepts everything and -1 accepts only messages without a window. For a real
// filter both windows must still exist, so a queued message for a destroyed window no longer
// matches.
bool matchWindow(State& s, HWND filter, HWND h) {
    if (!filter) {
        return true;
    }
    if (filter == (HWND)-1) {
        return h == nullptr;
    }
    Window* f = find(s, filter);
    Window* w = find(s, h);
    return f && w && isDescendant(f, w);
}

// A visible window of this queue that needs painting, parents before their children.
Window* paintCandidate(State& s, Queue* q, HWND filter, Window* w) {
    // A hidden window ends the walk for its whole subtree, even if a child below it has its own
    // visible style.
    if (!(w->style & WS_VISIBLE)) {
        return nullptr;
    }
    if (w->queue.get() == q && !w->update.empty() && matchWindow(s, filter, w->handle)) {
        return w;
    }
    // Children are visited even when this window belongs to another queue, because a child can
    // belong to a different thread than its parent.
    for (Window* c : w->children) {
        if (Window* p = paintCandidate(s, q, filter, c)) {
            return p;
        }
    }
    return nullptr;
}

// The first window of the queue that needs painting, over all top-level windows. A walk that finds none
// is remembered until a window's update region grows or the layout changes: a polling loop then pays
// nothing for it.
Window* nextPaint(State& s, Queue* q, HWND filter) {
    if (q->paintFreeAt == s.paintSerial) {
        return nullptr;
    }
    for (Window* top : s.topLevel) {
        if (Window* p = paintCandidate(s, q, filter, top)) {
            return p;
        }
    }
    // Only a walk without a filter proves that nothing needs painting. Remembering a filtered miss
    // would hide the paints of windows outside the filter.
    if (!filter) {
        q->paintFreeAt = s.paintSerial;
    }
    return nullptr;
}

// Needs the lock held and at least one sent item. The item leaves the queue before it runs,
// because its handler may fetch or send and so come back here, and must not meet the same item
// again.
void processOneSent(Lock& lock, Queue* q) {
    std::shared_ptr<SentItem> item = q->sent.front();
    q->sent.pop_front();
    // A count and not a flag, since these calls can nest; InSendMessage reads it.
    ++q->inCrossSend;
    LRESULT r;
    if (item->task) {
        // The lock is released while the task runs, and callProc does the same for a message.
        // Window pointers a caller took earlier may be stale after either.
        lock.unlock();
        r = item->task();
        lock.lock();
    } else {
        r = callProc(lock, item->hwnd, item->message, item->wParam, item->lParam);
    }
    --q->inCrossSend;
    // The result is written before done, and the sender is woken last. A notification has no
    // sender, so its result goes unread.
    item->result = r;
    item->done = true;
    if (item->sender) {
        item->sender->notify();
    }
}

// The earliest due time among the queue's timers, in the past if one is overdue. Zero stands for
// no timer, so callers must test for it before comparing with the clock.
uint64_t nextDue(State& s, Queue* q) {
    uint64_t due = 0;
    for (const Timer& t : s.timers) {
        if (t.queue.get() == q && (due == 0 || t.due < due)) {
            due = t.due;
        }
    }
    return due;
}

// One message for the caller, handling sent messages on the way. Order: sent, posted (input included),
// quit, paint, timers: paint and timers come only when nothing is posted.
bool fetch(Lock& lock, Queue* q, MSG* msg, HWND filter, UINT lo, UINT hi, bool remove) {
    State& s = state();
    // Sent messages run whatever the filter says and are not handed to the caller. The test is
    // repeated because a handler may cause more to arrive.
    while (!q->sent.empty()) {
        processOneSent(lock, q);
    }
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (matchRange(it->message, lo, hi) && matchWindow(s, filter, it->hwnd)) {
            *msg = *it;
            if (remove) {
                q->posted.erase(it);
            }
            // Recorded even for a peek that leaves the message queued; GetMessageTime and
            // GetMessagePos answer from it.
            q->last = *msg;
            return true;
        }
    }
    // Quit ignores the message range, so a caller asking only for WM_TIMER still gets it. It waits
    // only behind posted messages that match the filter, and leaves the last message's time and
    // position alone.
    if (q->quit && (!filter || filter == (HWND)-1)) {
        *msg = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, GetTickCount(), s.cursor};
        if (remove) {
            q->quit = false;
        }
        return true;
    }
    if (matchRange(WM_PAINT, lo, hi) && filter != (HWND)-1) {
        // Paint messages are made up on demand and are not queued, so removing has no effect here:
        // the same window comes up again for as long as its update region isn't empty.
        if (Window* p = nextPaint(s, q, filter)) {
            *msg = MSG{p->handle, WM_PAINT, 0, 0, GetTickCount(), s.cursor};
            q->last = *msg;
            return true;
        }
    }
    if (matchRange(WM_TIMER, lo, hi)) {
        uint64_t now = platform::monotonicMs();
        Timer* best = nullptr;
        // The timer that has been due longest wins, so a short timer can't starve a slower one.
        // Equal times go to the earlier entry in the list.
        for (Timer& t : s.timers) {
            if (t.queue.get() == q && t.due <= now && matchWindow(s, filter, t.hwnd) &&
                (!best || t.due < best->due)) {
                best = &t;
            }
        }
        if (best) {
            *msg = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, (DWORD)now, s.cursor};
            if (remove) {
                // The next tick counts from now, not from the missed time, so late ticks collapse
                // into one. With an interval of 100, a timer due at 1000 and fetched at 1350 gives
                // one message and is next due at 1450.
                best->due = now + best->interval;
            }
            q->last = *msg;
            return true;
        }
    }
    return false;
}

// Sleeps until something may have changed, not until there is surely work, so callers must loop
// and look again. The lock is held on entry and on return but not during the wait.
void waitForWork(Lock& lock, Queue* q) {
    State& s = state();
    uint64_t due = nextDue(s, q);
    uint64_t now = platform::monotonicMs();
    uint32_t timeout = INFINITE;
    if (due) {
        // An overdue timer gives 0 and a distant one is capped below INFINITE. Due at 5000 with
        // the clock at 4980 gives a wait of 20.
        timeout = due > now ? (uint32_t)std::min<uint64_t>(due - now, 0x7fffffff) : 0;
    }
    // A thread with a hook waits inside it instead of on the condition variable. The hook is
    // copied and called without the lock, so it can use functions that take the lock.
    if (q->hook) {
        platform::WaitHook hook = q->hook;
        lock.unlock();
        hook(timeout);
        lock.lock();
        return;
    }
    if (platform::virtualClockActive()) {
        // Due times are in virtual time, so a real timeout computed from them would mean nothing;
        // short polling also covers a wake-up that onClock skipped.
        q->cv.wait_for(lock, std::chrono::milliseconds(5));
    } else if (timeout == INFINITE) {
        q->cv.wait(lock);
    } else {
        q->cv.wait_for(lock, std::chrono::milliseconds(timeout));
    }
}

// Looks at everything the queue could deliver, without any filter and without running a procedure,
// so the lock stays held throughout.
bool hasWork(State& s, Queue* q) {
    if (!q->sent.empty() || !q->posted.empty() || q->quit) {
        return true;
    }
    if (nextPaint(s, q, nullptr)) {
        return true;
    }
    uint64_t due = nextDue(s, q);
    return due && due <= platform::monotonicMs();
}

// How long an empty peek gives the processor to other threads, as the handset's scheduler does for a
// thread that polls: short enough that a polling loop keeps its pace.
constexpr int64_t kPeekYieldNs = 1000000;

uint64_t realNowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000 + uint64_t(now.tv_nsec);
}

// An empty peek sleeps briefly on the queue: a message posted or sent meanwhile (from any thread, or
// from another program through the listener) wakes it at once, and it never sleeps past the queue's
// next timer. Under the virtual clock the test moves time, so there is nothing to wait for.
void yieldOnEmptyPeek(Lock& lock, Queue* q) {
    State& s = state();
    // The check takes no account of the caller's filter: a filtered peek that found nothing still
    // returns without sleeping if other work is waiting.
    if (platform::virtualClockActive() || hasWork(s, q)) {
        return;
    }
    int64_t wait = kPeekYieldNs;
    // For a timer due at 5000 ms with the clock at 4999.6 ms, the sleep shrinks from 1000000 ns to
    // 400000 ns.
    if (uint64_t due = nextDue(s, q)) {
        // The monotonic count reads whole milliseconds of CLOCK_MONOTONIC: due at due * 1 ms exactly.
        wait = std::min<int64_t>(wait, int64_t(due * 1000000) - int64_t(realNowNs()));
    }
    if (wait <= 0) {
        return;
    }
    // Seen under the lock, after hasWork: work queued later bumps the count before it wakes us.
    q->polling.fetch_add(1);
    // The poller announces itself before reading the count, while notify raises the count before
    // reading polling. So either notify sees the poller and wakes it, or the poller's count is
    // already out of date.
    const uint32_t seen = q->wakes.load();
    lock.unlock();
    timespec timeout{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    // The kernel compares wakes with the seen value and returns at once if they differ, which
    // covers a notify between the unlock and this call. The result is ignored, since PeekMessageW
    // looks again whatever ended the sleep.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&q->wakes), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
    q->polling.fetch_sub(1);
    lock.lock();
}

} // namespace

// Creates the queue on a thread's first use, so the lock must be held: the map by thread id is
// written here. A thread that never got this far can't be reached by PostThreadMessageW.
std::shared_ptr<Queue> currentQueue(State& s) {
    if (!t_queue.q) {
        auto q = std::make_shared<Queue>();
        q->threadId = GetCurrentThreadId();
        s.queues[q->threadId] = q;
        t_queue.q = q;
        // The exchange returns the old value, so only one thread registers the clock listener,
        // however many create queues.
        if (!g_clockListening.exchange(true)) {
            platform::addClockListener(onClock, nullptr);
        }
    }
    return t_queue.q;
}

void notifyQueue(Queue& q) {
    q.notify();
}

// Wakes both kinds of waiter: threads blocked on the condition variable, and a polling peek that
// sleeps on the wake count. The system call is skipped when nobody polls.
void Queue::notify() {
    cv.notify_all();
    wakes.fetch_add(1);
    if (polling.load() > 0) {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&wakes), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
    }
}

// Called and left with the lock held, but the procedure runs without it, because the window
// functions it calls take the lock themselves. A window that has gone meanwhile, or has no
// procedure, answers 0.
LRESULT callProc(Lock& lock, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    Window* w = find(s, hwnd);
    if (!w || !w->proc) {
        return 0;
    }
    // Copied before unlocking, since the window may be destroyed or given another procedure once
    // the lock is free.
    WNDPROC proc = w->proc;
    lock.unlock();
    LRESULT r = proc(hwnd, message, wParam, lParam);
    lock.lock();
    return r;
}

// Handling incoming sends here keeps two threads that send to each other from blocking for good.
// Posted messages stay queued meanwhile. The wait is bounded, and the loop tests done again after
// each wake.
static LRESULT waitForReply(Lock& lock, const std::shared_ptr<Queue>& me,
                            const std::shared_ptr<SentItem>& item) {
    // While waiting, the sender still handles what other threads send to it.
    while (!item->done) {
        if (!me->sent.empty()) {
            processOneSent(lock, me.get());
            continue;
        }
        me->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    return item->result;
}

// Runs the work on the thread that owns the window, directly if that is the caller, else as a sent
// item whose answer is awaited. Either way the work runs without the lock. If the target thread
// has ended, the work is skipped and the answer is 0.
LRESULT runOnWindowThread(Lock& lock, Window* w, std::function<LRESULT()> work) {
    State& s = state();
    auto me = currentQueue(s);
    if (w->queue == me) {
        lock.unlock();
        LRESULT r = work();
        lock.lock();
        return r;
    }
    // Holding a reference keeps the queue alive even if the window is destroyed during the wait.
    auto target = w->queue;
    if (!target->alive) {
        return 0;
    }
    auto item = std::make_shared<SentItem>();
    item->task = std::move(work);
    item->sender = me;
    target->sent.push_back(item);
    target->notify();
    return waitForReply(lock, me, item);
}

// Queues a message for another thread's window; a sender is woken when it has been answered.
static std::shared_ptr<SentItem> queueSent(Queue& target, HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam, std::shared_ptr<Queue> sender) {
    auto item = std::make_shared<SentItem>();
    item->hwnd = hwnd;
    item->message = message;
    item->wParam = wParam;
    item->lParam = lParam;
    item->sender = std::move(sender);
    target.sent.push_back(item);
    target.notify();
    return item;
}

LRESULT sendLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    if (hwnd == HWND_BROADCAST) {
        // Each send can release the lock and let the top-level list change, so the handles are
        // copied first; a window that ends before its turn is simply not found.
        std::vector<HWND> tops;
        for (Window* w : s.topLevel) {
            tops.push_back(w->handle);
        }
        for (HWND h : tops) {
            sendLocked(lock, h, message, wParam, lParam);
        }
        return 0;
    }
    Window* w = find(s, hwnd);
    if (!w) {
        return 0;
    }
    auto me = currentQueue(s);
    // A window of the calling thread is called directly, ahead of anything in its queue.
    if (w->queue == me) {
        return callProc(lock, hwnd, message, wParam, lParam);
    }
    if (!w->queue->alive) {
        return 0;
    }
    return waitForReply(lock, me, queueSent(*w->queue, hwnd, message, wParam, lParam, me));
}

// Works like sendLocked for the caller's own windows, but for another thread's window it returns 0
// as soon as the message is queued.
LRESULT sendNotifyLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    Window* w = find(s, hwnd);
    if (!w) {
        return 0;
    }
    if (w->queue == currentQueue(s)) {
        return callProc(lock, hwnd, message, wParam, lParam);
    }
    if (w->queue->alive) {
        queueSent(*w->queue, hwnd, message, wParam, lParam, nullptr); // nobody waits for the answer
    }
    return 0;
}

// Drops posted messages, pending quits and all timers, and expects the caller to hold the lock.
// Sent items stay, because a sender in waitForReply returns only when its item is done.
void resetQueues(State& s) {
    for (auto& [id, q] : s.queues) {
        q->posted.clear();
        q->quit = false;
    }
    s.timers.clear();
}

} // namespace platform::win

using namespace platform::win;

// ---- sending and posting ------------------------------------------------------------------------------

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    Lock lock(s.mu);
    return sendLocked(lock, hwnd, message, wParam, lParam);
}

static BOOL postTo(State& s, Queue* q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!q || !q->alive) {
        return FALSE;
    }
    // Time and cursor position are taken at posting, so the receiver later sees when and where the
    // message arose, not when it was fetched.
    q->posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), s.cursor});
    q->notify();
    return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    Lock lock(s.mu);
    if (!hwnd) {
        return postTo(s, currentQueue(s).get(), nullptr, message, wParam, lParam);
    }
    if (hwnd == HWND_BROADCAST) {
        // Posting runs no procedure and keeps the lock, so the list can be walked directly, unlike
        // the broadcast in sendLocked.
        for (Window* w : s.topLevel) {
            postTo(s, w->queue.get(), w->handle, message, wParam, lParam);
        }
        return TRUE;
    }
    Window* w = find(s, hwnd);
    if (!w) {
        bool remote = isRemote(hwnd);
        lock.unlock();
        if (remote) {
            return remotePost(hwnd, message, wParam, lParam);
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return postTo(s, w->queue.get(), hwnd, message, wParam, lParam);
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    Lock lock(s.mu);
    auto it = s.queues.find(threadId);
    if (it == s.queues.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return postTo(s, it->second.get(), nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    State& s = state();
    Lock lock(s.mu);
    auto q = currentQueue(s);
    // Quit is a flag beside the queue, which lets fetch deliver matching posted messages first. A
    // second call before it is fetched replaces the exit code.
    q->quit = true;
    q->quitCode = exitCode;
    q->notify();
}

// ---- retrieval ----------------------------------------------------------------------------------------

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
    State& s = state();
    Lock lock(s.mu);
    auto q = currentQueue(s);
    if (hwnd && hwnd != (HWND)-1 && !find(s, hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        // The answer is -1, not FALSE, so a loop that only tests for nonzero would carry on with a
        // message that was not filled in.
        return -1;
    }
    for (;;) {
        if (fetch(lock, q.get(), msg, hwnd, lo, hi, true)) {
            return msg->message != WM_QUIT;
        }
        waitForWork(lock, q.get());
    }
}

// Looks up to three times: at once, after the thread's hook has run with no waiting time, and
// after a short sleep. The last look catches what ended that sleep.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
    State& s = state();
    Lock lock(s.mu);
    auto q = currentQueue(s);
    bool remove = (flags & PM_REMOVE) != 0;
    if (fetch(lock, q.get(), msg, hwnd, lo, hi, remove)) {
        return TRUE;
    }
    if (q->hook) {
        platform::WaitHook hook = q->hook;
        lock.unlock();
        hook(0);
        lock.lock();
        if (fetch(lock, q.get(), msg, hwnd, lo, hi, remove)) {
            return TRUE;
        }
    }
    yieldOnEmptyPeek(lock, q.get());
    return fetch(lock, q.get(), msg, hwnd, lo, hi, remove);
}

BOOL WaitMessage() {
    State& s = state();
    Lock lock(s.mu);
    auto q = currentQueue(s);
    while (!hasWork(s, q.get())) {
        waitForWork(lock, q.get());
    }
    return TRUE;
}

// Reports what is waiting now in both words, so the low word doesn't single out what is new since
// the last call. A due timer alone gives 0x00100010.
DWORD GetQueueStatus(UINT flags) {
    State& s = state();
    Lock lock(s.mu);
    auto q = currentQueue(s);
    UINT bits = 0;
    if (!q->sent.empty()) {
        bits |= QS_SENDMESSAGE;
    }
    for (const MSG& m : q->posted) {
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
            bits |= QS_KEY;
        } else if (m.message == WM_MOUSEMOVE) {
            bits |= QS_MOUSEMOVE;
        } else if (m.message > WM_MOUSEMOVE && m.message <= WM_MOUSELAST) {
            bits |= QS_MOUSEBUTTON;
        } else {
            bits |= QS_POSTMESSAGE;
        }
    }
    if (nextPaint(s, q.get(), nullptr)) {
        bits |= QS_PAINT;
    }
    uint64_t due = nextDue(s, q.get());
    if (due && due <= platform::monotonicMs()) {
        bits |= QS_TIMER;
    }
    bits &= flags;
    return MAKELONG(bits, bits);
}

BOOL InSendMessage() {
    State& s = state();
    Lock lock(s.mu);
    return currentQueue(s)->inCrossSend > 0;
}

LONG GetMessageTime() {
    State& s = state();
    Lock lock(s.mu);
    return (LONG)currentQueue(s)->last.time;
}

DWORD GetMessagePos() {
    State& s = state();
    Lock lock(s.mu);
    POINT p = currentQueue(s)->last.pt;
    // Each coordinate is cut to 16 bits with its sign pattern kept: x = -5 becomes 0xFFFB in the
    // low word, so callers must read the words as signed.
    return (DWORD)MAKELONG((WORD)(SHORT)p.x, (WORD)(SHORT)p.y);
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        return 0;
    }
    State& s = state();
    Lock lock(s.mu);
    // The lower-cased name is the key, so names that differ only in case share one message number.
    std::wstring key = lower(name);
    auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end()) {
        return it->second;
    }
    return s.registeredMessages[key] = s.nextRegisteredMessage++;
}

// The character a key gives, or 0.
static wchar_t keyChar(UINT vk, bool shift) {
    // Letter key codes equal the capital letters. Without shift, 0x42 gives 0x42 - 0x41 + 0x61 =
    // 0x62, a small b. Digits come out the same with or without shift.
    if (vk >= 'A' && vk <= 'Z') {
        return shift ? (wchar_t)vk : (wchar_t)(vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        return (wchar_t)vk;
    }
    switch (vk) {
    case VK_SPACE:
        return L' ';
    case VK_RETURN:
        return L'\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_ESCAPE:
        return 27;
    }
    return 0;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    // Scan code 0xFF marks a key whose character the display delivers on its own.
    if (((msg->lParam >> 16) & 0xFF) == 0xFF) {
        return FALSE;
    }
    State& s = state();
    Lock lock(s.mu);
    wchar_t ch = keyChar((UINT)msg->wParam, (s.keys[VK_SHIFT] & 0x80) != 0);
    Window* w = find(s, msg->hwnd);
    if (!ch || !w) {
        return FALSE;
    }
    // The character comes next, before anything posted later.
    w->queue->posted.push_front(MSG{msg->hwnd, WM_CHAR, (WPARAM)ch, msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    // The timer's procedure travels in lParam, put there by fetch. It is called without the lock
    // and before the window checks, so timers without a window work too.
    if (msg->message == WM_TIMER && msg->lParam) {
        ((TIMERPROC)msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) {
        return 0;
    }
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, msg->hwnd);
    // The window may have been destroyed since the message was fetched, and a message for another
    // thread's window is not run here.
    if (!w || w->queue != currentQueue(s)) {
        return 0;
    }
    return callProc(lock, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Handles are tried first and win over messages. With two handles, waiting input is reported as
// WAIT_OBJECT_0 + 2. A time of 0 still tries both once before giving up.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    uint64_t start = platform::monotonicMs();
    for (;;) {
        if (count) {
            DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
            if (r != WAIT_TIMEOUT) {
                return r;
            }
        }
        if (HIWORD(GetQueueStatus(wakeMask))) {
            return WAIT_OBJECT_0 + count;
        }
        if (milliseconds != INFINITE && platform::monotonicMs() - start >= milliseconds) {
            return WAIT_TIMEOUT;
        }
        State& s = state();
        Lock lock(s.mu);
        auto q = currentQueue(s);
        if (!hasWork(s, q.get())) {
            // A handle that becomes signalled doesn't wake this queue, so the sleep is kept short
            // and the handles are polled.
            q->cv.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
}

// ---- timers -------------------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    State& s = state();
    Lock lock(s.mu);
    std::shared_ptr<Queue> q;
    if (hwnd) {
        Window* w = find(s, hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // The timer belongs to the window's thread, whichever thread sets it.
        q = w->queue;
    } else {
        q = currentQueue(s);
        bool known = false;
        for (const Timer& t : s.timers) {
            known |= !t.hwnd && t.id == id && t.queue == q;
        }
        // Without a window, the caller's id is kept only if it names a timer this thread already
        // has; otherwise a new id is given out, and the caller must use the returned one.
        if (!known) {
            id = s.nextThreadTimerId++;
        }
    }
    // A timer with the same window, id and queue is replaced, so setting it again restarts its
    // interval.
    s.timers.erase(
        std::remove_if(s.timers.begin(), s.timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.queue == q; }),
        s.timers.end());
    elapse = std::max<UINT>(elapse, 10);
    s.timers.push_back(Timer{hwnd, id, elapse, platform::monotonicMs() + elapse, proc, q});
    // The owning thread may be asleep with a timeout computed before this timer existed, so it is
    // woken to compute it again.
    q->notify();
    // Zero would mean failure, so a window timer with id 0 reports 1, though it is stored and
    // delivered with id 0.
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    State& s = state();
    Lock lock(s.mu);
    std::shared_ptr<Queue> me = hwnd ? nullptr : currentQueue(s);
    size_t before = s.timers.size();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [&](const Timer& t) {
                                      // A window's timer can be killed from any thread, while a
                                      // timer without a window matches only on the thread that
                                      // owns it.
                                      return t.hwnd == hwnd && t.id == id && (hwnd || t.queue == me);
                                  }),
                   s.timers.end());
    return s.timers.size() != before;
}

// ---- the default window procedure ---------------------------------------------------------------------

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        storeText(hwnd, (LPCWSTR)lParam);
        return TRUE;
    case WM_GETTEXT:
        return loadText(hwnd, (LPWSTR)lParam, (int)wParam, false);
    case WM_GETTEXTLENGTH:
        return loadText(hwnd, nullptr, 0, true);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Beginning and ending the paint clears the update region even though nothing is drawn;
        // otherwise fetch would offer this window's WM_PAINT again and again.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            State& s = state();
            Lock lock(s.mu);
            Window* w = find(s, hwnd);
            // The brush is read in its own scope so that the lock is free before the window and
            // drawing calls below. Without a brush the answer 0 says that nothing was erased.
            brush = w ? w->cls->background : nullptr;
        }
        if (!brush) {
            return 0;
        }
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect((HDC)wParam, &r, brush);
        return 1;
    }
    case WM_ACTIVATE:
        // The high word is set for a minimised window, which doesn't get the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return 1; // MA_ACTIVATE
    case WM_IME_CHAR:
        // Sent back through the window's own procedure, so a program that handles only WM_CHAR
        // still gets the character.
        SendMessageW(hwnd, WM_CHAR, wParam, lParam);
        return 0;
    }
    return 0;
}

// ---- the layer's own services -------------------------------------------------------------------------

namespace platform {

// An absolute time on the monotonic clock for the calling thread's earliest timer, or 0 if it has
// none.
uint64_t nextTimerDueMs() {
    State& s = win::state();
    Lock lock(s.mu);
    return nextDue(s, currentQueue(s).get());
}

bool queueHasWork() {
    State& s = win::state();
    Lock lock(s.mu);
    return hasWork(s, currentQueue(s).get());
}

// Applies to the calling thread alone, whose queue is created if needed. A null hook brings back
// the wait on the condition variable.
void setWaitHook(WaitHook hook) {
    State& s = win::state();
    Lock lock(s.mu);
    currentQueue(s)->hook = hook;
}

} // namespace platform
