// The implementation templates' shared code: binding objects to windows, the window and dialog
// procedures, window classes, CWindow helpers.
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/classlib.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace {

// Object of each bound window. Window procedures look their object up here; this stands in for the
// per-window thunk.
struct Bindings {
    std::mutex mu;
    std::unordered_map<HWND, CWindowImplRoot*> objects;
};
Bindings& bindings() {
    // Allocated once and never freed, so destructors of static objects can still unbind during
    // exit.
    static Bindings* b = new Bindings;
    return *b;
}

void bind(HWND hwnd, CWindowImplRoot* object) {
    std::lock_guard<std::mutex> g(bindings().mu);
    bindings().objects[hwnd] = object;
}
void unbind(HWND hwnd) {
    std::lock_guard<std::mutex> g(bindings().mu);
    bindings().objects.erase(hwnd);
}
// The lock covers the lookup, not the object: nothing here keeps the returned object alive.
CWindowImplRoot* bound(HWND hwnd) {
    std::lock_guard<std::mutex> g(bindings().mu);
    auto it = bindings().objects.find(hwnd);
    return it == bindings().objects.end() ? nullptr : it->second;
}

// The object whose window this thread is creating: its first message binds it.
thread_local CWindowImplRoot* tCreating = nullptr;

struct Creating {
    explicit Creating(CWindowImplRoot* o) { tCreating = o; }
    // Clears the pointer when creation fails before a first message, so that a later window can't
    // bind to this object by mistake.
    ~Creating() { tCreating = nullptr; }
};

CWindowImplRoot* takeCreating(HWND hwnd) {
    CWindowImplRoot* o = tCreating;
    if (!o) {
        return nullptr;
    }
    // Cleared before the message is handled: windows the object creates from its own first message
    // must not bind to it as well.
    tCreating = nullptr;
    // Handlers run before the creating call has returned, so the handle has to be set here.
    o->m_hWnd = hwnd;
    bind(hwnd, o);
    return o;
}

std::atomic<HINSTANCE> gResourceInstance{nullptr};

// For these messages the dialog procedure's return value is itself the result; for others the
// result goes into DWL_MSGRESULT. The range test covers the consecutive WM_CTLCOLOR ids.
bool answersDirectly(UINT m) {
    return m == WM_INITDIALOG || m == WM_VKEYTOITEM || m == WM_CHARTOITEM || m == WM_QUERYDRAGICON ||
           m == WM_COMPAREITEM || (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC);
}

// Makes the message current for the length of a call, remembering the one it interrupted.
struct CurrentScope {
    CurrentScope(CWindowImplRoot* o, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) : object(o) {
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        // Nested messages form a chain. When the outermost scope ends, m_pCurrentMsg is null
        // again, which finishIfGone takes as a sign that no call is using the object.
        msg.previous = o->m_pCurrentMsg;
        o->m_pCurrentMsg = &msg;
    }
    ~CurrentScope() { object->m_pCurrentMsg = msg.previous; }
    CWindowImplRoot* object;
    CCurrentMessage msg{};
};

// Once the window is gone and none of its messages is being processed: unbinds the object and gives it
// its final message (after which it may be gone). Answers whether that happened.
bool finishIfGone(CWindowImplRoot* self) {
    // When a WM_CLOSE handler destroys the window, the nested call for the last message stops here
    // because WM_CLOSE is still current; the outer call finishes the job as it unwinds.
    if (!(self->m_dwState & CWindowImplRoot::WINSTATE_DESTROYED) || self->m_pCurrentMsg) {
        return false;
    }
    HWND old = self->m_hWnd;
    // All state is reset before OnFinalMessage, since that call may delete the object and nothing
    // may touch it afterwards.
    self->m_hWnd = nullptr;
    self->m_dwState &= ~DWORD(CWindowImplRoot::WINSTATE_DESTROYED);
    unbind(old);
    self->OnFinalMessage(old);
    return true;
}

INT_PTR CALLBACK dialogThunk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CDialogImplBase*>(bound(hwnd));
    return self ? self->GetDialogProc()(self, message, wParam, lParam) : FALSE;
}

// Answers null when the resource is missing or smaller than a template header, and callers then
// create nothing.
const DLGTEMPLATE* findTemplate(WORD id) {
    HINSTANCE inst = classlibResourceInstance();
    HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW(id), RT_DIALOG);
    HGLOBAL mem = res ? LoadResource(inst, res) : nullptr;
    if (!mem || SizeofResource(inst, res) < sizeof(DLGTEMPLATE)) {
        return nullptr;
    }
    return static_cast<const DLGTEMPLATE*>(LockResource(mem));
}

} // namespace

HINSTANCE classlibResourceInstance() {
    HINSTANCE i = gResourceInstance.load();
    // Until an instance has been set, resources come from the main module.
    return i ? i : platform::mainModule();
}

void setClassLibResourceInstance(HINSTANCE instance) {
    gResourceInstance = instance;
}

CWindowImplRoot::~CWindowImplRoot() {
    if (m_hWnd) {
        unbind(m_hWnd); // an object that dies before its window leaves the window to its default handling
    }
}

// ---- windows ------------------------------------------------------------------------------------------

LRESULT CALLBACK CWindowImplBase::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The first message finds no binding, so it claims the object that createWindow left for this
    // thread. A window with neither gets default handling.
    auto* self = static_cast<CWindowImplBase*>(bound(hWnd));
    if (!self) {
        self = static_cast<CWindowImplBase*>(takeCreating(hWnd));
    }
    if (!self) {
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    LRESULT result = 0;
    {
        // The default procedure is part of the message: a window it destroys (WM_CLOSE) must not reach
        // OnFinalMessage, which may delete the object, before this call is done with it.
        CurrentScope current(self, hWnd, uMsg, wParam, lParam);
        if (!self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0)) {
            result = self->DefWindowProc(uMsg, wParam, lParam);
        }
    }
    // WM_NCDESTROY is the last message a window receives, so the object is marked only after its
    // handlers have run.
    if (uMsg == WM_NCDESTROY) {
        self->m_dwState |= WINSTATE_DESTROYED;
    }
    // self may be deleted by this call; only the local result is used after it.
    finishIfGone(self);
    return result;
}

HWND CWindowImplBase::createWindow(const wchar_t* className, HWND parent, const RECT& rect, LPCWSTR name,
                                   DWORD style, DWORD exStyle, UINT id, LPVOID param) {
    if (!className) {
        return nullptr;
    }
    // Set before the call because the first messages arrive while CreateWindowExW is still
    // running.
    Creating creating(this);
    HWND h = CreateWindowExW(exStyle, className, name, style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, (HMENU)(ULONG_PTR)id, nullptr, param);
    return h ? h : (m_hWnd = nullptr);
}

BOOL CWindowImplBase::SubclassWindow(HWND hWnd) {
    // One object serves one window at a time, so an object that already has a handle is refused.
    if (m_hWnd || !::IsWindow(hWnd)) {
        return FALSE;
    }
    m_hWnd = hWnd;
    // Bound before the procedure is swapped, so that WindowProc finds the object from its first
    // message on.
    bind(hWnd, this);
    // The former procedure is kept so that UnsubclassWindow can put it back.
    m_pfnSuperWindowProc = (WNDPROC)::SetWindowLongPtrW(hWnd, GWL_WNDPROC, (LONG_PTR)WindowProc);
    return TRUE;
}

HWND CWindowImplBase::UnsubclassWindow() {
    HWND h = m_hWnd;
    if (!h) {
        return nullptr;
    }
    ::SetWindowLongPtrW(h, GWL_WNDPROC, (LONG_PTR)m_pfnSuperWindowProc);
    m_pfnSuperWindowProc = ::DefWindowProcW;
    unbind(h);
    m_hWnd = nullptr;
    return h;
}

const wchar_t* CWndClassInfo::Register(WNDPROC proc) {
    // The name is settled on the first call and reused later. An unnamed class takes the next
    // number, such as KivoClass:1.
    if (registered.empty()) {
        if (name) {
            registered = name;
        } else {
            static std::atomic<int> counter{0};
            wchar_t buf[40];
            _snwprintf(buf, 40, L"KivoClass:%d", ++counter);
            registered = buf;
        }
    }
    WNDCLASSW wc{};
    // A class that already exists under this name is accepted as it is: its procedure, style and
    // background are not replaced.
    if (!GetClassInfoW(nullptr, registered.c_str(), &wc)) {
        wc = WNDCLASSW{};
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = background ? (HBRUSH)(ULONG_PTR)background : nullptr;
        wc.lpszClassName = registered.c_str();
        if (!RegisterClassW(&wc)) {
            return nullptr;
        }
    }
    return registered.c_str();
}

// ---- dialogs ------------------------------------------------------------------------------------------

INT_PTR CDialogImplBase::DialogProc(CDialogImplBase* self, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Copied now, because finishIfGone clears m_hWnd and may end the object's life.
    HWND hwnd = self->m_hWnd;
    LRESULT result = 0;
    BOOL handled;
    {
        CurrentScope current(self, hwnd, uMsg, wParam, lParam);
        handled = self->ProcessWindowMessage(hwnd, uMsg, wParam, lParam, result, 0);
    }
    INT_PTR answer = FALSE;
    if (handled) {
        if (answersDirectly(uMsg)) {
            answer = result;
        } else {
            // A handler may have destroyed the dialog, and then there is no window left to store a
            // result in.
            if (!(self->m_dwState & WINSTATE_DESTROYED)) {
                ::SetWindowLongPtrW(hwnd, DWL_MSGRESULT, result);
            }
            answer = TRUE;
        }
    } else if (uMsg == WM_FINALMESSAGE) {
        self->m_dwState |= WINSTATE_DESTROYED;
    }
    // In a dialog closed by a command, WM_FINALMESSAGE arrives while that command is still
    // current, so it only sets the flag. The command's own call reaches this line afterwards and
    // finishes.
    if (finishIfGone(self)) {
        return answer;
    }
    // Sent after the scope above has closed; inside it, WM_DESTROY itself would count as current
    // and hold back the finish.
    if (uMsg == WM_DESTROY) {
        ::SendMessageW(hwnd, WM_FINALMESSAGE, 0, 0); // the object may be gone after this
    }
    return answer;
}

INT_PTR CALLBACK CDialogImplBase::StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Serves the first message only: it binds the object, installs dialogThunk as the dialog
    // procedure and passes the same message on so that it isn't lost.
    CWindowImplRoot* o = takeCreating(hWnd);
    if (!o) {
        return FALSE;
    }
    ::SetWindowLongPtrW(hWnd, DWL_DLGPROC, (LONG_PTR)dialogThunk);
    return dialogThunk(hWnd, uMsg, wParam, lParam);
}

HWND CDialogImplBase::createFromTemplate(WORD templateId, HWND parent, LPARAM initParam) {
    const DLGTEMPLATE* t = findTemplate(templateId);
    if (!t) {
        return nullptr;
    }
    Creating creating(this);
    HWND h = CreateDialogIndirectParamW(classlibResourceInstance(), t, parent, StartDialogProc, initParam);
    return h ? h : (m_hWnd = nullptr);
}

INT_PTR CDialogImplBase::runFromTemplate(WORD templateId, HWND parent, LPARAM initParam) {
    const DLGTEMPLATE* t = findTemplate(templateId);
    if (!t) {
        // The same value DialogBoxIndirectParamW gives on failure, so callers have one case to
        // test.
        return -1;
    }
    Creating creating(this);
    return DialogBoxIndirectParamW(classlibResourceInstance(), t, parent, StartDialogProc, initParam);
}

// ---- CWindow ------------------------------------------------------------------------------------------

BOOL CWindow::GetWindowTextW(CStringW& text) const {
    int n = ::GetWindowTextLengthW(m_hWnd);
    // Room for n characters; the terminator written by the n + 1 below lands in the string's own
    // terminator slot. ReleaseBuffer then cuts the text at the first null.
    wchar_t* buf = text.GetBuffer(n);
    ::GetWindowTextW(m_hWnd, buf, n + 1);
    text.ReleaseBuffer();
    // Reports whether the window exists, so an empty title still gives TRUE.
    return ::IsWindow(m_hWnd);
}

BOOL CWindow::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    // Bits are removed first and added second, so a bit named in both ends up set.
    DWORD style = GetStyle(), changed = (style & ~remove) | add;
    if (changed == style) {
        return FALSE;
    }
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG_PTR(changed));
    // Lets a caller pass SWP_FRAMECHANGED, for example, so the new style shows; with 0 the window
    // isn't told.
    if (flags) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

BOOL CWindow::CenterWindow(HWND center) {
    RECT r, c;
    if (!::GetWindowRect(m_hWnd, &r)) {
        return FALSE;
    }
    if (!center) {
        // Without a given window a child is centred in its parent, and any other window falls to
        // the screen rectangle below.
        center = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : nullptr;
    }
    if (!center || !::GetWindowRect(center, &c)) {
        c = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    // Worked out in screen coordinates: a window 200 wide over an area from 0 to 480 gets x = 140.
    POINT p{c.left + (c.right - c.left - w) / 2, c.top + (c.bottom - c.top - h) / 2};
    // A child's position is relative to its parent's client area, hence the conversion.
    if (GetStyle() & WS_CHILD) {
        ::ScreenToClient(::GetParent(m_hWnd), &p);
    }
    return ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
