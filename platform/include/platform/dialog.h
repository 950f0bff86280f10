// Dialogs: windows of the class "#32770" built from templates, their default handling, the dialog keys,
// and the STATIC control.
//
// Templates are the handset's binary layout (DLGTEMPLATE, then the menu, class and title, the font when
// DS_SETFONT is set, then each DLGITEMTEMPLATE on a DWORD boundary with its class, title and creation
// data); texts in a template are 16-bit characters. Resources carry templates as such blobs (RT_DIALOG);
// platform::DialogTemplate writes them.
//
// Rules callers rely on (as on the handset):
// - The dialog procedure sits at DWL_DLGPROC. It sees WM_SETFONT (with DS_SETFONT) and then
//   WM_INITDIALOG once every control exists; a nonzero answer to WM_INITDIALOG focuses the first
//   WS_TABSTOP control. A template with WS_VISIBLE shows the dialog after WM_INITDIALOG.
// - A procedure that handles a message answers TRUE and leaves the message's result in DWL_MSGRESULT,
//   except for WM_INITDIALOG, WM_VKEYTOITEM, WM_CHARTOITEM, WM_QUERYDRAGICON, WM_COMPAREITEM and
//   WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC, whose answer is the result itself. Answering FALSE lets the
//   default handling run (the background erased with the WM_CTLCOLORDLG brush, WM_CLOSE turned into
//   WM_COMMAND IDCANCEL).
// - A control's creation data reaches it as lpCreateParams of WM_NCCREATE and WM_CREATE: a pointer to the
//   template's size word, followed by that many bytes (null when the item has none). The dialog's own
//   record never travels there, so a "#32770" control takes its creation data as any control does.
// - IsDialogMessageW takes the messages of a "#32770" window and its children: Enter becomes
//   WM_COMMAND IDOK (or the default push button's id), Escape WM_COMMAND IDCANCEL, Tab moves the focus;
//   everything else is translated and dispatched. For any other window it answers FALSE.
// - Dialog units: x by the dialog font's average character width / 4, y by its height / 8, at the
//   screen's 192 dots per inch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/win.h"

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#pragma pack(push, 2)
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)

// Dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x400L
#define DS_CENTER 0x800L

// Command ids
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Predefined control classes in templates (0xFFFF followed by the number)
#define DLGITEM_BUTTON 0x0080
#define DLGITEM_EDIT 0x0081
#define DLGITEM_STATIC 0x0082
#define DLGITEM_LISTBOX 0x0083
#define DLGITEM_SCROLLBAR 0x0084
#define DLGITEM_COMBOBOX 0x0085

// STATIC styles and notifications
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define STN_CLICKED 0

// Buttons (as far as dialogs speak to them)
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BN_CLICKED 0
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

// WM_GETDLGCODE answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_WANTCHARS 0x0080

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// The dialog class.
#define WC_DIALOG MAKEINTATOM(0x8002)

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam);
#define CreateDialogIndirectParam CreateDialogIndirectParamW
// Finds the template (RT_DIALOG) in the module.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dialogProc,
                        LPARAM initParam);
// Runs the dialog modally (the parent disabled meanwhile) until EndDialog; answers EndDialog's result,
// or -1 when the dialog could not be made. WM_QUIT ends the loop and is posted again.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
#define IsDialogMessage IsDialogMessageW
BOOL MapDialogRect(HWND dialog, LPRECT rect);

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

namespace platform {

// Registers "#32770" and "STATIC" when they are not (the dialog calls do it themselves; a program that
// creates a STATIC with CreateWindowExW first calls this). Safe to call again, also after
// resetWindowSystem.
void registerDialogClasses();

// Writes a template in the binary layout above.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
                   const std::wstring& title = L"");
    // Sets DS_SETFONT with the font (points, face).
    DialogTemplate& font(WORD points, const std::wstring& face);
    // A control of a predefined class (DLGITEM_STATIC, ...) or of a named class.
    DialogTemplate& item(WORD predefinedClass, const std::wstring& text, WORD id, DWORD style, short x,
                         short y, short cx, short cy, DWORD exStyle = 0);
    DialogTemplate& item(const std::wstring& className, const std::wstring& text, WORD id, DWORD style,
                         short x, short y, short cx, short cy, DWORD exStyle = 0);
    std::vector<uint8_t> bytes() const;
    // The bytes, kept by the object (aligned for DLGTEMPLATE): valid until the next change.
    LPCDLGTEMPLATEW get();

private:
    struct Item {
        DLGITEMTEMPLATE head;
        WORD ordinal;
        std::wstring className, text;
    };
    DLGTEMPLATE _head{};
    std::wstring _title;
    WORD _points = 0;
    std::wstring _face;
    std::vector<Item> _items;
    std::vector<uint32_t> _storage;
};

} // namespace platform
