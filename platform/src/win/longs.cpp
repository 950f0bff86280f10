// Window longs (styles, the procedure, user data and extra bytes) and window text.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "core.h"
#include "platform/display.h"
#include "platform/kernel.h"

using namespace platform::win;

// ---- window longs -------------------------------------------------------------------------------------

// Extra bytes hold pointer-sized values where there is room for one, else a LONG.
static bool extraSlot(Window* w, int index, size_t& size) {
    // A negative index must be refused before the cast: as a size_t it becomes huge, and adding
    // the slot size could wrap it round to a small offset that passes the room checks.
    if (index < 0) {
        return false;
    }
    size_t at = (size_t)index;
    // The width follows from the room left, not from the caller. With 12 extra bytes, an 8-byte
    // LONG_PTR and a 4-byte LONG, index 4 gets a pointer (4 + 8 = 12), index 8 gets a LONG (8 + 4
    // = 12) and index 9 is refused.
    if (at + sizeof(LONG_PTR) <= w->extra.size()) {
        size = sizeof(LONG_PTR);
    } else if (at + sizeof(LONG) <= w->extra.size()) {
        size = sizeof(LONG);
    } else {
        return false;
    }
    return true;
}

// Zero can be a stored value as well as the failure answer, so the last error is set on the
// failing paths to tell a caller which it was.
LONG_PTR GetWindowLongW(HWND hwnd, int index) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        // The cast through LONG keeps the sign, so a style with its top bit set comes back
        // negative where LONG_PTR is wider.
        return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG_PTR)(LONG)w->exStyle;
    case GWL_WNDPROC:
        return (LONG_PTR)w->proc;
    case GWL_USERDATA:
        return w->userData;
    case GWL_ID:
        return w->id;
    case GWL_HINSTANCE:
        return (LONG_PTR)w->instance;
    case GWL_HWNDPARENT:
        // A parent wins over an owner; the owner's handle is given only for a window that has no
        // parent.
        return (LONG_PTR)(w->parent ? w->parent->handle : (w->owner ? w->owner->handle : nullptr));
    }
    size_t size = 0;
    if (!extraSlot(w, index, size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == sizeof(LONG_PTR)) {
        LONG_PTR v;
        // The index may be any byte offset, so the value is copied out instead of being read
        // through a possibly misaligned pointer.
        memcpy(&v, &w->extra[(size_t)index], sizeof v);
        return v;
    }
    LONG v;
    memcpy(&v, &w->extra[(size_t)index], sizeof v);
    return v;
}

// Swaps one value under the state lock and returns the previous one. An index that the switch
// doesn't name goes to the extra bytes, with the slot width GetWindowLongW uses for it.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
        old = (LONG_PTR)(LONG)w->style;
        w->style = (DWORD)value;
        // The style holds WS_VISIBLE, which decides whether the paint walk enters this window at
        // all, so a change counts as a layout change.
        layoutChanged(s);
        return old;
    case GWL_EXSTYLE:
        old = (LONG_PTR)(LONG)w->exStyle;
        w->exStyle = (DWORD)value;
        layoutChanged(s);
        return old;
    case GWL_WNDPROC:
        old = (LONG_PTR)w->proc;
        // A null value leaves the current procedure in place but still returns it.
        if (value) {
            w->proc = (WNDPROC)value;
        }
        return old;
    case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    case GWL_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWL_HINSTANCE:
        old = (LONG_PTR)w->instance;
        w->instance = (HINSTANCE)value;
        return old;
    case GWL_HWNDPARENT:
        // Only a window without a parent takes a new owner. For a child nothing changes and the
        // answer is 0.
        if (!w->parent) {
            old = (LONG_PTR)(w->owner ? w->owner->handle : nullptr);
            w->owner = topLevelOf(find(s, (HWND)value));
            // If the lookup leads back to this same window, the owner is cleared, so a window
            // never becomes its own owner here.
            if (w->owner == w) {
                w->owner = nullptr;
            }
            keepOwnedAbove(s);
            layoutChanged(s);
        }
        return old;
    }
    size_t size = 0;
    if (!extraSlot(w, index, size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == sizeof(LONG_PTR)) {
        memcpy(&old, &w->extra[(size_t)index], sizeof old);
        memcpy(&w->extra[(size_t)index], &value, sizeof value);
    } else {
        // A short slot stores only the low part of the value, and the old content is widened again
        // with its sign.
        LONG o, v = (LONG)value;
        memcpy(&o, &w->extra[(size_t)index], sizeof o);
        memcpy(&w->extra[(size_t)index], &v, sizeof v);
        old = o;
    }
    return old;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// ---- text ---------------------------------------------------------------------------------------------

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    // The text travels as a message so that the window's procedure sees it first; it is stored
    // once that reaches DefWindowProcW. Null becomes an empty string, so the procedure gets a real
    // pointer.
    BOOL ok = (BOOL)SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : L""));
    publishIfDirty();
    return ok;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    // Terminating the buffer first means that a path which copies nothing still leaves an empty
    // string.
    if (text && maxCount > 0) {
        text[0] = 0;
    }
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        // The remote test needs the state, but the lock is dropped before the other side is asked
        // for its text.
        bool remote = isRemote(hwnd);
        lock.unlock();
        std::wstring t, cls;
        return remote && remoteWindowText(hwnd, t, cls) ? copyText(t, text, maxCount) : 0;
    }
    // Another thread's window answers from its stored text, as the handset does, so nobody blocks.
    if (w->queue != currentQueue(s)) {
        return copyText(w->text, text, maxCount);
    }
    return (int)sendLocked(lock, hwnd, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

int GetWindowTextLengthW(HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return 0;
    }
    if (w->queue != currentQueue(s)) {
        return (int)w->text.size();
    }
    return (int)sendLocked(lock, hwnd, WM_GETTEXTLENGTH, 0, 0);
}

// Stores the window text (the default handling of WM_SETTEXT).
namespace platform::win {
void storeText(HWND hwnd, LPCWSTR text) {
    State& s = state();
    Lock lock(s.mu);
    if (Window* w = find(s, hwnd)) {
        w->text = text ? text : L"";
        // Only a window without a parent marks the state for publishing; SetWindowTextW then calls
        // publishIfDirty once the send has returned.
        if (!w->parent) {
            s.publishDirty = true;
        }
    }
}
int loadText(HWND hwnd, LPWSTR out, int maxCount, bool lengthOnly) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return 0;
    }
    return lengthOnly ? (int)w->text.size() : copyText(w->text, out, maxCount);
}
} // namespace platform::win
