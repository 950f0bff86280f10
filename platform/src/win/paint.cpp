// Visible regions, invalidation and exposure, and the painting protocol.
#include "core.h"
#include "dc.h"
#include "platform/display.h"

namespace platform::win {

// Works out which part of a window shows on screen, gathers what needs repainting and hands it out
// through painting DCs. Update regions are kept in client coordinates, while visible regions and
// DC clips are in screen coordinates, so clientOrigin is applied at each crossing. Exposure and
// invalidation add to a window's update region; BeginPaint takes the whole of it and EndPaint
// gives the DC back. The internal functions are called with the state lock held. gdiMutex is taken
// only after that lock is released, and WM_ERASEBKGND is sent with neither held.
Region visibleRegion(State& s, const Window* w, bool clipChildren) {
    if (!visibleChain(w)) {
        return Region();
    }
    Region reg(screenRect(w));
    for (const Window* a = w->parent; a; a = a->parent) {
        reg.intersect(screenRect(a));
    }
    reg.intersect(RECT{0, 0, platform::screenWidth(), platform::screenHeight()});
    // Windows above, at every level: top-level windows always clip each other, children only with
    // WS_CLIPSIBLINGS.
    for (const Window* c = w; c && !reg.empty(); c = c->parent) {
        // Skips the siblings of this level only; the loop still climbs to the parent, whose own
        // siblings can cover the child.
        if (c->parent && !(c->style & WS_CLIPSIBLINGS)) {
            continue;
        }
        const auto& sibs = c->parent ? c->parent->children : s.topLevel;
        for (const Window* o : sibs) {
            // Sibling lists run front to back, so everything before c lies above it. With c at
            // 0,0,100,100 and a visible sibling in front at 50,0,150,100, only 0,0,50,100 is left.
            if (o == c) {
                break;
            }
            if (o->style & WS_VISIBLE) {
                reg.subtract(screenRect(o));
            }
        }
    }
    if (clipChildren) {
        for (const Window* ch : w->children) {
            if (ch->style & WS_VISIBLE) {
                reg.subtract(screenRect(ch));
            }
        }
    }
    return reg;
}

Region footprint(State& s, const Window* w) {
    return visibleRegion(s, w, false);
}

// The area is in w's client coordinates, and null means the whole client area. Regions add up over
// calls until painted or validated; a window that fails visibleChain collects nothing.
void invalidateWindow(State& s, Window* w, const Region* area, bool erase, bool withChildren) {
    if (!visibleChain(w)) {
        return;
    }
    RECT client{0, 0, w->width(), w->height()};
    Region reg = area ? *area : Region(client);
    reg.intersect(client);
    if (reg.empty()) {
        return;
    }
    w->update.add(reg);
    ++s.paintSerial;
    // Only sets the flag, so a call without erase does not cancel an erase still owed from an
    // earlier one.
    if (erase) {
        w->erase = true;
    }
    if (w->queue) {
        notifyQueue(*w->queue);
    }
    if (!withChildren) {
        return;
    }
    for (Window* c : w->children) {
        Region sub = reg;
        // Child rectangles are relative to the parent's client area: 10,10,50,50 over a child at
        // 20,20 becomes -10,-10,30,30, and the recursive call cuts off the negative part.
        sub.offset(-c->rect.left, -c->rect.top);
        invalidateWindow(s, c, &sub, erase, !(c->style & WS_CLIPCHILDREN));
    }
}

// Passes false for withChildren because the loop visits the visible children itself, each in full
// and regardless of WS_CLIPCHILDREN.
void invalidateTree(State& s, Window* w, bool erase) {
    invalidateWindow(s, w, nullptr, erase, false);
    for (Window* c : w->children) {
        if (c->style & WS_VISIBLE) {
            invalidateTree(s, c, erase);
        }
    }
}

// Takes screen coordinates. Visibility is computed from the present layout, so a caller records
// the old footprint, makes its change, and only then calls this.
void exposeArea(State& s, const Region& area, const Window* except) {
    if (area.empty()) {
        return;
    }
    for (auto& [h, owned] : s.windows) {
        Window* v = owned.get();
        // isDescendant counts the window itself, so this leaves out except together with its whole
        // subtree.
        if (except && isDescendant(except, v)) {
            continue;
        }
        Region vis = visibleRegion(s, v, (v->style & WS_CLIPCHILDREN) != 0);
        vis.intersect(area);
        if (vis.empty()) {
            continue;
        }
        POINT o = clientOrigin(v);
        vis.offset(-o.x, -o.y);
        invalidateWindow(s, v, &vis, true, false);
    }
}

} // namespace platform::win

using namespace platform::win;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    State& s = state();
    Lock lock(s.mu);
    // A null window means every top-level tree in full; rect is ignored.
    if (!hwnd) {
        for (Window* top : s.topLevel) {
            invalidateTree(s, top, erase != FALSE);
        }
        return TRUE;
    }
    Window* w = find(s, hwnd);
    if (!w) {
        return FALSE;
    }
    Region area = rect ? Region(*rect) : Region(RECT{0, 0, w->width(), w->height()});
    invalidateWindow(s, w, &area, erase != FALSE, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return FALSE;
    }
    if (rect) {
        w->update.subtract(*rect);
    } else {
        w->update.clear();
    }
    // With nothing left to paint, a pending erase must not carry over to a later invalidation that
    // did not ask for one.
    if (w->update.empty()) {
        w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    bool needErase;
    RECT bounds;
    Region clip;
    {
        State& s = state();
        Lock lock(s.mu);
        Window* w = find(s, hwnd);
        if (!w) {
            return FALSE;
        }
        bounds = w->update.bounds();
        // Unlike BeginPaint, this leaves the update region in place and takes only the erase flag,
        // so the background is not erased again for the same request.
        needErase = erase && w->erase && !w->update.empty();
        if (needErase) {
            w->erase = false;
            clip = w->update;
            POINT o = clientOrigin(w);
            clip.offset(o.x, o.y);
        }
    }
    if (rect) {
        *rect = bounds;
    }
    if (needErase) {
        HDC dc;
        {
            std::lock_guard<std::recursive_mutex> g(gdiMutex());
            dc = createDC(DcKind::Window, hwnd, &clip);
        }
        SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
        std::lock_guard<std::recursive_mutex> g(gdiMutex());
        deleteDCRecord(dc);
    }
    return !rectEmpty(bounds);
}

BOOL UpdateWindow(HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return isRemote(hwnd) ? TRUE : FALSE;
    }
    // The window, then its descendants, each painted now when it has something to paint.
    std::vector<HWND> order;
    std::function<void(Window*)> collect = [&](Window* x) {
        order.push_back(x->handle);
        for (Window* c : x->children) {
            collect(c);
        }
    };
    collect(w);
    // Handles are kept instead of pointers because a WM_PAINT handler may destroy windows later in
    // the list; each is looked up again before use.
    for (HWND h : order) {
        Window* x = find(s, h);
        if (x && visibleChain(x) && !x->update.empty()) {
            sendLocked(lock, h, WM_PAINT, 0, 0);
        }
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Region clip;
    RECT bounds;
    bool needErase;
    {
        State& s = state();
        Lock lock(s.mu);
        Window* w = find(s, hwnd);
        if (!w || !ps) {
            return nullptr;
        }
        bounds = w->update.bounds();
        needErase = w->erase;
        clip = w->update;
        POINT o = clientOrigin(w);
        clip.offset(o.x, o.y);
        // Cleared before any message goes out, so whatever is invalidated during painting counts
        // as new work. With the client origin at 100,50, an update of 0,0,20,10 gives the clip
        // 100,50,120,60, while rcPaint stays 0,0,20,10.
        w->update.clear();
        w->erase = false;
    }
    HDC dc;
    {
        std::lock_guard<std::recursive_mutex> g(gdiMutex());
        dc = createDC(DcKind::Window, hwnd, &clip);
    }
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = bounds;
    // fErase tells the window that nobody erased the background for it.
    ps->fErase = needErase && SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (!ps) {
        return FALSE;
    }
    // Only the DC is left to release, as BeginPaint has already emptied the update region.
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    return deleteDCRecord(ps->hdc);
}

HDC GetDC(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    return createDC(hwnd ? DcKind::Window : DcKind::Screen, hwnd, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    return GetDC(hwnd);
}

int ReleaseDC(HWND, HDC dc) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    DeviceContext* d = findDC(dc);
    // Memory DCs are refused and stay alive; 0 reports that nothing was released.
    if (!d || d->kind == DcKind::Memory) {
        return 0;
    }
    return deleteDCRecord(dc) ? 1 : 0;
}
