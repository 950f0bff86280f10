// The single-line EDIT: text, caret and selection, keys, the stylus and the input method's composition.
#include <algorithm>

#include "internal.h"

namespace platform::controls {

namespace {

// Byte offset of the EditState pointer in the window's extra bytes. registerControlClasses
// reserves sizeof(LONG_PTR) there, WM_NCCREATE fills it and WM_NCDESTROY zeroes it.
constexpr int kStateSlot = 0;

// SendMessageW returns only after the parent has handled the code, so the parent may read or
// change this control before the caller goes on. State has to be consistent before this is called.
void notify(HWND hwnd, WORD code) {
    if (HWND parent = GetParent(hwnd)) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), (LPARAM)hwnd);
    }
}

// The anchor stays where the selection began and the caret moves, so either can be the larger.
// Anchor 5 with caret 2 selects positions 2 to 5; equal values mean no selection.
size_t selStart(const EditState& s) {
    return std::min(s.anchor, s.caret);
}
size_t selEnd(const EditState& s) {
    return std::max(s.anchor, s.caret);
}

// Writes the text without the notification (the callers send it when the change is theirs).
void storeText(HWND hwnd, const std::wstring& text) {
    DefWindowProcW(hwnd, WM_SETTEXT, 0, (LPARAM)text.c_str());
}

// Scrolls just far enough to show the caret. With a client 100 pixels wide, width is 98; a caret
// at text x 151 and scroll 0 gives scroll 53, which puts the caret at client x 98.
void keepCaretVisible(HWND hwnd, EditState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = client.right - client.left - 2;
    const int x = editCaretX(hwnd, s, s.caret) + s.scroll; // in text coordinates
    if (x - s.scroll > width) {
        s.scroll = x - width;
    }
    if (x - s.scroll < 0) {
        s.scroll = x;
    }
    if (s.scroll < 0) {
        s.scroll = 0;
    }
}

// Call it after the text and caret are updated: the scroll is measured from the stored text, and
// the parent, told last, may read both while handling EN_CHANGE.
void changed(HWND hwnd, EditState& s, bool notifyParent) {
    keepCaretVisible(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notifyParent) {
        notify(hwnd, EN_CHANGE);
    }
}

// Replaces the selection with text, as far as the limit allows; true when something changed.
bool replaceSelection(HWND hwnd, EditState& s, const std::wstring& insert) {
    std::wstring text = editText(hwnd);
    // The ends are clamped because replace throws when its start lies past the end of the text.
    const size_t a = std::min(selStart(s), text.size());
    const size_t b = std::min(selEnd(s), text.size());
    // Room counts the selected characters as already gone: limit 10, length 8 and 3 selected leave
    // 5 kept and room for 5. The comparison comes first because the sizes are unsigned: text
    // longer than a lowered limit would wrap to a huge room instead of 0.
    const size_t room = s.limit > text.size() - (b - a) ? s.limit - (text.size() - (b - a)) : 0;
    std::wstring piece = insert.substr(0, std::min(room, insert.size()));
    if (a == b && piece.empty()) {
        if (!insert.empty()) {
            notify(hwnd, EN_MAXTEXT);
        }
        return false;
    }
    text.replace(a, b - a, piece);
    // storeText goes straight to DefWindowProcW. Sending WM_SETTEXT to the control instead would
    // reset the caret and scroll and notify the parent a second time.
    storeText(hwnd, text);
    s.caret = s.anchor = a + piece.size();
    return true;
}

// With extend the anchor stays, so the selection grows or shrinks. The position is stored as
// given; callers pass one within the text.
void moveCaret(HWND hwnd, EditState& s, size_t to, bool extend) {
    s.caret = to;
    if (!extend) {
        s.anchor = to;
    }
    keepCaretVisible(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void onChar(HWND hwnd, EditState& s, wchar_t ch) {
    if (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) {
        return;
    }
    // Backspace is itself below 0x20, so it has to be handled before the filter for control
    // characters.
    if (ch == VK_BACK) {
        if (selStart(s) == selEnd(s)) {
            if (s.caret == 0) {
                return;
            }
            // With nothing selected, the character before the caret is selected and then deleted
            // like any selection: caret 4 gives anchor 3, and the character at index 3 goes.
            s.anchor = s.caret - 1;
        }
        replaceSelection(hwnd, s, L"");
        changed(hwnd, s, true);
        return;
    }
    if (ch < 0x20 || ch == 0x7F) {
        return; // Enter, Escape, Tab and the other controls are the dialog's
    }
    if (replaceSelection(hwnd, s, std::wstring(1, ch))) {
        changed(hwnd, s, true);
    }
}

void onKeyDown(HWND hwnd, EditState& s, UINT vk) {
    const size_t length = editText(hwnd).size();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to the end on its own side. For
        // a selection from 2 to 5, Left goes to 2 and Right to 5, whichever end the caret was on.
        if (!shift && selStart(s) != selEnd(s)) {
            moveCaret(hwnd, s, selStart(s), false);
        } else if (s.caret > 0) {
            moveCaret(hwnd, s, s.caret - 1, shift);
        }
        break;
    case VK_RIGHT:
        if (!shift && selStart(s) != selEnd(s)) {
            moveCaret(hwnd, s, selEnd(s), false);
        } else if (s.caret < length) {
            moveCaret(hwnd, s, s.caret + 1, shift);
        }
        break;
    case VK_HOME:
        moveCaret(hwnd, s, 0, shift);
        break;
    case VK_END:
        moveCaret(hwnd, s, length, shift);
        break;
    case VK_DELETE:
        // Only this key changes text here, so a read-only control still allows moving and
        // selecting.
        if (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) {
            break;
        }
        if (selStart(s) == selEnd(s)) {
            if (s.caret >= length) {
                break;
            }
            // Selects the character after the caret, the mirror of Backspace: caret 4 gives anchor
            // 5 and removes index 4.
            s.anchor = s.caret + 1;
        }
        replaceSelection(hwnd, s, L"");
        changed(hwnd, s, true);
        break;
    default:
        break;
    }
}

// The composing character stays out of the window's text: it lives in the state, and painting
// inserts it at the caret. Reading the text during composition therefore doesn't return it.
void onComposition(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
    if ((lParam & GCS_COMPSTR) && wParam) {
        // The first composing character replaces the selection, as typing would.
        if (s.composing.empty() && selStart(s) != selEnd(s)) {
            replaceSelection(hwnd, s, L"");
            changed(hwnd, s, true);
        }
        s.composing.assign(1, (wchar_t)wParam);
    } else {
        s.composing.clear(); // a result (its character follows as WM_IME_CHAR) or a cancelled one
    }
    // editCaretX adds the composing character's width at the caret, so the scroll may have to
    // follow even though the caret index is the same.
    keepCaretVisible(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = editState(hwnd);
    // Creation and destruction come before the null check because they make and free the state.
    // Messages outside that span have no state and get default handling.
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, kStateSlot, (LONG_PTR) new EditState);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrW(hwnd, kStateSlot, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (!s) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        s->caret = s->anchor = 0;
        return 0;
    case WM_SETTEXT: {
        const wchar_t* text = (const wchar_t*)lParam;
        std::wstring value = text ? text : L"";
        // Text set by the program is cut to the limit too, and EN_CHANGE follows even when the
        // text is the same. A parent that sets this text unconditionally from its EN_CHANGE
        // handler would recurse.
        if (value.size() > s->limit) {
            value.resize(s->limit);
        }
        storeText(hwnd, value);
        s->caret = s->anchor = 0;
        s->scroll = 0;
        s->composing.clear();
        changed(hwnd, *s, true);
        return TRUE;
    }
    case WM_CHAR:
        onChar(hwnd, *s, (wchar_t)wParam);
        return 0;
    case WM_KEYDOWN:
        onKeyDown(hwnd, *s, (UINT)wParam);
        return 0;
    case WM_IME_STARTCOMPOSITION:
        s->composing.clear();
        return 0;
    case WM_IME_COMPOSITION:
        onComposition(hwnd, *s, wParam, lParam);
        return 0;
    case WM_IME_ENDCOMPOSITION:
        s->composing.clear();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETSEL: {
        const DWORD a = (DWORD)selStart(*s), b = (DWORD)selEnd(*s);
        if (wParam) {
            *(DWORD*)wParam = a;
        }
        if (lParam) {
            *(DWORD*)lParam = b;
        }
        // The pointers receive the full positions, while the return value has 16 bits for each:
        // position 70000 is returned as 65535.
        return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
        const size_t length = editText(hwnd).size();
        const int start = (int)wParam;
        const int end = (int)lParam;
        // Start 0 with end -1 selects everything, with the caret at the end. An end below start is
        // kept as a backward selection, and positions past the text are clamped to its length.
        if (start == -1) {
            s->anchor = s->caret; // no selection; the caret stays
        } else {
            s->anchor = std::min((size_t)std::max(start, 0), length);
            s->caret = end < 0 ? length : std::min((size_t)end, length);
        }
        keepCaretVisible(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL: {
        const wchar_t* text = (const wchar_t*)lParam;
        if (replaceSelection(hwnd, *s, text ? text : L"")) {
            changed(hwnd, *s, true);
        }
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Text already longer isn't cut; the limit applies to
        // later insertions and WM_SETTEXT.
        s->limit = wParam ? (size_t)wParam : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return (LRESULT)s->limit;
    case WM_SETFONT:
        // The control only borrows the font and never deletes it, so the sender must keep it alive
        // while it is set here.
        s->font = (HFONT)wParam;
        if (LOWORD(lParam)) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return (LRESULT)s->font;
    case WM_GETDLGCODE:
        // Asks the dialog for characters and arrow keys but not for Tab or Enter, which stay with
        // its navigation.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        s->composing.clear();
        InvalidateRect(hwnd, nullptr, TRUE);
        notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
        }
        // The press sets both anchor and caret; moves while tracking then extend from that anchor.
        // Capture keeps those moves coming when the stylus leaves the control.
        moveCaret(hwnd, *s, editHitTest(hwnd, *s, GET_X_LPARAM(lParam)), false);
        SetCapture(hwnd);
        s->tracking = true;
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking && GetCapture() == hwnd) {
            moveCaret(hwnd, *s, editHitTest(hwnd, *s, GET_X_LPARAM(lParam)), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            // Another window may have taken the capture meanwhile, and releasing it then would
            // break that window's drag.
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
        }
        return 0;
    case WM_ERASEBKGND:
        return 1; // painting decides about the background
    case WM_PAINT:
        paintEdit(hwnd, *s);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

EditState* editState(HWND hwnd) {
    return (EditState*)GetWindowLongPtrW(hwnd, kStateSlot);
}

// The window holds the only copy of the text, so each call fetches it anew. The buffer has one
// extra place for the terminator, and the resize drops it, along with the rest if fewer characters
// came back.
std::wstring editText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text((size_t)length + 1, L'\0');
    const int n = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize((size_t)std::max(n, 0));
    return text;
}

} // namespace platform::controls

namespace platform {

void registerControlClasses() {
    controls::registerTreeViewClass();
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, L"EDIT", &wc)) {
        return;
    }
    // An EDIT class that already exists is kept, which makes repeated calls harmless for it.
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and cbWndExtra for the state pointer.
    wc = WNDCLASSW{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = controls::editProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = L"EDIT";
    RegisterClassW(&wc);
}

} // namespace platform
