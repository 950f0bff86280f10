// The class library of the handset's compiler: CWindow, window and dialog implementation templates with
// message maps, and the wide CString.
//
//     class CMyDialog : public CDialogImpl<CMyDialog> {
//     public:
//         enum { IDD = 365 };
//         BEGIN_MSG_MAP(CMyDialog)
//             MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
//             COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
//             CHAIN_MSG_MAP(CBaseDialog)
//         END_MSG_MAP()
//         LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& bHandled);
//         LRESULT OnCancel(WORD code, WORD id, HWND control, BOOL& bHandled);
//     };
//
// Rules callers rely on:
// - The object is bound to its window before the window's first message reaches the message map.
// - A message the map does not handle goes to the default procedure (DefWindowProcW, the subclassed
//   window's own procedure, or for dialogs the default dialog handling).
// - After the window is gone the object's OnFinalMessage runs once, after the outermost message of the
//   window being processed has returned; the object may delete itself there. Windows end with
//   WM_NCDESTROY; dialogs, as on the handset, with WM_FINALMESSAGE (0x7FFF), which the dialog procedure
//   sends itself after WM_DESTROY.
// - A dialog procedure (GetDialogProc) is called with the object in place of the window handle; the
//   default one stores handled results in DWL_MSGRESULT except for the messages answered directly
//   (see platform/dialog.h).
// - Dialog templates are found in classlibResourceInstance() (the program's module unless set).
#pragma once

#include <cstdarg>
#include <string>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h" // LoadString is LoadStringW, for CString::LoadString too
#include "platform/win.h"

#define WM_FINALMESSAGE 0x7FFF

// ---- CString ------------------------------------------------------------------------------------------
// A wide string; Format uses the handset's printf rules (%s takes wide text in a wide format).
class CStringW {
public:
    CStringW() = default;
    CStringW(const CStringW&) = default;
    CStringW(CStringW&&) = default;
    CStringW(const wchar_t* text) : _s(text ? text : L"") {}
    CStringW(const wchar_t* text, int length)
        : _s(text ? std::wstring(text, size_t(length < 0 ? 0 : length)) : L"") {}
    CStringW(wchar_t ch, int repeat = 1) : _s(size_t(repeat < 0 ? 0 : repeat), ch) {}
    explicit CStringW(const std::wstring& s) : _s(s) {}

    CStringW& operator=(const CStringW&) = default;
    CStringW& operator=(CStringW&&) = default;
    CStringW& operator=(const wchar_t* text) {
        _s = text ? text : L"";
        return *this;
    }
    CStringW& operator=(wchar_t ch) {
        _s.assign(1, ch);
        return *this;
    }

    int GetLength() const { return int(_s.size()); }
    bool IsEmpty() const { return _s.empty(); }
    void Empty() { _s.clear(); }
    wchar_t GetAt(int i) const { return _s.at(size_t(i)); }
    void SetAt(int i, wchar_t ch) { _s.at(size_t(i)) = ch; }
    wchar_t operator[](int i) const { return GetAt(i); }
    const wchar_t* GetString() const { return _s.c_str(); }
    operator const wchar_t*() const { return _s.c_str(); }
    const std::wstring& str() const { return _s; }

    CStringW& operator+=(const CStringW& s) {
        _s += s._s;
        return *this;
    }
    CStringW& operator+=(const wchar_t* s) {
        if (s) {
            _s += s;
        }
        return *this;
    }
    CStringW& operator+=(wchar_t ch) {
        _s += ch;
        return *this;
    }
    friend CStringW operator+(const CStringW& a, const CStringW& b) { return CStringW(a._s + b._s); }
    friend CStringW operator+(const CStringW& a, const wchar_t* b) { return CStringW(a._s + (b ? b : L"")); }
    friend CStringW operator+(const wchar_t* a, const CStringW& b) { return CStringW((a ? a : L"") + b._s); }
    friend CStringW operator+(const CStringW& a, wchar_t b) { return CStringW(a._s + b); }
    friend bool operator==(const CStringW& a, const CStringW& b) { return a._s == b._s; }
    friend bool operator==(const CStringW& a, const wchar_t* b) { return a._s == (b ? b : L""); }
    friend bool operator!=(const CStringW& a, const CStringW& b) { return a._s != b._s; }
    friend bool operator!=(const CStringW& a, const wchar_t* b) { return !(a == b); }
    friend bool operator<(const CStringW& a, const CStringW& b) { return a._s < b._s; }

    int Compare(const wchar_t* s) const;
    int CompareNoCase(const wchar_t* s) const;

    void Format(const wchar_t* format, ...);
    void AppendFormat(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

    // A writable buffer of at least minLength characters (and the terminator); ReleaseBuffer ends the
    // writing: the text is cut at newLength, or at its first terminator when newLength is -1.
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CStringW Left(int count) const;
    CStringW Right(int count) const;
    CStringW Mid(int first, int count = -1) const;
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int Replace(const wchar_t* from, const wchar_t* to);
    int Replace(wchar_t from, wchar_t to);
    int Insert(int index, const wchar_t* s);
    int Delete(int index, int count = 1);
    CStringW& Trim();
    CStringW& TrimLeft();
    CStringW& TrimRight();
    CStringW& MakeUpper();
    CStringW& MakeLower();
    // The string table's text (LoadStringW of the resource instance); false when there is none.
    BOOL LoadString(UINT id);

private:
    std::wstring _s;
};
typedef CStringW CString;

// ---- CWindow ------------------------------------------------------------------------------------------
class CWindow {
public:
    HWND m_hWnd = nullptr;

    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}
    CWindow& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    HWND Create(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR name = nullptr, DWORD style = 0,
                DWORD exStyle = 0, UINT id = 0, LPVOID param = nullptr) {
        m_hWnd =
            ::CreateWindowExW(exStyle, className, name, style, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent, (HMENU)(ULONG_PTR)id, nullptr, param);
        return m_hWnd;
    }
    BOOL DestroyWindow() {
        if (!::DestroyWindow(m_hWnd)) {
            return FALSE;
        }
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND after, const RECT* rect, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, flags);
    }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL ClientToScreen(LPPOINT point) const { return ::ClientToScreen(m_hWnd, point); }
    BOOL ScreenToClient(LPPOINT point) const { return ::ScreenToClient(m_hWnd, point); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetParent(HWND parent) { return ::SetParent(m_hWnd, parent); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HWND SetCapture() { return ::SetCapture(m_hWnd); }
    BOOL SetWindowTextW(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    int GetWindowTextW(LPWSTR text, int maxCount) const { return ::GetWindowTextW(m_hWnd, text, maxCount); }
    BOOL GetWindowTextW(CStringW& text) const;
    int GetWindowTextLengthW() const { return ::GetWindowTextLengthW(m_hWnd); }
    BOOL SetDlgItemTextW(int id, LPCWSTR text) { return ::SetDlgItemTextW(m_hWnd, id, text); }
    LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
    DWORD GetStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    LONG_PTR GetWindowLongPtrW(int index) const { return ::GetWindowLongW(m_hWnd, index); }
    LONG_PTR SetWindowLongPtrW(int index, LONG_PTR value) { return ::SetWindowLongW(m_hWnd, index, value); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessageW(WM_SETFONT, (WPARAM)font, redraw); }
    HFONT GetFont() { return (HFONT)SendMessageW(WM_GETFONT); }
    BOOL CenterWindow(HWND center = nullptr);
};

// ---- message maps -------------------------------------------------------------------------------------
class CMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;

protected:
    ~CMessageMap() = default;
};

#define BEGIN_MSG_MAP(theClass)                                                                              \
public:                                                                                                      \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0) {                                                        \
        BOOL bHandled = TRUE;                                                                                \
        (void)hWnd;                                                                                          \
        (void)uMsg;                                                                                          \
        (void)wParam;                                                                                        \
        (void)lParam;                                                                                        \
        (void)lResult;                                                                                       \
        (void)bHandled;                                                                                      \
        switch (dwMsgMapID) {                                                                                \
        case 0:

#define ALT_MSG_MAP(msgMapID)                                                                                \
    break;                                                                                                   \
    case msgMapID:

#define MESSAGE_HANDLER(msg, func)                                                                           \
    if (uMsg == (msg)) {                                                                                     \
        bHandled = TRUE;                                                                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                                       \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                                                           \
        bHandled = TRUE;                                                                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_HANDLER(id, code, func)                                                                      \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                          \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                              \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_ID_HANDLER(id, func)                                                                         \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                                      \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                              \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_CODE_HANDLER(code, func)                                                                     \
    if (uMsg == WM_COMMAND && (code) == HIWORD(wParam)) {                                                    \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                              \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                         \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {                   \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                              \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define CHAIN_MSG_MAP(theChainClass)                                                                         \
    {                                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                        \
            return TRUE;                                                                                     \
    }

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                           \
    {                                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))              \
            return TRUE;                                                                                     \
    }

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                                 \
    {                                                                                                        \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                      \
            return TRUE;                                                                                     \
    }

#define END_MSG_MAP()                                                                                        \
    break;                                                                                                   \
    default:                                                                                                 \
        break;                                                                                               \
        }                                                                                                    \
        return FALSE;                                                                                        \
        }

// ---- implementation bases -----------------------------------------------------------------------------
// The message being processed, linked to the one it interrupted.
struct CCurrentMessage : MSG {
    const CCurrentMessage* previous = nullptr;
};

class CWindowImplRoot : public CWindow, public CMessageMap {
public:
    enum { WINSTATE_DESTROYED = 0x00000001 };
    const CCurrentMessage* m_pCurrentMsg = nullptr;
    DWORD m_dwState = 0;

    virtual ~CWindowImplRoot();
    // Runs once after the window is gone; the object may delete itself here.
    virtual void OnFinalMessage(HWND hWnd) {}
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }
};

class CWindowImplBase : public CWindowImplRoot {
public:
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    // The window's procedure for every window of an implementation class (and for subclassed windows).
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return ::CallWindowProcW(m_pfnSuperWindowProc, m_hWnd, uMsg, wParam, lParam);
    }
    LRESULT DefWindowProc() {
        const MSG* m = m_pCurrentMsg;
        return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
    }
    // Takes over an existing window: its procedure becomes the default procedure.
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

protected:
    HWND createWindow(const wchar_t* className, HWND parent, const RECT& rect, LPCWSTR name, DWORD style,
                      DWORD exStyle, UINT id, LPVOID param);
};

// A window class of the implementation: automatic name when none is given.
struct CWndClassInfo {
    const wchar_t* name;
    UINT style;
    int background; // COLOR_x + 1, or 0
    std::wstring registered;
    // Registers the class when it is not (again after a reset of the window system); answers its name.
    const wchar_t* Register(WNDPROC proc);
};

#define DECLARE_WND_CLASS_EX(className, classStyle, backgroundColor)                                         \
    static CWndClassInfo& GetWndClassInfo() {                                                                \
        static CWndClassInfo info{className, classStyle, (backgroundColor) + 1, {}};                         \
        return info;                                                                                         \
    }
#define DECLARE_WND_CLASS(className)                                                                         \
    DECLARE_WND_CLASS_EX(className, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

template <class T, class TBase = CWindow> class CWindowImpl : public CWindowImplBase {
public:
    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND parent, const RECT& rect, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT id = 0, LPVOID param = nullptr) {
        const wchar_t* cls = T::GetWndClassInfo().Register(WindowProc);
        return createWindow(cls, parent, rect, name, style, exStyle, id, param);
    }
};

class CDialogImplBase : public CWindowImplRoot {
public:
    typedef INT_PTR (*DialogProcType)(CDialogImplBase* self, UINT uMsg, WPARAM wParam, LPARAM lParam);

    virtual DialogProcType GetDialogProc() { return DialogProc; }
    // The class library's dialog procedure (the object stands in for the window handle).
    static INT_PTR DialogProc(CDialogImplBase* self, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The procedure a dialog is created with: binds the object on the first message.
    static INT_PTR CALLBACK StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    BOOL EndDialog(int result) { return ::EndDialog(m_hWnd, result); }
    BOOL MapDialogRect(LPRECT rect) { return ::MapDialogRect(m_hWnd, rect); }

protected:
    HWND createFromTemplate(WORD templateId, HWND parent, LPARAM initParam);
    INT_PTR runFromTemplate(WORD templateId, HWND parent, LPARAM initParam);
};

template <class T, class TBase = CWindow> class CDialogImpl : public CDialogImplBase {
public:
    HWND Create(HWND parent, LPARAM initParam = 0) {
        return createFromTemplate(WORD(T::IDD), parent, initParam);
    }
    INT_PTR DoModal(HWND parent = ::GetActiveWindow(), LPARAM initParam = 0) {
        return runFromTemplate(WORD(T::IDD), parent, initParam);
    }
};

// Where the implementation templates find their dialog templates and strings.
HINSTANCE classlibResourceInstance();
void setClassLibResourceInstance(HINSTANCE instance); // null: the program's own module
