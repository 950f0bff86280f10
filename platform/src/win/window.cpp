// Classes, windows, the window tree and z-order, geometry and window longs.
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

HWND newHandle(State& s) {
    HWND h = (HWND)s.nextHandle;
    s.nextHandle += 4;
    return h;
}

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
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

RECT screenRect(const Window* w) {
    POINT o = clientOrigin(w);
    return RECT{o.x, o.y, o.x + w->width(), o.y + w->height()};
}

std::vector<Window*>& siblingsOf(State& s, Window* w) {
    return w->parent ? w->parent->children : s.topLevel;
}

void layoutChanged(State& s) {
    ++s.layoutSerial;
}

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

static bool topmost(const Window* w) {
    return (w->exStyle & WS_EX_TOPMOST) != 0;
}

// Owned windows stay directly above their owners (and share a topmost owner's band).
void keepOwnedAbove(State& s) {
    auto& list = s.topLevel;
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

static void insertTopOfBand(State& s, Window* w) {
    auto& list = s.topLevel;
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
static bool reorder(State& s, Window* w, HWND after) {
    auto& sibs = siblingsOf(s, w);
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
        w->exStyle &= ~WS_EX_TOPMOST;
        sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
        sibs.push_back(w);
    } else {
        Window* a = find(s, after);
        if (a && !a->parent && a != w) {
            sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
            if (topmost(a)) {
                w->exStyle |= WS_EX_TOPMOST;
            } else {
                w->exStyle &= ~WS_EX_TOPMOST;
            }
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

static void hideLocked(Lock& lock, Window* w) {
    State& s = state();
    HWND h = w->handle;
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
        activateNext(lock, find(s, h));
    }
}

static void showLocked(State& s, Window* w) {
    w->style |= WS_VISIBLE;
    layoutChanged(s);
    invalidateTree(s, w, true);
    if (!w->parent) {
        s.publishDirty = true;
    }
}

// ---- destruction --------------------------------------------------------------------------------------

static void removeWindow(State& s, Window* w) {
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
    s.windows.erase(h);
}

// Removes a window and all below it without a message (their thread is gone) and repaints what it covered.
void discardTree(State& s, Window* w) {
    Region fp = footprint(s, w);
    std::function<void(Window*)> remove = [&](Window* x) {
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
    for (HWND o : owned) {
        if (Window* ow = find(s, o)) {
            destroyLocked(lock, ow);
        }
    }
    if (!(w = find(s, h))) {
        return;
    }
    if (w->style & WS_VISIBLE) {
        hideLocked(lock, w);
    } else if (s.active == h) {
        activateNext(lock, w);
    }
    if (!(w = find(s, h))) {
        return;
    }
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

using namespace platform::win;

// ---- classes ------------------------------------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = state();
    Lock lock(s.mu);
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

static int copyText(const std::wstring& text, LPWSTR out, int maxCount) {
    if (!out || maxCount <= 0) {
        return 0;
    }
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
        lock.unlock();
        std::wstring text, cls;
        if (remoteWindowText(hwnd, text, cls)) {
            return copyText(cls, className, maxCount);
        }
    }
    return 0;
}

// ---- creation and destruction -------------------------------------------------------------------------

static void publishIfDirty() {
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
        if (!(parentW = find(s, parent)) || parentW->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (parent) {
        Window* p = find(s, parent);
        if (!p && !isRemote(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        ownerW = topLevelOf(p);
    }
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->handle = newHandle(s);
    w->cls = cls;
    w->queue = currentQueue(s);
    w->threadId = w->queue->threadId;
    w->style = style & ~(DWORD)WS_VISIBLE;
    if (!parentW) {
        w->style |= WS_CLIPSIBLINGS;
    }
    w->exStyle = exStyle;
    w->proc = cls->proc;
    w->instance = instance;
    w->extra.assign((size_t)cls->wndExtra, 0);
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
    w->id = parentW ? (LONG_PTR)menu : 0;
    w->parent = parentW;
    w->owner = ownerW;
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
    s.windows[h] = std::move(owned);
    if (parentW) {
        parentW->children.insert(parentW->children.begin(), w);
    } else {
        insertTopOfBand(s, w);
        keepOwnedAbove(s);
        s.publishDirty = true;
    }
    layoutChanged(s);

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
    if (!callProc(lock, h, WM_NCCREATE, 0, (LPARAM)&cs) || !find(s, h)) {
        if ((w = find(s, h))) {
            destroyLocked(lock, w);
        }
        lock.unlock();
        publishIfDirty();
        return nullptr;
    }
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
    if (!(w = find(s, h))) {
        return nullptr;
    }
    callProc(lock, h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    lock.unlock();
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

// ---- queries ------------------------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) {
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
    return withWindow(hwnd, FALSE, [](State&, Window* w) { return visibleChain(w) ? TRUE : FALSE; });
}

BOOL IsWindowEnabled(HWND hwnd) {
    return withWindow(hwnd, FALSE, [](State&, Window* w) { return (w->style & WS_DISABLED) ? FALSE : TRUE; });
}

BOOL IsIconic(HWND hwnd) {
    return withWindow(hwnd, FALSE, [](State&, Window* w) { return w->minimized ? TRUE : FALSE; });
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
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
        if (Window* c = find(s, s.capture); c && isDescendant(w, c)) {
            s.capture = nullptr;
        }
        if (Window* f = find(s, s.focus); f && isDescendant(w, f)) {
            setFocusLocked(lock, nullptr);
        }
    }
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
    return (w->style & WS_POPUP) && w->owner ? w->owner->handle : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    Window* p = find(s, newParent);
    if (!w || !w->parent || !p || isDescendant(w, p)) {
        return nullptr;
    }
    HWND old = w->parent->handle;
    Region fp = footprint(s, w);
    auto& sibs = w->parent->children;
    sibs.erase(std::remove(sibs.begin(), sibs.end(), w), sibs.end());
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    layoutChanged(s);
    exposeArea(s, fp, w);
    invalidateTree(s, w, true);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    return withWindow<HWND>(hwnd, nullptr, [&](State& s, Window* w) -> HWND {
        if (flags == GA_PARENT) {
            return w->parent ? w->parent->handle : nullptr;
        }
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
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    return withWindow<DWORD>(hwnd, 0, [&](State& s, Window* w) -> DWORD {
        if (processId) {
            *processId = GetCurrentProcessId();
        }
        return w->threadId;
    });
}

namespace platform::win {
HWND findLocal(State& s, LPCWSTR className, LPCWSTR windowName) {
    std::wstring cls = className && !IS_INTRESOURCE(className) ? lower(className) : L"";
    ATOM atom = className && IS_INTRESOURCE(className) ? (ATOM)(ULONG_PTR)className : 0;
    std::wstring title = windowName ? lower(windowName) : L"";
    for (Window* w : s.topLevel) {
        if (w->destroying) {
            continue;
        }
        if (atom && w->cls->atom != atom) {
            continue;
        }
        if (!cls.empty() && lower(w->cls->name) != cls) {
            continue;
        }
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
        if (HWND h = findLocal(s, className, windowName)) {
            return h;
        }
    }
    if (className && IS_INTRESOURCE(className)) {
        return nullptr; // atoms mean nothing to other programs
    }
    return remoteFind(className, windowName);
}

// ---- placement ----------------------------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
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
            if ((w = find(s, hwnd)) && (w->style & WS_VISIBLE)) {
                hideLocked(lock, w);
            }
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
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
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
        return FALSE;
    }
    Region before = footprint(s, w);
    RECT old = w->rect;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (!(flags & SWP_NOMOVE)) {
        w->rect.right = x + w->width();
        w->rect.bottom = y + w->height();
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::max(cx, 0);
        w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = (old.right - old.left) != w->width() || (old.bottom - old.top) != w->height();
    bool zChanged = !(flags & SWP_NOZORDER) && reorder(s, w, after);
    if (flags & SWP_SHOWWINDOW) {
        w->style |= WS_VISIBLE;
    }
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
    if ((w = find(s, hwnd)) && moved) {
        sendLocked(lock, hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    }
    if ((w = find(s, hwnd))) {
        if (hidden && s.active == hwnd) {
            activateNext(lock, w);
        } else if (visible && !(flags & SWP_NOACTIVATE) && !w->parent && !(w->exStyle & WS_EX_NOACTIVATE)) {
            activate(lock, w, WA_ACTIVE);
        }
    }
    lock.unlock();
    publishIfDirty();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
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
    if ((from && !a) || (to && !b)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    POINT oa = a ? clientOrigin(a) : POINT{0, 0};
    POINT ob = b ? clientOrigin(b) : POINT{0, 0};
    LONG dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

// ---- window longs -------------------------------------------------------------------------------------

// Extra bytes hold pointer-sized values where there is room for one, else a LONG.
static bool extraSlot(Window* w, int index, size_t& size) {
    if (index < 0) {
        return false;
    }
    size_t at = (size_t)index;
    if (at + sizeof(LONG_PTR) <= w->extra.size()) {
        size = sizeof(LONG_PTR);
    } else if (at + sizeof(LONG) <= w->extra.size()) {
        size = sizeof(LONG);
    } else {
        return false;
    }
    return true;
}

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
        return (LONG_PTR)(w->parent ? w->parent->handle : (w->owner ? w->owner->handle : nullptr));
    }
    size_t size = 0;
    if (!extraSlot(w, index, size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == sizeof(LONG_PTR)) {
        LONG_PTR v;
        memcpy(&v, &w->extra[(size_t)index], sizeof v);
        return v;
    }
    LONG v;
    memcpy(&v, &w->extra[(size_t)index], sizeof v);
    return v;
}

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
        layoutChanged(s);
        return old;
    case GWL_EXSTYLE:
        old = (LONG_PTR)(LONG)w->exStyle;
        w->exStyle = (DWORD)value;
        layoutChanged(s);
        return old;
    case GWL_WNDPROC:
        old = (LONG_PTR)w->proc;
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
        if (!w->parent) {
            old = (LONG_PTR)(w->owner ? w->owner->handle : nullptr);
            w->owner = topLevelOf(find(s, (HWND)value));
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
    BOOL ok = (BOOL)SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : L""));
    publishIfDirty();
    return ok;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount) {
    if (text && maxCount > 0) {
        text[0] = 0;
    }
    State& s = state();
    Lock lock(s.mu);
    Window* w = find(s, hwnd);
    if (!w) {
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
