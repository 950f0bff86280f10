// Input: hit-testing, the stylus, keys and the input method; capture, focus and activation; cursor state.
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core.h"
#include "dc.h"
#include "platform/display.h"
#include "platform/kernel.h"

namespace platform::win {

namespace {
constexpr UINT kDoubleClickMs = 500;
constexpr int kDoubleClickSize = 8; // a tap within this square around the first one is the second click
constexpr uintptr_t kWaitCursor = 32514;
} // namespace

void activate(Lock& lock, Window* w, int how) {
    State& s = state();
    HWND old = s.active;
    HWND now = w ? w->handle : nullptr;
    if (w) {
        raiseToTop(s, w);
    }
    if (old == now) {
        return;
    }
    s.active = now;
    if (w && w->owner) {
        w->owner->lastActivePopup = now;
    }
    // As on the handset, a window of another thread is told without waiting for it.
    if (Window* o = find(s, old)) {
        sendNotifyLocked(lock, old, WM_NCACTIVATE, FALSE, 0);
        if ((o = find(s, old))) {
            sendNotifyLocked(lock, old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o->minimized ? 1 : 0),
                             (LPARAM)now);
        }
    }
    if (now && s.active == now) {
        if (Window* n = find(s, now)) {
            sendNotifyLocked(lock, now, WM_NCACTIVATE, TRUE, 0);
            if ((n = find(s, now)) && s.active == now) {
                sendNotifyLocked(lock, now, WM_ACTIVATE, MAKEWPARAM(how, n->minimized ? 1 : 0), (LPARAM)old);
            }
        }
    }
    // The focus follows activation: a window whose WM_ACTIVATE handling did not place it (dialogs that
    // answer WM_ACTIVATE themselves) gets it, so that it learns of a later loss through WM_KILLFOCUS.
    Window* f = find(s, s.focus);
    Window* a = find(s, s.active);
    if (!a) {
        setFocusLocked(lock, nullptr);
    } else if ((!f || topLevelOf(f) != a) && a->handle == now) {
        setFocusLocked(lock, a->minimized || !enabledChain(a) ? nullptr : a);
    } else if (f && topLevelOf(f) != a) {
        setFocusLocked(lock, nullptr);
    }
}

void activateNext(Lock& lock, Window* leaving) {
    State& s = state();
    auto eligible = [&](Window* c) {
        return c && c != leaving && !c->destroying && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) &&
               !(c->exStyle & WS_EX_NOACTIVATE);
    };
    Window* next = nullptr;
    if (leaving && eligible(leaving->owner)) {
        next = leaving->owner;
    }
    for (Window* c : s.topLevel) {
        if (!next && eligible(c)) {
            next = c;
        }
    }
    activate(lock, next, WA_ACTIVE);
}

void setFocusLocked(Lock& lock, Window* w) {
    State& s = state();
    HWND old = s.focus;
    HWND now = w ? w->handle : nullptr;
    if (old == now) {
        return;
    }
    s.focus = now;
    if (find(s, old)) {
        sendNotifyLocked(lock, old, WM_KILLFOCUS, (WPARAM)now, 0);
    }
    if (now && s.focus == now && find(s, now)) {
        sendNotifyLocked(lock, now, WM_SETFOCUS, (WPARAM)old, 0);
    }
}

// The window a stylus at (x, y) reaches: the topmost visible window there, then its topmost visible child,
// and so on. A disabled top-level window takes the input and gives it to nobody; a disabled child passes
// it to its parent.
static Window* hitTest(State& s, LONG x, LONG y) {
    auto inside = [x, y](const Window* w) {
        RECT r = screenRect(w);
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    for (Window* top : s.topLevel) {
        if (!(top->style & WS_VISIBLE) || !inside(top)) {
            continue;
        }
        if (top->style & WS_DISABLED) {
            return nullptr;
        }
        Window* cur = top;
        for (bool descended = true; descended;) {
            descended = false;
            for (Window* c : cur->children) {
                if (!(c->style & WS_VISIBLE) || !inside(c)) {
                    continue;
                }
                if (c->style & WS_DISABLED) {
                    break;
                }
                cur = c;
                descended = true;
                break;
            }
        }
        return cur;
    }
    return nullptr;
}

static void postInput(State& s, Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!w->queue || !w->queue->alive) {
        return;
    }
    w->queue->posted.push_back(MSG{w->handle, message, wParam, lParam, GetTickCount(), s.cursor});
    w->queue->notify();
}

// Keys and characters go to the focus window, else to the active window; never to disabled windows.
static Window* keyTarget(State& s) {
    Window* w = find(s, s.focus);
    if (!w) {
        w = find(s, s.active);
    }
    return w && enabledChain(w) ? w : nullptr;
}

void resetInput(State& s) {
    s.active = s.focus = s.capture = s.pressTarget = s.lastClickWindow = nullptr;
    s.lastClickTime = 0;
    s.lastWasDoubleClick = false;
    s.stylusDown = false;
    s.composing = false;
    s.cursorShape = nullptr;
    s.cursor = POINT{0, 0};
    std::fill(std::begin(s.keys), std::end(s.keys), 0);
}

void resetQueues(State& s);

} // namespace platform::win

using namespace platform::win;

// ---- the layer's own services -------------------------------------------------------------------------

namespace platform {

void injectPointer(Pointer action, int x, int y) {
    State& s = state();
    Lock lock(s.mu);
    s.cursor = POINT{x, y};
    if (action == Pointer::Down) {
        s.stylusDown = true;
        s.keys[VK_LBUTTON] = 0x80;
    } else if (action == Pointer::Up) {
        s.stylusDown = false;
        s.keys[VK_LBUTTON] = 0;
    }
    Window* w = find(s, s.capture);
    if (!w) {
        w = hitTest(s, x, y);
    }
    if (!w) {
        return;
    }
    HWND target = w->handle;
    if (action == Pointer::Down && !s.capture) {
        Window* top = topLevelOf(w);
        if (top->handle != s.active && !(top->exStyle & WS_EX_NOACTIVATE)) {
            activate(lock, top, WA_CLICKACTIVE);
        }
        if (!(w = find(s, target))) {
            return;
        }
    }
    POINT o = clientOrigin(w);
    LPARAM lp = MAKELPARAM((WORD)(SHORT)(x - o.x), (WORD)(SHORT)(y - o.y));
    switch (action) {
    case Pointer::Down: {
        uint64_t now = platform::monotonicMs();
        bool dbl = (w->cls->style & CS_DBLCLKS) && s.lastClickWindow == target && !s.lastWasDoubleClick &&
                   now - s.lastClickTime <= kDoubleClickMs &&
                   std::abs(x - s.lastClickPoint.x) <= kDoubleClickSize / 2 &&
                   std::abs(y - s.lastClickPoint.y) <= kDoubleClickSize / 2;
        s.lastWasDoubleClick = dbl;
        s.lastClickWindow = target;
        s.lastClickTime = now;
        s.lastClickPoint = POINT{x, y};
        s.pressTarget = target;
        postInput(s, w, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, lp);
        break;
    }
    case Pointer::Move:
        postInput(s, w, WM_MOUSEMOVE, s.stylusDown ? MK_LBUTTON : 0, lp);
        break;
    case Pointer::Up:
        s.pressTarget = nullptr;
        postInput(s, w, WM_LBUTTONUP, 0, lp);
        break;
    }
}

namespace {
std::atomic<KeyFilter> gKeyFilter{nullptr};
} // namespace

void setKeyFilter(KeyFilter filter) {
    gKeyFilter = filter;
}

void injectKey(UINT vk, bool down, bool withChar) {
    if (KeyFilter filter = gKeyFilter.load(); filter && filter(vk & 0xFF, down)) {
        return;
    }
    State& s = state();
    Lock lock(s.mu);
    vk &= 0xFF;
    if (down) {
        s.keys[vk] = (uint8_t)(0x80 | ((s.keys[vk] & 1) ^ 1));
    } else {
        s.keys[vk] &= 1;
    }
    Window* w = keyTarget(s);
    if (!w) {
        return;
    }
    LPARAM lp = 1 | ((LPARAM)(withChar ? 0 : 0xFF) << 16) | (down ? 0 : (LPARAM)0xC0000000);
    postInput(s, w, down ? WM_KEYDOWN : WM_KEYUP, vk, lp);
}

void injectChar(wchar_t ch) {
    State& s = state();
    Lock lock(s.mu);
    if (Window* w = keyTarget(s)) {
        postInput(s, w, WM_CHAR, (WPARAM)ch, 1);
    }
}

void injectComposition(const std::wstring& composing) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = keyTarget(s);
    if (!w) {
        return;
    }
    if (composing.empty()) {
        if (s.composing) {
            postInput(s, w, WM_IME_COMPOSITION, 0, 0);
            postInput(s, w, WM_IME_ENDCOMPOSITION, 0, 0);
            s.composing = false;
        }
        return;
    }
    if (!s.composing) {
        postInput(s, w, WM_IME_STARTCOMPOSITION, 0, 0);
        s.composing = true;
    }
    postInput(s, w, WM_IME_COMPOSITION, (WPARAM)composing.back(),
              GCS_COMPSTR | CS_INSERTCHAR | CS_NOMOVECARET);
}

void injectCommit(const std::wstring& text) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = keyTarget(s);
    if (!w) {
        return;
    }
    if (!s.composing) {
        for (wchar_t ch : text) {
            postInput(s, w, WM_CHAR, (WPARAM)ch, 1);
        }
        return;
    }
    for (wchar_t ch : text) {
        postInput(s, w, WM_IME_COMPOSITION, (WPARAM)ch, GCS_RESULTSTR);
        postInput(s, w, WM_IME_CHAR, (WPARAM)ch, 1);
    }
    postInput(s, w, WM_IME_ENDCOMPOSITION, 0, 0);
    s.composing = false;
}

bool cursorIsWait() {
    return locked([](State& s) { return (uintptr_t)s.cursorShape == kWaitCursor; });
}

void resetWindowSystem() {
    State& s = state();
    for (;;) {
        HWND h = nullptr;
        {
            Lock lock(s.mu);
            auto me = currentQueue(s);
            for (Window* w : s.topLevel) {
                if (w->queue == me || !w->queue->alive) {
                    h = w->handle;
                    break;
                }
            }
            if (!h && !s.topLevel.empty()) {
                h = s.topLevel.front()->handle;
            }
        }
        if (!h) {
            break;
        }
        if (!DestroyWindow(h)) {
            Lock lock(s.mu);
            if (Window* w = find(s, h)) {
                discardTree(s, w); // a window whose thread is gone
            }
        }
    }
    {
        Lock lock(s.mu);
        s.classes.clear();
        resetQueues(s);
        resetInput(s);
        layoutChanged(s);
    }
    unpublishAll();
    clearScreen();
}

} // namespace platform

// ---- capture, focus, activation -----------------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    HWND old = s.capture;
    if (!find(s, hwnd)) {
        return old;
    }
    s.capture = hwnd;
    if (old && old != hwnd && find(s, old)) {
        sendLocked(lock, old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
    }
    return old;
}

BOOL ReleaseCapture() {
    State& s = state();
    Lock lock(s.mu);
    HWND old = s.capture;
    s.capture = nullptr;
    if (old && find(s, old)) {
        sendLocked(lock, old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    return locked([](State& s) { return s.capture; });
}

HWND SetFocus(HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    HWND old = s.focus;
    if (!hwnd) {
        setFocusLocked(lock, nullptr);
        return old;
    }
    Window* w = find(s, hwnd);
    if (!w || !enabledChain(w)) {
        return nullptr;
    }
    Window* top = topLevelOf(w);
    if (s.active != top->handle) {
        activate(lock, top, WA_ACTIVE);
    }
    if (!(w = find(s, hwnd))) {
        return nullptr;
    }
    old = s.focus;
    setFocusLocked(lock, w);
    return old;
}

HWND GetFocus() {
    return locked([](State& s) { return s.focus; });
}

HWND SetActiveWindow(HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    HWND old = s.active;
    if (!w || w->parent) {
        return nullptr;
    }
    activate(lock, w, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, s.active);
    return w && w->queue == currentQueue(s) ? w->handle : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    uintptr_t v = (uintptr_t)hwnd;
    bool popup = (v & 1) != 0;
    hwnd = (HWND)(v & ~(uintptr_t)3);
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        bool remote = isRemote(hwnd);
        if (remote) {
            // Another program comes to the front: this one's active window loses activation.
            activate(lock, nullptr, WA_INACTIVE);
            lock.unlock();
            return remoteForeground((HWND)v);
        }
        return FALSE;
    }
    w = topLevelOf(w);
    if (popup) {
        Window* p = find(s, w->lastActivePopup);
        if (p && (p->style & WS_VISIBLE) && p->owner == w) {
            w = p;
        }
    }
    activate(lock, w, WA_ACTIVE);
    return TRUE;
}

HWND GetForegroundWindow() {
    return locked([](State& s) { return s.active; });
}

HWND WindowFromPoint(POINT point) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = hitTest(s, point.x, point.y);
    return w ? w->handle : nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    State& s = state();
    Lock lock(s.mu);
    Window* p = find(s, parent);
    if (!p || point.x < 0 || point.y < 0 || point.x >= p->width() || point.y >= p->height()) {
        return nullptr;
    }
    for (Window* c : p->children) {
        if (point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top &&
            point.y < c->rect.bottom) {
            return c->handle;
        }
    }
    return parent;
}

// ---- cursor, keys, metrics ----------------------------------------------------------------------------

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    State& s = state();
    Lock lock(s.mu);
    *point = s.cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    State& s = state();
    Lock lock(s.mu);
    s.cursor = POINT{x, y};
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    // The system cursors are their own handles; programs have no cursor resources.
    if (!IS_INTRESOURCE(name)) {
        return nullptr;
    }
    uintptr_t id = (uintptr_t)name;
    return id >= 32512 && id <= 32650 ? (HCURSOR)id : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = state();
    Lock lock(s.mu);
    HCURSOR old = s.cursorShape;
    s.cursorShape = cursor;
    return old;
}

HCURSOR GetCursor() {
    return locked([](State& s) { return s.cursorShape; });
}

SHORT GetKeyState(int vk) {
    State& s = state();
    Lock lock(s.mu);
    uint8_t k = s.keys[vk & 0xFF];
    return (SHORT)(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
    State& s = state();
    Lock lock(s.mu);
    return (s.keys[vk & 0xFF] & 0x80) ? (SHORT)0x8000 : 0;
}

UINT GetDoubleClickTime() {
    return kDoubleClickMs;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return platform::screenWidth();
    case SM_CYSCREEN:
        return platform::screenHeight();
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return kDoubleClickSize;
    }
    return 0;
}

// ---- rectangles ---------------------------------------------------------------------------------------

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) {
        return FALSE;
    }
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) {
    return SetRect(r, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) {
        return FALSE;
    }
    *dst = *src;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* r) {
    return !r || rectEmpty(*r);
}
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) {
        return FALSE;
    }
    *dst = rectIntersect(*a, *b);
    return !rectEmpty(*dst);
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) {
        return FALSE;
    }
    if (rectEmpty(*a)) {
        *dst = *b;
    } else if (rectEmpty(*b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return !rectEmpty(*dst);
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) {
        return FALSE;
    }
    *r = rectOffset(*r, dx, dy);
    return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) {
        return FALSE;
    }
    *r = RECT{r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
