// The window tree: handles, z-order and its bands, hiding and showing, and destruction.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "core.h"
#include "platform/display.h"
#include "platform/kernel.h"

namespace platform::win {

State& state() {
    // Never destroyed: thread-local queues of late threads still reach it during process exit.
    static State* s = new State;
    return *s;
}

std::wstring lower(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        c = (wchar_t)std::towlower((wint_t)c);
    }
    return out;
}

// The caller holds s.mu. The counter only goes up, so a handle kept across a message handler does
// not come to mean a newer window.
HWND newHandle(State& s) {
    HWND h = (HWND)s.nextHandle;
    s.nextHandle += 4;
    return h;
}

// Null for an unknown handle as well as a null one. Code that has run a window procedure calls
// this again, because the handler may have destroyed the window.
Window* find(State& s, HWND hwnd) {
    if (!hwnd) {
        return nullptr;
    }
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second.get();
}

Window* topLevelOf(Window* w) {
    while (w && w->parent) {
        w = w->parent;
    }
    return w;
}

// A window shows only if every ancestor has WS_VISIBLE too, so a child can keep the style while
// its parent is hidden.
bool visibleChain(const Window* w) {
    for (; w; w = w->parent) {
        if (!(w->style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

bool enabledChain(const Window* w) {
    for (; w; w = w->parent) {
        if (w->style & WS_DISABLED) {
            return false;
        }
    }
    return true;
}

// A window counts as its own descendant, which callers rely on when the focus is in the very
// window being hidden or destroyed.
bool isDescendant(const Window* ancestor, const Window* w) {
    for (; w; w = w->parent) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

POINT clientOrigin(const Window* w) {
    POINT p{0, 0};
    for (; w; w = w->parent) {
        // Each rect is relative to the parent, so the offsets add up: a child at (5,5) in a
        // top-level window at (10,20) starts at (15,25).
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

RECT screenRect(const Window* w) {
    POINT o = clientOrigin(w);
    return RECT{o.x, o.y, o.x + w->width(), o.y + w->height()};
}

// The lists run from front to back: index 0 is the topmost sibling. The reference is to the live
// list, so changes to it change the z-order.
std::vector<Window*>& siblingsOf(State& s, Window* w) {
    return w->parent ? w->parent->children : s.topLevel;
}

void layoutChanged(State& s) {
    ++s.layoutSerial;
    ++s.paintSerial;
}

static bool topmost(const Window* w) {
    return (w->exStyle & WS_EX_TOPMOST) != 0;
}

// Owned windows stay directly above their owners (and share a topmost owner's band).
void keepOwnedAbove(State& s) {
    auto& list = s.topLevel;
    // Moving a window can leave its own owned windows behind it, so passes repeat until nothing
    // moves. The limit of one pass more than there are windows ends the loop even if owners form a
    // cycle.
    for (size_t pass = 0; pass <= list.size(); ++pass) {
        bool moved = false;
        for (size_t i = 0; i < list.size(); ++i) {
            Window* w = list[i];
            if (!w->owner) {
                continue;
            }
            if (topmost(w->owner)) {
                w->exStyle |= WS_EX_TOPMOST;
            }
            auto ownerIt = std::find(list.begin(), list.end(), w->owner);
            size_t j = (size_t)(ownerIt - list.begin());
            // A smaller index is nearer the front. With B owned by A, [A, B, C] has j = 0 and i =
            // 1, and becomes [B, A, C].
            if (ownerIt != list.end() && j < i) {
                list.erase(list.begin() + (long)i);
                list.insert(list.begin() + (long)j, w);
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
}

void insertTopOfBand(State& s, Window* w) {
    auto& list = s.topLevel;
    // Taking the window out first lets the same code serve new windows and ones already listed.
    // Topmost windows fill the front of the list: a normal window joining [T1, T2, N1] goes to
    // index 2, a topmost one to index 0.
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    size_t pos = 0;
    if (!topmost(w)) {
        while (pos < list.size() && topmost(list[pos])) {
            ++pos;
        }
    }
    list.insert(list.begin() + (long)pos, w);
}

void raiseToTop(State& s, Window* w) {
    if (w->parent) {
        auto& sibs = w->parent->children;
        sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
        sibs.insert(sibs.begin(), w);
    } else {
        insertTopOfBand(s, w);
        keepOwnedAbove(s);
    }
    layoutChanged(s);
}

// Applies SetWindowPos's insert-after argument. Returns whether the order changed.
bool reorder(State& s, Window* w, HWND after) {
    auto& sibs = siblingsOf(s, w);
    // The whole list is copied, because keepOwnedAbove may also move windows other than w.
    std::vector<Window*> before = sibs;
    DWORD exBefore = w->exStyle;
    if (w->parent) {
        sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
        if (after == HWND_BOTTOM) {
            sibs.push_back(w);
        } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            sibs.insert(sibs.begin(), w);
        } else {
            auto it = std::find(sibs.begin(), sibs.end(), find(s, after));
            // The place right behind the given sibling. If that handle is not a sibling, the child
            // goes to the front.
            sibs.insert(it == sibs.end() ? sibs.begin() : it + 1, w);
        }
    } else if (after == HWND_TOPMOST) {
        w->exStyle |= WS_EX_TOPMOST;
        insertTopOfBand(s, w);
    } else if (after == HWND_NOTOPMOST) {
        // No effect on a window that is not topmost.
        if (topmost(w)) {
            w->exStyle &= ~WS_EX_TOPMOST;
            insertTopOfBand(s, w);
        }
    } else if (after == HWND_TOP) {
        insertTopOfBand(s, w);
    } else if (after == HWND_BOTTOM) {
        // The back of the list is below every normal window, so the window has to leave the
        // topmost band.
        w->exStyle &= ~WS_EX_TOPMOST;
        sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
        sibs.push_back(w);
    } else {
        Window* a = find(s, after);
        // Only another top-level window can serve as the reference; otherwise the order stays as
        // it is. The window takes over the reference's band, which keeps topmost and normal
        // windows from mixing.
        if (a && !a->parent && a != w) {
            sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
            if (topmost(a)) {
                w->exStyle |= WS_EX_TOPMOST;
            } else {
                w->exStyle &= ~WS_EX_TOPMOST;
            }
            // Searched only after the erase, which shifts positions and invalidates earlier
            // iterators.
            auto it = std::find(sibs.begin(), sibs.end(), a);
            sibs.insert(it + 1, w);
        }
    }
    if (!w->parent) {
        keepOwnedAbove(s);
    }
    return before != sibs || exBefore != w->exStyle;
}

// ---- hiding, showing ----------------------------------------------------------------------------------

void hideLocked(Lock& lock, Window* w) {
    State& s = state();
    HWND h = w->handle;
    // Taken while the window is still visible and in place; exposeArea needs this area once the
    // style is gone.
    Region fp = footprint(s, w);
    w->style &= ~WS_VISIBLE;
    layoutChanged(s);
    exposeArea(s, fp, w);
    if (!w->parent) {
        s.publishDirty = true;
    }
    if (Window* f = find(s, s.focus); f && w->parent && isDescendant(w, f)) {
        setFocusLocked(lock, nullptr);
    }
    if (s.active == h) {
        // Looked up again by handle, since w may not have survived the change of focus above.
        activateNext(lock, find(s, h));
    }
}

void showLocked(State& s, Window* w) {
    w->style |= WS_VISIBLE;
    layoutChanged(s);
    invalidateTree(s, w, true);
    if (!w->parent) {
        s.publishDirty = true;
    }
}

// ---- destruction --------------------------------------------------------------------------------------

static void removeWindow(State& s, Window* w) {
    // Drops every reference to the window held in the state, then frees it. The children must be
    // gone already, because their parent pointers are not touched here. The handle is copied first
    // as the lambdas and the final erase need it.
    HWND h = w->handle;
    if (w->parent) {
        auto& sibs = w->parent->children;
        sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
    } else {
        s.topLevel.erase(std::remove(s.topLevel.begin(), s.topLevel.end(), w), s.topLevel.end());
        s.publishDirty = true;
    }
    for (Window* o : s.topLevel) {
        if (o->owner == w) {
            o->owner = nullptr;
        }
    }
    for (auto& [k, other] : s.windows) {
        if (other->lastActivePopup == h) {
            other->lastActivePopup = nullptr;
        }
    }
    s.timers.erase(
        std::remove_if(s.timers.begin(), s.timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
        s.timers.end());
    // Messages still waiting for the window are dropped, so none is delivered to a dead handle.
    if (w->queue) {
        auto& posted = w->queue->posted;
        posted.erase(std::remove_if(posted.begin(), posted.end(), [h](const MSG& m) { return m.hwnd == h; }),
                     posted.end());
    }
    if (s.active == h) {
        s.active = nullptr;
    }
    if (s.focus == h) {
        s.focus = nullptr;
    }
    if (s.capture == h) {
        s.capture = nullptr;
    }
    if (s.pressTarget == h) {
        s.pressTarget = nullptr;
    }
    if (s.lastClickWindow == h) {
        s.lastClickWindow = nullptr;
    }
    layoutChanged(s);
    // The map owns the Window, so w dangles from here on.
    s.windows.erase(h);
}

// Removes a window and all below it without a message (their thread is gone) and repaints what it covered.
void discardTree(State& s, Window* w) {
    Region fp = footprint(s, w);
    std::function<void(Window*)> remove = [&](Window* x) {
        // Children go first. Each removeWindow takes its window out of this list, so the loop ends
        // and does not hold an iterator across the change.
        while (!x->children.empty()) {
            remove(x->children.front());
        }
        removeWindow(s, x);
    };
    remove(w);
    exposeArea(s, fp, nullptr);
}

// The children's handles, taken before their handlers run: a handler may destroy or add windows.
static std::vector<HWND> childHandles(const Window* w) {
    std::vector<HWND> handles;
    for (const Window* c : w->children) {
        handles.push_back(c->handle);
    }
    return handles;
}

// WM_DESTROY goes to the parent before its children, while all of them still exist. The window is
// looked up again after its handler, which may have removed it.
static void sendDestroy(Lock& lock, HWND h) {
    State& s = state();
    Window* w = find(s, h);
    if (!w) {
        return;
    }
    w->destroying = true;
    callProc(lock, h, WM_DESTROY, 0, 0);
    w = find(s, h);
    if (!w) {
        return;
    }
    for (HWND c : childHandles(w)) {
        sendDestroy(lock, c);
    }
}

// The reverse order of sendDestroy: the children finish first. The window is removed only after
// WM_NCDESTROY, so its handler can still use the handle.
static void sendNcDestroy(Lock& lock, HWND h) {
    State& s = state();
    Window* w = find(s, h);
    if (!w) {
        return;
    }
    for (HWND c : childHandles(w)) {
        sendNcDestroy(lock, c);
    }
    callProc(lock, h, WM_NCDESTROY, 0, 0);
    if ((w = find(s, h))) {
        removeWindow(s, w);
    }
}

void destroyLocked(Lock& lock, Window* w) {
    State& s = state();
    HWND h = w->handle;
    if (w->destroying) {
        return;
    }
    w->destroying = true; // no second destruction from inside the owned windows' handlers
    // Owned windows go first, completely.
    std::vector<HWND> owned;
    for (Window* o : s.topLevel) {
        if (o->owner == w) {
            owned.push_back(o->handle);
        }
    }
    // Handles, not pointers, were collected: destroying one owned window runs handlers that may
    // destroy the next.
    for (HWND o : owned) {
        if (Window* ow = find(s, o)) {
            destroyLocked(lock, ow);
        }
    }
    if (!(w = find(s, h))) {
        return;
    }
    // Hiding exposes the area beneath and passes on the activation; a window that is hidden
    // already needs only the latter.
    if (w->style & WS_VISIBLE) {
        hideLocked(lock, w);
    } else if (s.active == h) {
        activateNext(lock, w);
    }
    if (!(w = find(s, h))) {
        return;
    }
    // hideLocked clears the focus only when a child is hidden, so a top-level window may still
    // hold it here. It is cleared before WM_KILLFOCUS is sent, so the handler finds no window
    // focused.
    if (Window* f = find(s, s.focus); f && isDescendant(w, f)) {
        HWND fh = f->handle;
        s.focus = nullptr;
        callProc(lock, fh, WM_KILLFOCUS, 0, 0);
    }
    if (Window* c = find(s, s.capture); c && isDescendant(w, c)) {
        s.capture = nullptr;
    }
    if (!find(s, h)) {
        return;
    }
    sendDestroy(lock, h);
    sendNcDestroy(lock, h);
}

} // namespace platform::win
