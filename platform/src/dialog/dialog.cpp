// The dialog manager: templates into windows of "#32770", the default dialog handling, modal runs and
// the dialog keys.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "internal.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace platform::dialog {

namespace {

struct DialogInfo {
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 8, baseY = 16; // dialog base units in pixels
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
};

struct Dialogs {
    std::mutex mu;
    std::unordered_map<HWND, std::shared_ptr<DialogInfo>> byWindow;
};
Dialogs& dialogs() {
    static Dialogs* d = new Dialogs;
    return *d;
}

std::shared_ptr<DialogInfo> infoOf(HWND hwnd) {
    Dialogs& d = dialogs();
    std::lock_guard<std::mutex> g(d.mu);
    auto it = d.byWindow.find(hwnd);
    return it == d.byWindow.end() ? nullptr : it->second;
}

// The record of the dialog this thread is making, taken by the first "#32770" window that reaches
// WM_NCCREATE. It never travels in lpCreateParams: that is the caller's, or a template item's creation
// data, and bytes from a resource must not be taken for one of our pointers.
thread_local std::shared_ptr<DialogInfo> tPendingInfo;

bool isDialogWindow(HWND hwnd) {
    wchar_t name[16] = {};
    return GetClassNameW(hwnd, name, 16) > 0 && _wcsicmp(name, L"#32770") == 0;
}

// Messages whose handled answer is the result itself, not DWL_MSGRESULT.
bool answersDirectly(UINT m) {
    return m == WM_INITDIALOG || m == WM_VKEYTOITEM || m == WM_CHARTOITEM || m == WM_QUERYDRAGICON ||
           m == WM_COMPAREITEM || (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC);
}

LRESULT CALLBACK dialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        if (auto info = std::move(tPendingInfo)) {
            tPendingInfo = nullptr;
            Dialogs& d = dialogs();
            std::lock_guard<std::mutex> g(d.mu);
            d.byWindow[hwnd] = std::move(info);
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message != WM_CREATE && message != WM_NCDESTROY) {
        auto proc = (DLGPROC)GetWindowLongPtrW(hwnd, DWL_DLGPROC);
        if (proc) {
            INT_PTR answer = proc(hwnd, message, wParam, lParam);
            if (answer) {
                if (answersDirectly(message)) {
                    return answer;
                }
                return IsWindow(hwnd) ? GetWindowLongPtrW(hwnd, DWL_MSGRESULT) : 0;
            }
        }
    }
    // The default dialog handling.
    switch (message) {
    case WM_ERASEBKGND: {
        HBRUSH brush = (HBRUSH)SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, (LPARAM)hwnd);
        if (!brush) {
            brush = GetSysColorBrush(COLOR_STATIC);
        }
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect((HDC)wParam, &r, brush);
        return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX:
        SetTextColor((HDC)wParam, GetSysColor(COLOR_STATICTEXT));
        SetBkColor((HDC)wParam, GetSysColor(COLOR_STATIC));
        return (LRESULT)GetSysColorBrush(COLOR_STATIC);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wParam, GetSysColor(COLOR_WINDOW));
        return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
    case WM_CLOSE:
        // A dialog closes only when its procedure decides to; Close asks it as Cancel would.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, IDCANCEL));
        return 0;
    case WM_GETFONT: {
        auto info = infoOf(hwnd);
        return info ? (LRESULT)info->font : 0;
    }
    case DM_GETDEFID:
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_NCDESTROY: {
        std::shared_ptr<DialogInfo> info;
        {
            Dialogs& d = dialogs();
            std::lock_guard<std::mutex> g(d.mu);
            auto it = d.byWindow.find(hwnd);
            if (it != d.byWindow.end()) {
                info = it->second;
                d.byWindow.erase(it);
            }
        }
        if (info && info->ownsFont && info->font) {
            DeleteObject(info->font);
        }
        break;
    }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- reading templates ----------------------------------------------------------------------------------

// Reads a template without going past its end: a template cut short or malformed sets `bad`, and every
// read after that answers zeros.
struct Reader {
    const uint8_t* p;
    size_t left; // bytes from p to the end
    bool bad = false;
    bool take(void* out, size_t n) {
        if (bad || left < n) {
            bad = true;
            memset(out, 0, n);
            return false;
        }
        memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    uint16_t word() {
        uint16_t v;
        take(&v, 2);
        return v;
    }
    // A 16-bit text up to its terminator.
    std::wstring text() {
        std::u16string s;
        for (uint16_t c = word(); c; c = word()) {
            s.push_back(char16_t(c));
        }
        return platform::fromUtf16(s);
    }
    // A name or a number (0xFFFF and the number); empty text and ordinal 0 when absent.
    void nameOrOrdinal(std::wstring& name, WORD& ordinal) {
        ordinal = 0;
        if (!bad && left >= 2 && p[0] == 0xFF && p[1] == 0xFF) {
            skip(2);
            ordinal = word();
        } else {
            name = text();
        }
    }
    void skip(size_t n) {
        if (bad || left < n) {
            bad = true;
        } else {
            p += n;
            left -= n;
        }
    }
    void alignTo4(const uint8_t* base) {
        size_t off = size_t(p - base);
        skip((4 - off % 4) % 4);
    }
};

const wchar_t* predefinedClass(WORD ordinal) {
    switch (ordinal) {
    case DLGITEM_BUTTON:
        return L"BUTTON";
    case DLGITEM_EDIT:
        return L"EDIT";
    case DLGITEM_STATIC:
        return L"STATIC";
    case DLGITEM_LISTBOX:
        return L"LISTBOX";
    case DLGITEM_SCROLLBAR:
        return L"SCROLLBAR";
    case DLGITEM_COMBOBOX:
        return L"COMBOBOX";
    }
    return nullptr;
}

void baseUnits(HFONT font, int& baseX, int& baseY) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE s{};
    GetTextExtentPoint32W(dc, letters, 52, &s);
    baseX = (s.cx / 26 + 1) / 2;
    baseY = tm.tmHeight > 0 ? tm.tmHeight : 16;
    if (baseX <= 0) {
        baseX = 8;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
}

// units x base / divisor, rounded half away from zero, as MapDialogRect does it.
int scaleRounded(int units, int base, int divisor) {
    int64_t v = int64_t(units) * base;
    return int((v + (v < 0 ? -divisor / 2 : divisor / 2)) / divisor);
}
int toPixelsX(int units, const DialogInfo& info) {
    return scaleRounded(units, info.baseX, 4);
}
int toPixelsY(int units, const DialogInfo& info) {
    return scaleRounded(units, info.baseY, 8);
}

// The first visible, enabled WS_TABSTOP child after `from` (or the first of all), wrapping round.
HWND nextTabStop(HWND dialog, HWND from) {
    HWND first = nullptr, afterFrom = nullptr;
    bool passed = from == nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG_PTR st = GetWindowLongPtrW(c, GWL_STYLE);
        bool ok = (st & WS_TABSTOP) && (st & WS_VISIBLE) && !(st & WS_DISABLED);
        if (c == from) {
            passed = true;
            continue;
        }
        if (!ok) {
            continue;
        }
        if (!first) {
            first = c;
        }
        if (passed && !afterFrom) {
            afterFrom = c;
        }
    }
    return afterFrom ? afterFrom : first;
}

HWND firstTabStop(HWND dialog) {
    // Children are kept topmost first, which is the reverse of creation order: take the last match.
    HWND found = nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG_PTR st = GetWindowLongPtrW(c, GWL_STYLE);
        if ((st & WS_TABSTOP) && (st & WS_VISIBLE) && !(st & WS_DISABLED)) {
            found = c;
        }
    }
    return found;
}

} // namespace

} // namespace platform::dialog

using namespace platform::dialog;

namespace platform {

void registerDialogClasses() {
    WNDCLASSW wc{};
    if (!GetClassInfoW(nullptr, L"#32770", &wc)) {
        wc = WNDCLASSW{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = dialogClassProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = L"#32770";
        RegisterClassW(&wc);
    }
    registerStaticClass();
    registerControlClasses();
}

} // namespace platform

// Makes the dialog from a template of at most `size` bytes.
static HWND createDialog(HINSTANCE instance, const uint8_t* base, size_t size, HWND parent,
                         DLGPROC dialogProc, LPARAM initParam) {
    if (!base) {
        return nullptr;
    }
    platform::registerDialogClasses();
    Reader r{base, size};
    DLGTEMPLATE head;
    r.take(&head, sizeof head);
    std::wstring menuName, className, faceName;
    WORD menuId, classId;
    r.nameOrOrdinal(menuName, menuId);
    r.nameOrOrdinal(className, classId);
    std::wstring title = r.text();
    WORD points = 0;
    if (head.style & DS_SETFONT) {
        points = r.word();
        faceName = r.text();
    }
    if (r.bad) {
        return nullptr;
    }
    auto info = std::make_shared<DialogInfo>();
    if (head.style & DS_SETFONT) {
        LOGFONTW lf{};
        GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
        lf.lfHeight = -(LONG(points) * GetDeviceCaps(nullptr, LOGPIXELSY) + 36) / 72;
        lf.lfWeight = FW_NORMAL;
        wcsncpy(lf.lfFaceName, faceName.c_str(), LF_FACESIZE - 1);
        info->font = CreateFontIndirectW(&lf);
        info->ownsFont = true;
    }
    baseUnits(info->font, info->baseX, info->baseY);

    // Dialog styles share the low bits with class styles; the window keeps them as they are.
    DWORD style = head.style;
    int x = toPixelsX(head.x, *info), y = toPixelsY(head.y, *info);
    int w = toPixelsX(head.cx, *info), h = toPixelsY(head.cy, *info);
    if (style & DS_CENTER) {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    } else if (parent && !(style & WS_CHILD) && !(style & DS_ABSALIGN)) {
        POINT o{0, 0};
        ClientToScreen(parent, &o);
        x += o.x;
        y += o.y;
    }
    const bool dialogClass = (className.empty() && !classId) || _wcsicmp(className.c_str(), L"#32770") == 0;
    if (dialogClass) {
        tPendingInfo = info;
    }
    HWND dlg =
        CreateWindowExW(head.dwExtendedStyle, dialogClass ? L"#32770" : className.c_str(), title.c_str(),
                        style & ~WS_VISIBLE, x, y, w, h, parent, nullptr, instance, nullptr);
    tPendingInfo = nullptr; // not taken when the window could not be made
    if (!dlg) {
        if (info->ownsFont && info->font) {
            DeleteObject(info->font);
        }
        return nullptr;
    }
    // The procedure takes over once the window exists: its first messages are WM_SETFONT and WM_INITDIALOG.
    SetWindowLongPtrW(dlg, DWL_DLGPROC, (LONG_PTR)dialogProc);
    if (!dialogProc) { // a named class of the caller's: the template only lays out its controls
        std::lock_guard<std::mutex> g(dialogs().mu);
        dialogs().byWindow[dlg] = info;
    }
    if (info->font) {
        SendMessageW(dlg, WM_SETFONT, (WPARAM)info->font, FALSE);
    }
    for (WORD i = 0; i < head.cdit; ++i) {
        r.alignTo4(base);
        DLGITEMTEMPLATE item;
        r.take(&item, sizeof item);
        std::wstring itemClass, itemText;
        WORD itemClassId, textId;
        r.nameOrOrdinal(itemClass, itemClassId);
        r.nameOrOrdinal(itemText, textId);
        // As on the handset, lpCreateParams points at the size word, with the bytes after it; null
        // when the item has none.
        const void* creationData = r.p;
        WORD extra = r.word();
        if (!extra) {
            creationData = nullptr;
        }
        r.skip(extra);
        const wchar_t* cls = itemClassId ? predefinedClass(itemClassId) : itemClass.c_str();
        HWND ctl =
            cls && !r.bad
                ? CreateWindowExW(item.dwExtendedStyle | WS_EX_NOPARENTNOTIFY, cls, itemText.c_str(),
                                  item.style | WS_CHILD, toPixelsX(item.x, *info), toPixelsY(item.y, *info),
                                  toPixelsX(item.cx, *info), toPixelsY(item.cy, *info), dlg,
                                  (HMENU)(ULONG_PTR)item.id, instance, const_cast<void*>(creationData))
                : nullptr;
        if (!ctl) {
            DestroyWindow(dlg);
            return nullptr;
        }
        if (info->font) {
            SendMessageW(ctl, WM_SETFONT, (WPARAM)info->font, FALSE);
        }
    }
    HWND focus = firstTabStop(dlg);
    if (SendMessageW(dlg, WM_INITDIALOG, (WPARAM)focus, initParam) && focus && IsWindow(focus)) {
        SetFocus(focus);
    }
    if (!IsWindow(dlg)) {
        return nullptr; // destroyed while it was being initialised
    }
    if (style & WS_VISIBLE) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (style & DS_SETFOREGROUND) {
            SetForegroundWindow(dlg);
        }
    }
    return dlg;
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam) {
    // A template that is a resource's bytes is read within the resource; any other is the caller's
    // word for its own length.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(dialogTemplate);
    size_t size = platform::resourceSizeAt(base);
    return createDialog(instance, base, size ? size : SIZE_MAX, parent, dialogProc, initParam);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dialogProc,
                        LPARAM initParam) {
    HRSRC res = FindResourceW(instance, templateName, RT_DIALOG);
    HGLOBAL mem = res ? LoadResource(instance, res) : nullptr;
    const void* data = mem ? LockResource(mem) : nullptr;
    if (!data) {
        return nullptr;
    }
    return createDialog(instance, static_cast<const uint8_t*>(data), SizeofResource(instance, res), parent,
                        dialogProc, initParam);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam) {
    HWND dlg = CreateDialogIndirectParamW(instance, dialogTemplate, parent, dialogProc, initParam);
    auto info = dlg ? infoOf(dlg) : nullptr;
    if (!info) {
        return -1;
    }
    info->modal = true;
    bool parentWasEnabled = parent && IsWindowEnabled(parent);
    if (parentWasEnabled) {
        EnableWindow(parent, FALSE);
    }
    if (!info->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    MSG msg;
    while (!info->ended && IsWindow(dlg)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got < 0) {
            break;
        }
        if (!IsDialogMessageW(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (parentWasEnabled) {
        EnableWindow(parent, TRUE);
    }
    DestroyWindow(dlg);
    return info->ended ? info->result : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto info = infoOf(dialog);
    if (!info) {
        return FALSE;
    }
    info->ended = true;
    info->result = result;
    ShowWindow(dialog, SW_HIDE);
    PostMessageW(dialog, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!msg || !dialog || !isDialogWindow(dialog)) {
        return FALSE;
    }
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) {
        return FALSE;
    }
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
    const WPARAM vk = msg->wParam;
    if (key && (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB)) {
        LRESULT code = msg->hwnd != dialog ? SendMessageW(msg->hwnd, WM_GETDLGCODE, vk, (LPARAM)msg) : 0;
        bool wanted = (code & DLGC_WANTALLKEYS) || (vk == VK_TAB && (code & DLGC_WANTTAB));
        if (!wanted) {
            if (msg->message == WM_CHAR) {
                return TRUE; // the character of a dialog key is not delivered
            }
            if (vk == VK_RETURN) {
                LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
            } else if (vk == VK_ESCAPE) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             (LPARAM)GetDlgItem(dialog, IDCANCEL));
            } else if (HWND next = nextTabStop(dialog, GetFocus())) {
                SetFocus(next);
            }
            return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    auto info = infoOf(dialog);
    if (!info || !rect) {
        return FALSE;
    }
    rect->left = toPixelsX(rect->left, *info);
    rect->right = toPixelsX(rect->right, *info);
    rect->top = toPixelsY(rect->top, *info);
    rect->bottom = toPixelsY(rect->bottom, *info);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (text && maxCount > 0) {
            text[0] = 0;
        }
        return 0;
    }
    return UINT(GetWindowTextW(item, text, maxCount));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        return FALSE;
    }
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return UINT(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}
