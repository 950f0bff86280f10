// Placement: showing, z-order and position, and mapping points between windows.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "core.h"
#include "platform/display.h"
#include "platform/kernel.h"

using namespace platform::win;

// ---- placement ----------------------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
    // Returns whether the window was visible before the call, not whether the command worked.
    // Messages are sent in the middle of the work and their handlers may destroy the window, so w
    // is looked up again before it is used after a send.
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        bool remote = isRemote(hwnd);
        lock.unlock();
        return remote ? remoteShow(hwnd, command) : FALSE;
    }
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        if (was) {
            sendLocked(lock, hwnd, WM_SHOWWINDOW, FALSE, 0);
            // The WM_SHOWWINDOW handler may have destroyed or already hidden the window, so both
            // are checked again.
            if ((w = find(s, hwnd)) && (w->style & WS_VISIBLE)) {
                hideLocked(lock, w);
            }
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // A window that is already minimized gets no second WM_SIZE.
        if (!w->minimized) {
            w->minimized = true;
            if (w->style & WS_VISIBLE) {
                hideLocked(lock, w);
            }
            sendLocked(lock, hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    default: {
        bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
        // Restoring comes before showing, so the window hears its real size before WM_SHOWWINDOW.
        if (w->minimized) {
            w->minimized = false;
            sendLocked(lock, hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width(), w->height()));
            if (!(w = find(s, hwnd))) {
                break;
            }
        }
        if (!was) {
            sendLocked(lock, hwnd, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = find(s, hwnd))) {
                break;
            }
            showLocked(s, w);
            notifyQueue(*w->queue);
        }
        if (activate && !w->parent && !(w->exStyle & WS_EX_NOACTIVATE)) {
            // The qualified name is needed because the local bool activate hides the function.
            platform::win::activate(lock, w, WA_ACTIVE);
        }
        break;
    }
    }
    lock.unlock();
    publishIfDirty();
    return was;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    // Changes the geometry, order and style first, then marks what needs repainting, and sends
    // messages last, so handlers see the finished state.
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return FALSE;
    }
    // Must be taken before any change, since it depends on the old rectangle, order and
    // visibility; exposeArea later uses it to repaint what was uncovered.
    Region before = footprint(s, w);
    RECT old = w->rect;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (!(flags & SWP_NOMOVE)) {
        // The far edges are set first because the width is right minus left. Moving 10..110 to x =
        // 30 gives right = 130, then left = 30; setting left first would shrink the width to 80.
        w->rect.right = x + w->width();
        w->rect.bottom = y + w->height();
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from the left edge after any move, so moving and sizing combine. A negative
        // size becomes 0.
        w->rect.right = w->rect.left + std::max(cx, 0);
        w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = (old.right - old.left) != w->width() || (old.bottom - old.top) != w->height();
    bool zChanged = !(flags & SWP_NOZORDER) && reorder(s, w, after);
    if (flags & SWP_SHOWWINDOW) {
        w->style |= WS_VISIBLE;
    }
    // Applied after SWP_SHOWWINDOW, so hiding wins when both flags are given.
    if (flags & SWP_HIDEWINDOW) {
        w->style &= ~(DWORD)WS_VISIBLE;
    }
    bool visible = (w->style & WS_VISIBLE) != 0;
    bool shown = visible && !wasVisible;
    bool hidden = wasVisible && !visible;
    layoutChanged(s);
    if (!w->parent) {
        s.publishDirty = true;
    }
    if (!(flags & SWP_NOREDRAW) && (moved || sized || zChanged || shown || hidden)) {
        // The other windows repaint only what the old footprint lets through, while the window
        // itself is invalidated in full below.
        exposeArea(s, before, w);
        if (visible) {
            invalidateTree(s, w, true);
        }
        if (w->queue) {
            notifyQueue(*w->queue);
        }
    }
    if (sized) {
        sendLocked(lock, hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width(), w->height()));
    }
    // The lookup runs even when nothing moved, because the WM_SIZE handler may have destroyed the
    // window.
    if ((w = find(s, hwnd)) && moved) {
        sendLocked(lock, hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    }
    if ((w = find(s, hwnd))) {
        // Hiding the active window passes activation on; otherwise a visible top-level window is
        // activated unless a flag or its style forbids it.
        if (hidden && s.active == hwnd) {
            activateNext(lock, w);
        } else if (visible && !(flags & SWP_NOACTIVATE) && !w->parent && !(w->exStyle & WS_EX_NOACTIVATE)) {
            activate(lock, w, WA_ACTIVE);
        }
    }
    // publishDirty is set under the lock, but publishing waits until the lock is released.
    lock.unlock();
    publishIfDirty();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // Without repaint, neither the old nor the new area is invalidated, yet WM_SIZE and WM_MOVE
    // are still sent.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is left out, so raising a visible top-level window also activates it unless
    // it has WS_EX_NOACTIVATE.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    return rect && withWindow(hwnd, FALSE, [rect](State&, Window* w) {
               *rect = screenRect(w);
               return TRUE;
           });
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    return rect && withWindow(hwnd, FALSE, [rect](State&, Window* w) {
               *rect = RECT{0, 0, w->width(), w->height()};
               return TRUE;
           });
}

// Moves a point by the window's client origin, sign +1 (to the screen) or -1 (from it).
static BOOL shiftPoint(HWND hwnd, LPPOINT point, int sign) {
    // With the client origin at 100,50, the screen point 130,70 and sign -1 give the client point
    // 30,20. A null point returns FALSE before any lookup.
    return point && withWindow(hwnd, FALSE, [point, sign](State&, Window* w) {
               POINT o = clientOrigin(w);
               point->x += sign * o.x;
               point->y += sign * o.y;
               return TRUE;
           });
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    return shiftPoint(hwnd, point, 1);
}
BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    return shiftPoint(hwnd, point, -1);
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    State& s = state();
    Lock lock(s.mu);
    Window* a = find(s, from);
    Window* b = find(s, to);
    // A null handle stands for the screen with origin 0,0; only a non-null handle that is not
    // found is an error.
    if ((from && !a) || (to && !b)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    POINT oa = a ? clientOrigin(a) : POINT{0, 0};
    POINT ob = b ? clientOrigin(b) : POINT{0, 0};
    // From an origin at 100,50 to one at 30,20 the shift is 70,30, so the point 5,5 becomes 75,35.
    LONG dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Packs dx into the low word and dy into the high word. A zero shift also returns 0, so only
    // the last error marks a failure.
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}
