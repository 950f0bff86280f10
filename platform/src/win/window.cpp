// Window classes, and the creation and destruction of windows.
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "core.h"
#include "platform/display.h"
#include "platform/kernel.h"

namespace platform::win {

// The caller holds s.mu. A name may also be an atom, a small integer passed as a pointer. It must
// be tested for before the name is read as text, and is searched linearly because the map is keyed
// by lower-case name.
static std::shared_ptr<WindowClass> lookupClass(State& s, LPCWSTR name) {
    if (!name) {
        return nullptr;
    }
    if (IS_INTRESOURCE(name)) {
        for (auto& [key, cls] : s.classes) {
            if (cls->atom == (ATOM)(ULONG_PTR)name) {
                return cls;
            }
        }
        return nullptr;
    }
    auto it = s.classes.find(lower(name));
    return it == s.classes.end() ? nullptr : it->second;
}

} // namespace platform::win

using namespace platform::win;

// ---- classes ------------------------------------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = state();
    Lock lock(s.mu);
    // Names are unique without regard to case. The class keeps the spelling it was registered
    // with, and GetClassNameW returns that.
    std::wstring key = lower(wc->lpszClassName);
    if (s.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->atom = s.nextAtom++;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->wndExtra = wc->cbWndExtra > 0 ? wc->cbWndExtra : 0;
    cls->instance = wc->hInstance;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    s.classes[key] = cls;
    return cls->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    State& s = state();
    Lock lock(s.mu);
    auto cls = lookupClass(s, className);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (auto& [h, w] : s.windows) {
        if (w->cls == cls) {
            return FALSE; // still in use
        }
    }
    // className may have been an atom, so the key is built from the class's own name.
    s.classes.erase(lower(cls->name));
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, LPWNDCLASSW out) {
    State& s = state();
    Lock lock(s.mu);
    auto cls = lookupClass(s, className);
    if (!cls || !out) {
        return FALSE;
    }
    *out = WNDCLASSW{cls->style,  cls->proc,       0,       cls->wndExtra, cls->instance, nullptr,
                     cls->cursor, cls->background, nullptr, className};
    return TRUE;
}

int platform::win::copyText(const std::wstring& text, LPWSTR out, int maxCount) {
    if (!out || maxCount <= 0) {
        return 0;
    }
    // maxCount includes the terminating zero: "Button" with a maxCount of 4 gives "But" and
    // returns 3.
    int n = std::min((int)text.size(), maxCount - 1);
    std::copy(text.begin(), text.begin() + n, out);
    out[n] = 0;
    return n;
}

int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount) {
    State& s = state();
    Lock lock(s.mu);
    if (Window* w = find(s, hwnd)) {
        return copyText(w->cls->name, className, maxCount);
    }
    if (isRemote(hwnd)) {
        // The remote lookup reads files, so the State lock is released first.
        lock.unlock();
        std::wstring text, cls;
        if (remoteWindowText(hwnd, text, cls)) {
            return copyText(cls, className, maxCount);
        }
    }
    return 0;
}

// ---- creation and destruction -------------------------------------------------------------------------

void platform::win::publishIfDirty() {
    // Callers release the State lock first. The flag is cleared before publishing, so a change
    // made meanwhile sets it again and is picked up by a later call.
    State& s = state();
    bool dirty;
    {
        Lock lock(s.mu);
        dirty = s.publishDirty;
        s.publishDirty = false;
    }
    if (dirty) {
        publishTopLevel();
    }
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    State& s = state();
    Lock lock(s.mu);
    auto cls = lookupClass(s, className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentW = nullptr;
    Window* ownerW = nullptr;
    if (style & WS_CHILD) {
        // A child needs a living parent in this process; a proxy for a foreign window will not do.
        if (!(parentW = find(s, parent)) || parentW->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (parent) {
        Window* p = find(s, parent);
        // A foreign window is accepted as owner, but p is null then and so is the result of
        // topLevelOf: the new window simply has no owner here.
        if (!p && !isRemote(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Ownership goes to the top-level window, even when a child's handle was passed.
        ownerW = topLevelOf(p);
    }
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->handle = newHandle(s);
    w->cls = cls;
    w->queue = currentQueue(s);
    w->threadId = w->queue->threadId;
    // Kept invisible until the creation messages have been handled; ShowWindow at the end makes it
    // visible if the caller asked for that.
    w->style = style & ~(DWORD)WS_VISIBLE;
    if (!parentW) {
        w->style |= WS_CLIPSIBLINGS;
    }
    w->exStyle = exStyle;
    w->proc = cls->proc;
    w->instance = instance;
    w->extra.assign((size_t)cls->wndExtra, 0);
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
    // For a child window the menu argument carries its id.
    w->id = parentW ? (LONG_PTR)menu : 0;
    w->parent = parentW;
    w->owner = ownerW;
    // Only x is tested: when it asks for the default, y is ignored as well. Width decides for
    // height in the same way below.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = parentW ? 0 : platform::screenWidth();
        height = parentW ? 0 : platform::screenHeight();
    }
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    HWND h = w->handle;
    // The map takes ownership; w stays valid because the Window itself does not move. From here on
    // handlers can find the window by its handle.
    s.windows[h] = std::move(owned);
    if (parentW) {
        parentW->children.insert(parentW->children.begin(), w);
    } else {
        insertTopOfBand(s, w);
        keepOwnedAbove(s);
        s.publishDirty = true;
    }
    layoutChanged(s);

    // Carries the caller's original style, so handlers see WS_VISIBLE although the window does not
    // have it yet.
    CREATESTRUCTW cs{param,
                     instance,
                     menu,
                     parentW ? parentW->handle : (ownerW ? ownerW->handle : nullptr),
                     (int)w->height(),
                     (int)w->width(),
                     (int)w->rect.top,
                     (int)w->rect.left,
                     (LONG)style,
                     windowName,
                     className,
                     exStyle};
    // A zero result refuses the window, and a handler may also have destroyed it. What is left is
    // taken down in the regular way, and the top-level list is published if it changed.
    if (!callProc(lock, h, WM_NCCREATE, 0, (LPARAM)&cs) || !find(s, h)) {
        if ((w = find(s, h))) {
            destroyLocked(lock, w);
        }
        lock.unlock();
        publishIfDirty();
        return nullptr;
    }
    // Here the refusal is -1; any other result lets creation go on.
    if (callProc(lock, h, WM_CREATE, 0, (LPARAM)&cs) == -1 || !find(s, h)) {
        if ((w = find(s, h))) {
            destroyLocked(lock, w);
        }
        lock.unlock();
        publishIfDirty();
        return nullptr;
    }
    if (!(w = find(s, h))) {
        return nullptr;
    }
    callProc(lock, h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width(), w->height()));
    // Every handler may destroy the window, so w is fetched again before its rect is read.
    if (!(w = find(s, h))) {
        return nullptr;
    }
    callProc(lock, h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    lock.unlock();
    // The lock is released because ShowWindow and IsWindow are public calls made without it.
    // Children and windows with WS_EX_NOACTIVATE are shown without being activated.
    if ((style & WS_VISIBLE) && IsWindow(h)) {
        ShowWindow(h, parentW || (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    }
    publishIfDirty();
    return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window belongs to the queue of the thread that created it. The call passed to that thread
    // finds its own queue there and takes the direct path below.
    if (w->queue != currentQueue(s)) {
        // Destruction belongs to the owner's thread: the caller waits for it there.
        LRESULT r = runOnWindowThread(lock, w, [hwnd] { return (LRESULT)DestroyWindow(hwnd); });
        return (BOOL)r;
    }
    destroyLocked(lock, w);
    lock.unlock();
    publishIfDirty();
    return TRUE;
}
