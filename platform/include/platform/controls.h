// The handset's built-in controls beyond STATIC: the single-line EDIT with the input method's
// composition, the tree view with its image lists, and the HTML view ("DISPLAYCLASS").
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

// ---- tree view and image lists ------------------------------------------------------------------------
// "SysTreeView32": items under items, each with a text, a normal and a selected image of the image list,
// a child count (1 shows the item as one that can be opened before its children exist) and a state.
// Expanding or collapsing (TVM_EXPAND, or the stylus on an item's button) sends the parent
// TVN_ITEMEXPANDINGW (a nonzero answer stops it) and TVN_ITEMEXPANDEDW every time, so a parent can fill
// the children on opening and drop them on closing. A tap on an item's icon or label selects it. The
// parent is asked for colours with NM_CUSTOMDRAW. Handles of deleted items are refused, never reused.
#define WC_TREEVIEW L"SysTreeView32"
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004

typedef struct _TREEITEM* HTREEITEM;
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_FOCUSED 0x0001
#define TVIS_SELECTED 0x0002
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040

typedef struct tagTVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEMW, *LPTVITEMW;
typedef struct tagTVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
} TVINSERTSTRUCTW;
typedef struct tagTVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
} TVHITTESTINFO;

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)

#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_CARET 0x0009
#define TVSIL_NORMAL 0

#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define NM_CUSTOMDRAW (0U - 12U)

#define CDDS_PREPAINT 0x00000001
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NOTIFYITEMDRAW 0x00000020
#define CDIS_SELECTED 0x0001
#define CDIS_FOCUS 0x0010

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

typedef struct tagNMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
} NMTREEVIEWW;
typedef struct tagNMCUSTOMDRAWINFO {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW;
typedef struct tagNMTVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
} NMTVCUSTOMDRAW;

// Image lists: images of one size side by side in one bitmap, with a mask when made with ILC_MASK.
typedef struct _IMAGELIST* HIMAGELIST;
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Cuts the bitmap into images of the list's width; pixels of the mask colour become transparent. The
// index of the first image added, or -1.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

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
// Registers EDIT and the tree view (once per window-system run; creating a dialog does it too).
void registerControlClasses();
} // namespace platform
