/*
 * Wraps one EDIT control and sees its messages before the control does. create stores the object
 * in the window's user data and keeps the old procedure; windowProc finds the object there, notes
 * the composition state and passes each message on. detach undoes this without destroying the
 * window, and create, the destructor and tearDown all go through it.
 */
#include "screens/common/EditField.h"

#include "platform/debug.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/GdiKit.h"

namespace {
constexpr DWORD kEditStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x0080; // ES_AUTOHSCROLL
constexpr int kTextHeight = 24;
} // namespace

HFONT EditField::textFont() {
    static const HFONT font = createKitFont(kTextHeight, FW_NORMAL);
    return font;
}

EditField::~EditField() {
    detach();
}

HWND EditField::create(HWND parent, int x, int y, int width, int height, UINT controlId) {
    detach();
    m_window = CreateWindowExW(0, L"EDIT", nullptr, kEditStyle, x, y, width, height, parent,
                               (HMENU)(ULONG_PTR)controlId, GetModuleHandleW(nullptr), nullptr);
    if (!m_window) {
        return nullptr;
    }
    SendMessageW(m_window, WM_SETFONT, (WPARAM)textFont(), 0);
    // Stored before the procedure is swapped: windowProc without an object falls back to
    // DefWindowProcW, which would bypass the EDIT control's own handling.
    SetWindowLongW(m_window, GWL_USERDATA, (LONG_PTR)this);
    m_previousProc = (WNDPROC)SetWindowLongW(m_window, GWL_WNDPROC, (LONG_PTR)&EditField::windowProc);
    return m_window;
}

void EditField::detach() {
    // The parent may have destroyed its child windows already; then only the members are cleared.
    if (m_window && IsWindow(m_window)) {
        if (m_previousProc) {
            SetWindowLongW(m_window, GWL_WNDPROC, (LONG_PTR)m_previousProc);
        }
        SetWindowLongW(m_window, GWL_USERDATA, 0);
    }
    m_window = nullptr;
    m_previousProc = nullptr;
}

void EditField::tearDown(EditField*& field) {
    delete field; // the destructor gives the window back its procedure and clears its user data
    field = nullptr;
}

LRESULT EditField::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* field = (EditField*)GetWindowLongW(hwnd, GWL_USERDATA);
    if (!field) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Kept before the parent hears a key: its handler may close the screen and tear the field down.
    const WNDPROC previous = field->m_previousProc;
    switch (message) {
    case WM_IME_COMPOSITION:
        field->composing = 1;
        field->lastCompositionFlags = (uint32_t)lParam;
        break;
    case WM_KEYDOWN:
    case WM_IME_KEYDOWN:
        field->composing = 0;
        OutputDebugStringW(L"WM_KEYDOWN\n");
        SendMessageW(GetParent(hwnd), message, wParam, lParam);
        // The parent's handler may have destroyed the window and deleted the field, so neither is
        // touched again. If only the field is gone, the saved procedure still handles the key.
        if (!IsWindow(hwnd)) {
            return 0;
        }
        break;
    case WM_CHAR:
        field->composing = 0;
        break;
    case WM_LBUTTONDOWN:
        // The press still goes on to the control below, which places the caret.
        SipShowIM(SIPF_ON);
        break;
    default:
        break;
    }
    return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                    : DefWindowProcW(hwnd, message, wParam, lParam);
}
