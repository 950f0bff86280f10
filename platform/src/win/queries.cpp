// Queries on windows: state, the tree and its relations, and finding windows by class and name.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "core.h"
#include "platform/display.h"
#include "platform/kernel.h"

using namespace platform::win;

// ---- queries ------------------------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) {
    // Looks among this program's windows first and asks about a remote handle only after releasing
    // the state lock.
    State& s = state();
    Lock lock(s.mu);
    if (find(s, hwnd)) {
        return TRUE;
    }
    bool remote = isRemote(hwnd);
    lock.unlock();
    return remote ? remoteIsWindow(hwnd) : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    // Uses visibleChain, the test that also gates painting, rather than the window's own
    // WS_VISIBLE bit.
    return withWindow(hwnd, FALSE, [](State&, Window* w) { return visibleChain(w) ? TRUE : FALSE; });
}

BOOL IsWindowEnabled(HWND hwnd) {
    // Reads only the window's own style bit; a disabled ancestor does not change the answer.
    return withWindow(hwnd, FALSE, [](State&, Window* w) { return (w->style & WS_DISABLED) ? FALSE : TRUE; });
}

BOOL IsIconic(HWND hwnd) {
    return withWindow(hwnd, FALSE, [](State&, Window* w) { return w->minimized ? TRUE : FALSE; });
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    // Returns whether the window was disabled before the call, so 0 can mean either that it was
    // enabled or that it was not found.
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return FALSE;
    }
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable) {
        w->style &= ~(DWORD)WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
    }
    if (!enable) {
        // A disabled window must not keep the mouse or the keyboard, and neither may its
        // descendants. Capture is dropped here without a message.
        if (Window* c = find(s, s.capture); c && isDescendant(w, c)) {
            s.capture = nullptr;
        }
        if (Window* f = find(s, s.focus); f && isDescendant(w, f)) {
            setFocusLocked(lock, nullptr);
        }
    }
    // Sent only on a real change: disabled and enable TRUE compares 1 with 0 and sends, while
    // enabled and enable TRUE compares 0 with 0 and stays silent.
    if (wasDisabled != !enable) {
        sendLocked(lock, hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    Window* p = find(s, parent);
    Window* w = find(s, hwnd);
    // isDescendant also accepts the window itself, so that case is ruled out first. Any depth
    // below the parent counts.
    return p && w && w != p && isDescendant(p, w);
}

HWND GetParent(HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return nullptr;
    }
    if (w->parent) {
        return w->parent->handle;
    }
    // An owner is reported only for WS_POPUP windows; other owned top-level windows get null.
    return (w->style & WS_POPUP) && w->owner ? w->owner->handle : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    Window* p = find(s, newParent);
    // Only a window that already has a parent can be moved. A new parent inside w's own subtree,
    // or w itself, would close the parent chain into a loop, and walks such as the one in
    // visibleRegion would never end.
    if (!w || !w->parent || !p || isDescendant(w, p)) {
        return nullptr;
    }
    HWND old = w->parent->handle;
    // Taken while w is still linked to its old parent; afterwards the area it covered there could
    // not be computed.
    Region fp = footprint(s, w);
    auto& sibs = w->parent->children;
    sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
    w->parent = p;
    // The front of the list is the top of the z-order. The rectangle is left unchanged and now
    // counts from the new parent.
    p->children.insert(p->children.begin(), w);
    layoutChanged(s);
    exposeArea(s, fp, w);
    invalidateTree(s, w, true);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    return withWindow<HWND>(hwnd, nullptr, [&](State& s, Window* w) -> HWND {
        // Unlike GetParent, this never falls back to the owner.
        if (flags == GA_PARENT) {
            return w->parent ? w->parent->handle : nullptr;
        }
        // GA_ROOT ends here, as does any flag not tested for; only GA_ROOTOWNER goes on along the
        // owner links.
        Window* top = topLevelOf(w);
        if (flags == GA_ROOTOWNER) {
            while (top->owner) {
                top = top->owner;
            }
        }
        return top->handle;
    });
}

HWND GetWindow(HWND hwnd, UINT command) {
    return withWindow<HWND>(hwnd, nullptr, [&](State& s, Window* w) -> HWND {
        if (command == GW_CHILD) {
            return w->children.empty() ? nullptr : w->children.front()->handle;
        }
        if (command == GW_OWNER) {
            return w->owner ? w->owner->handle : nullptr;
        }
        // Siblings are ordered front to back, so GW_HWNDFIRST is the topmost and GW_HWNDNEXT the
        // one just below w. At either end the result is null.
        auto& sibs = siblingsOf(s, w);
        auto it = std::find(sibs.begin(), sibs.end(), w);
        switch (command) {
        case GW_HWNDFIRST:
            return sibs.front()->handle;
        case GW_HWNDLAST:
            return sibs.back()->handle;
        case GW_HWNDNEXT:
            return it + 1 == sibs.end() ? nullptr : (*(it + 1))->handle;
        case GW_HWNDPREV:
            return it == sibs.begin() ? nullptr : (*(it - 1))->handle;
        }
        return nullptr;
    });
}

HWND GetDlgItem(HWND dialog, int id) {
    return withWindow<HWND>(dialog, nullptr, [&](State& s, Window* w) -> HWND {
        // Searches direct children only. If an id occurs twice, the child higher in the z-order is
        // returned.
        for (Window* c : w->children) {
            if (c->id == id) {
                return c->handle;
            }
        }
        return nullptr;
    });
}

int GetDlgCtrlID(HWND hwnd) {
    return withWindow(hwnd, 0, [](State&, Window* w) { return w->parent ? (int)w->id : 0; });
}

HWND GetDesktopWindow() {
    // Null stands for the screen elsewhere too: GetDC gives a screen DC for it, and
    // MapWindowPoints uses the origin 0,0.
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    return withWindow<DWORD>(hwnd, 0, [&](State& s, Window* w) -> DWORD {
        // A window found here belongs to this process. When the lookup fails, the result is 0 and
        // processId is not written.
        if (processId) {
            *processId = GetCurrentProcessId();
        }
        return w->threadId;
    });
}

namespace platform::win {
// Returns the topmost top-level window that passes each given filter, ignoring case; the caller
// holds the state lock. A null class or title matches anything.
HWND findLocal(State& s, LPCWSTR className, LPCWSTR windowName) {
    std::wstring cls = className && !IS_INTRESOURCE(className) ? lower(className) : L"";
    ATOM atom = className && IS_INTRESOURCE(className) ? (ATOM)(ULONG_PTR)className : 0;
    std::wstring title = windowName ? lower(windowName) : L"";
    for (Window* w : s.topLevel) {
        // A window being torn down must not be handed out as a match.
        if (w->destroying) {
            continue;
        }
        if (atom && w->cls->atom != atom) {
            continue;
        }
        if (!cls.empty() && lower(w->cls->name) != cls) {
            continue;
        }
        // Tests the pointer, not the string, so an empty title matches only windows without text.
        if (windowName && lower(w->text) != title) {
            continue;
        }
        return w->handle;
    }
    return nullptr;
}
} // namespace platform::win

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    State& s = state();
    {
        Lock lock(s.mu);
        // A local match wins. The inner block ends the lock before remoteFind is called.
        if (HWND h = findLocal(s, className, windowName)) {
            return h;
        }
    }
    if (className && IS_INTRESOURCE(className)) {
        return nullptr; // atoms mean nothing to other programs
    }
    return remoteFind(className, windowName);
}
