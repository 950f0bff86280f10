// Internal state of the window system. One lock (State::mu) guards windows, classes, queues and timers;
// window procedures always run with it released. Never take the GDI or screen locks while holding it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win.h"
#include "region.h"

namespace platform::win {

struct Queue;

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    std::shared_ptr<Queue> queue;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;
    std::wstring text;
    Window* parent = nullptr;      // WS_CHILD windows only
    Window* owner = nullptr;       // top-level windows only
    std::vector<Window*> children; // top of the z-order first
    RECT rect{0, 0, 0, 0};         // in the parent's client coordinates (screen for top-level windows)
    Region update;                 // client coordinates
    bool erase = false;            // the update region needs WM_ERASEBKGND
    bool destroying = false;       // WM_DESTROY sent
    bool minimized = false;
    HWND lastActivePopup = nullptr; // the owned window activated last

    bool isChild() const { return (style & WS_CHILD) != 0; }
    LONG width() const { return rect.right - rect.left; }
    LONG height() const { return rect.bottom - rect.top; }
};

// A message sent to another thread, or a piece of work run on a window's thread.
struct SentItem {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<LRESULT()> task; // instead of a message
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<Queue> sender;
};

struct Queue {
    DWORD threadId = 0;
    bool alive = true;
    std::deque<MSG> posted; // posted and input messages, in order
    std::deque<std::shared_ptr<SentItem>> sent;
    bool quit = false;
    int quitCode = 0;
    int inCrossSend = 0; // handling a message sent by another thread
    std::condition_variable cv;
    // Counted by every notify: a polling peek sleeps on it without the lock, so that waking from its
    // short sleep costs no lock hand-over (a condition variable's wake takes the lock back as contended,
    // and the next release pays a system call for it).
    std::atomic<uint32_t> wakes{0};
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word");
    std::atomic<int> polling{0};
    // Wakes whatever waits for this queue's work: its waits on cv and a polling peek.
    void notify();
    WaitHook hook = nullptr;
    MSG last{}; // the message retrieved last (GetMessageTime/Pos)
    // The paint serial at which a walk of the windows found none of this queue's needing paint: until the
    // serial moves, a poll need not walk them again.
    uint64_t paintFreeAt = 0;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
    std::shared_ptr<Queue> queue;
};

struct State {
    std::mutex mu;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<Window*> topLevel;                                // z-order, topmost first
    std::map<std::wstring, std::shared_ptr<WindowClass>> classes; // by lower-case name
    ATOM nextAtom = 0xC000;
    std::map<std::wstring, UINT> registeredMessages;
    UINT nextRegisteredMessage = 0xC000;
    uintptr_t nextHandle = 0x10000; // steps of 4: the lowest bits stay free ("handle | 1")
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 0x7000;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    uint64_t layoutSerial = 1; // bumped on every change of geometry, visibility or z-order
    uint64_t paintSerial = 1;  // bumped with it, and whenever an update region grows
    bool publishDirty = false; // the top-level windows changed: other programs must learn of it
    // input
    POINT cursor{0, 0};
    HCURSOR cursorShape = nullptr;
    HWND pressTarget = nullptr;
    HWND lastClickWindow = nullptr;
    uint64_t lastClickTime = 0;
    POINT lastClickPoint{0, 0};
    bool lastWasDoubleClick = false;
    bool stylusDown = false;
    bool composing = false;
    uint8_t keys[256] = {};
};

State& state();
using Lock = std::unique_lock<std::mutex>;

// Runs fn(state) under the lock.
template <class F> auto locked(F fn) {
    State& s = state();
    Lock lock(s.mu);
    return fn(s);
}
Window* find(State& s, HWND hwnd);
// Runs fn(state, window) under the lock for a live window of this process, else answers dead.
template <class R, class F> R withWindow(HWND hwnd, R dead, F fn) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    return w ? fn(s, w) : dead;
}

// Handles are 32-bit values (the program may keep them in a DWORD), never reused.
HWND newHandle(State& s);
Window* find(State& s, HWND hwnd);             // live windows of this process only
std::shared_ptr<Queue> currentQueue(State& s); // makes the calling thread's queue
Window* topLevelOf(Window* w);
bool visibleChain(const Window* w);
bool enabledChain(const Window* w);
POINT clientOrigin(const Window* w); // screen position of the client area
RECT screenRect(const Window* w);
bool isDescendant(const Window* ancestor, const Window* w); // w is ancestor or below it

// ---- calls out (the lock is released around them) -----------------------------------------------------
LRESULT callProc(Lock& lock, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessage with the lock held on entry and exit.
LRESULT sendLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessage within the thread; to another thread's window it queues the message and returns 0 at once
// (activation across threads does not wait for the other thread).
LRESULT sendNotifyLocked(Lock& lock, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs work on the window's thread (directly when that is the calling thread) and waits for it.
LRESULT runOnWindowThread(Lock& lock, Window* w, std::function<LRESULT()> work);
void notifyQueue(Queue& q);

// ---- z-order and geometry -----------------------------------------------------------------------------
std::vector<Window*>& siblingsOf(State& s, Window* w);
void keepOwnedAbove(State& s);
// Visible region of the client area in screen coordinates (children excluded with WS_CLIPCHILDREN).
Region visibleRegion(State& s, const Window* w, bool clipChildren);
// The screen area a window and its descendants take now (for exposure after a change).
Region footprint(State& s, const Window* w);
// Invalidates, in every window except `except` and its descendants, what of `area` it shows now.
void exposeArea(State& s, const Region& area, const Window* except);
void invalidateTree(State& s, Window* w, bool erase);
void invalidateWindow(State& s, Window* w, const Region* clientArea, bool erase, bool withChildren);
void layoutChanged(State& s);

// ---- activation, focus, destruction -------------------------------------------------------------------
void activate(Lock& lock, Window* w, int how);  // w may be null (nothing active)
void activateNext(Lock& lock, Window* leaving); // after the active window hides or dies
void setFocusLocked(Lock& lock, Window* w);
void destroyLocked(Lock& lock, Window* w);
void discardTree(State& s, Window* w); // no messages: for windows whose thread has ended
void raiseToTop(State& s, Window* w);
void insertTopOfBand(State& s, Window* w);     // at the top of its band: the topmost windows, or the rest
bool reorder(State& s, Window* w, HWND after); // SetWindowPos's insert-after; answers whether it changed
void hideLocked(Lock& lock, Window* w);
void showLocked(State& s, Window* w);
HWND findLocal(State& s, LPCWSTR className, LPCWSTR windowName);
void publishIfDirty(); // call without the lock: republishes the top-level windows when they changed

// ---- cross-process ------------------------------------------------------------------------------------
// Other programs' top-level windows are seen through proxy handles from the same counter.
bool isRemote(HWND hwnd);
HWND remoteFind(LPCWSTR className, LPCWSTR windowName);
BOOL remoteIsWindow(HWND hwnd);
BOOL remotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL remoteForeground(HWND hwnd);
BOOL remoteShow(HWND hwnd, int command);
BOOL remoteWindowText(HWND hwnd, std::wstring& text, std::wstring& className);
void publishTopLevel(); // call without the lock: rewrites this process's entry
void unpublishAll();

std::wstring lower(const std::wstring& s);
int copyText(const std::wstring& text, LPWSTR out, int maxCount); // cut to the buffer, terminated
void storeText(HWND hwnd, LPCWSTR text);                          // the default handling of WM_SETTEXT
int loadText(HWND hwnd, LPWSTR out, int maxCount, bool lengthOnly);
void clearScreen();
void resetInput(State& s);

} // namespace platform::win
