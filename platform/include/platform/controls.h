// The handset's built-in controls beyond STATIC: the single-line EDIT with the input method's
// composition, and the HTML view ("DISPLAYCLASS").
//
// EDIT, as screens rely on it:
// - SetWindowTextW and EM_REPLACESEL send WM_COMMAND EN_CHANGE to the parent before they return, as
//   typing and deleting do; gaining the focus sends EN_SETFOCUS, losing it EN_KILLFOCUS.
// - It paints in the colours and background mode the parent sets in WM_CTLCOLOREDIT; an answer that is
//   not a brush (such as 1) means no background fill, so the parent's own pixels stay under the text.
// - The input method's composing character is shown inserted at the caret, underlined, and replaced by
//   the committed one. Its state lives in the window's extra bytes, so subclassing (GWL_WNDPROC,
//   GWL_USERDATA) does not disturb it.
//
// The HTML view: InitHTMLControl registers its class; DTM_NAVIGATE (lParam: the address) loads a page
// over the layer's internet functions and shows it, DTM_STOP stops loading. Links tapped are followed.
// When a page is complete, or failed to load, the parent gets WM_NOTIFY NM_DOCUMENTCOMPLETE once per
// navigation, on a later message turn.
#pragma once

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/win.h"

// ---- EDIT ---------------------------------------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_PASSWORD 0x0020L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5

#ifndef DLGC_HASSETSEL
#define DLGC_HASSETSEL 0x0008
#endif

// ---- the HTML view ------------------------------------------------------------------------------------
#define WC_HTML L"DISPLAYCLASS"
#define DTM_NAVIGATE (WM_USER + 120)
#define DTM_STOP (WM_USER + 125)
#define NM_DOCUMENTCOMPLETE (WM_USER + 110)

typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

// The record of NM_DOCUMENTCOMPLETE: szTarget is the address that was loaded; dwCookieFlags is 0 for a
// page shown, 1 for a page that could not be loaded.
typedef struct tagNM_HTMLVIEW {
    NMHDR hdr;
    LPCWSTR szTarget;
    LPCWSTR szData;
    DWORD dwCookieFlags;
    LPCWSTR szExInfo;
} NM_HTMLVIEW;

BOOL InitHTMLControl(HINSTANCE instance);

namespace platform {
// Registers EDIT (once per window-system run; creating a dialog does it too).
void registerControlClasses();
} // namespace platform
