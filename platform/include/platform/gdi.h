// The handset's drawing interface: device contexts, GDI objects, bitmaps, raster operations and text.
// Pixels are 32-bit XRGB everywhere; a window's DC draws straight onto the screen through the window's
// visible region, a memory DC onto the bitmap selected into it.
//
// Rules callers rely on (as on the handset):
// - SelectObject answers the object it replaced; restore it before deleting what you selected. A bitmap
//   can be selected into one memory DC at a time; an object selected into a DC is not deleted.
// - Every pixel outside the destination's clip or outside a bitmap is left alone, and no source pixel
//   outside a bitmap is read (such destination pixels stay as they were).
// - Bitmaps keep 32-bit pixels, B G R A in memory. Whatever GDI draws into a bitmap is opaque (alpha
//   255); the screen keeps 0x00RRGGBB. DIB sections of 16 and 24 bits keep their bits in the layout asked
//   for, converted after every drawing call, so the caller may read them at any time.
// - Text: every face maps to the one bundled Korean face; lfHeight < 0 is the character height in
//   pixels, > 0 the cell height. Text is antialiased in grey whatever the quality asked for. The top byte
//   of a COLORREF is ignored.
// - Stretching is nearest-neighbour; the constant-alpha blend is (s * a + d * (255 - a) + 127) / 255.
#pragma once

#include "platform/types.h"

typedef int* LPINT;

#define CLR_INVALID 0xFFFFFFFF

// GetStockObject
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH

// background modes
#define TRANSPARENT 1
#define OPAQUE 2

// GetDeviceCaps
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// GetClipBox (0 when the DC is dead; no ERROR macro, the name clashes with log levels)
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

HGDIOBJ GetStockObject(int object);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object); // stock objects are never deleted
BOOL DeleteDC(HDC dc);

// Fills with the brush inside the DC's clip (the right and bottom edges are excluded).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y); // CLR_INVALID outside the clip
int GetClipBox(HDC dc, LPRECT rect);     // logical coordinates
int GetDeviceCaps(HDC dc, int index);
HWND WindowFromDC(HDC dc);

// ---- stock objects ------------------------------------------------------------------------------------
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// ---- records ------------------------------------------------------------------------------------------
typedef struct tagBITMAP {
    LONG bmType; // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes; // bytes per row (DIB sections: rows padded to 4 bytes)
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits; // the bits of a DIB section; null for other bitmaps
} BITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagCIEXYZ {
    LONG ciexyzX, ciexyzY, ciexyzZ;
} CIEXYZ;
typedef struct tagCIEXYZTRIPLE {
    CIEXYZ ciexyzRed, ciexyzGreen, ciexyzBlue;
} CIEXYZTRIPLE;

typedef struct {
    DWORD bV4Size;
    LONG bV4Width;
    LONG bV4Height;
    WORD bV4Planes;
    WORD bV4BitCount;
    DWORD bV4V4Compression;
    DWORD bV4SizeImage;
    LONG bV4XPelsPerMeter;
    LONG bV4YPelsPerMeter;
    DWORD bV4ClrUsed;
    DWORD bV4ClrImportant;
    DWORD bV4RedMask;
    DWORD bV4GreenMask;
    DWORD bV4BlueMask;
    DWORD bV4AlphaMask;
    DWORD bV4CSType;
    CIEXYZTRIPLE bV4Endpoints;
    DWORD bV4GammaRed;
    DWORD bV4GammaGreen;
    DWORD bV4GammaBlue;
} BITMAPV4HEADER, *LPBITMAPV4HEADER;

// With BI_BITFIELDS the red, green and blue masks follow the header as three DWORDs (bmiColors[0..2]);
// with BI_ALPHABITFIELDS an alpha mask follows them; a BITMAPV4HEADER carries its own four masks.
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION;

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define BI_ALPHABITFIELDS 6
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

#define LF_FACESIZE 32
typedef struct tagLOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define HANGUL_CHARSET 129
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_COMPAT_QUALITY 6
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // x is the width
    COLORREF lopnColor;
} LOGPEN;
#define PS_SOLID 0
#define PS_DASH 1 // drawn solid here
#define PS_NULL 5

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH;
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01 // the source is premultiplied B G R A

// GetObjectType
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// ---- raster operations --------------------------------------------------------------------------------
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define DSTINVERT 0x00550009
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// ---- text ---------------------------------------------------------------------------------------------
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define TA_NOUPDATECP 0
#define TA_LEFT 0
#define TA_TOP 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000
#define DT_WORD_ELLIPSIS 0x00040000

// ---- device contexts ----------------------------------------------------------------------------------
// A memory DC starts with a 1 x 1 bitmap, the stock system font, the black pen and the white brush.
HDC CreateCompatibleDC(HDC dc);               // dc may be null (the screen)
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object); // null when it can't be selected
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
DWORD GetObjectType(HGDIOBJ object);
// BITMAP (or DIBSECTION for a DIB section given that room), LOGFONTW, LOGPEN, LOGBRUSH. With a null
// buffer the size needed; else the bytes copied, or 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
#define GetObject GetObjectW
BOOL GdiFlush();

COLORREF SetBkColor(HDC dc, COLORREF color); // answers the previous one, CLR_INVALID for a dead DC
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode); // answers the previous one, 0 for a dead DC
int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode); // every mode stretches by nearest neighbour
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);

// ---- pens and brushes ---------------------------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// ---- bitmaps ------------------------------------------------------------------------------------------
// 32 bits per pixel whatever the DC; a width or height of 0 gives a 1 x 1 bitmap. Sizes beyond
// 16384 pixels a side or 64 M pixels fail.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 16, 24 or 32 bits; BI_RGB (16: 5-5-5), BI_BITFIELDS or BI_ALPHABITFIELDS; top-down when biHeight < 0.
// The bits are zeroed and handed out through *bits; section and offset must be null and 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Bitmap resources (RT_BITMAP, packed DIBs of 1, 4, 8, 16, 24 or 32 bits, BI_RGB or BI_BITFIELDS) as
// 32-bit bitmaps; null when missing or malformed.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
#define LoadBitmap LoadBitmapW

#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x0000
#define LR_CREATEDIBSECTION 0x2000
// IMAGE_BITMAP only: cx, cy 0 keep the bitmap's size, else it is stretched; LR_CREATEDIBSECTION gives a
// top-down 32-bit DIB section.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
#define LoadImage LoadImageW

// ---- raster operations --------------------------------------------------------------------------------
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Constant alpha (SourceConstantAlpha) and, with AC_SRC_ALPHA, the source's premultiplied alpha;
// stretched when the sizes differ. Fails (drawing nothing) for negative sizes, nonzero BlendFlags and a
// source rectangle that leaves a memory DC's bitmap.
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);
// Copies, stretched when the sizes differ, every source pixel except those of the key colour. The
// source is a DC or a bitmap.
BOOL TransparentImage(HDC dst, int x, int y, int width, int height, HANDLE src, int srcX, int srcY,
                      int srcWidth, int srcHeight, COLORREF transparent);
#define TransparentBlt TransparentImage

// ---- lines and shapes (the selected pen; shapes are filled with the selected brush) -------------------
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y); // the end point is not drawn
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

// ---- fonts and text -----------------------------------------------------------------------------------
HFONT CreateFontIndirectW(const LOGFONTW* font);
#define CreateFontIndirect CreateFontIndirectW
// The text's top-left at (x, y) (by the DC's text alignment), in the text colour; with OPAQUE
// background mode its cell is filled with the background colour first. ETO_OPAQUE fills rect with the
// background colour, ETO_CLIPPED clips the text to rect. dx, when given, holds each character's advance.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx);
#define ExtTextOut ExtTextOutW
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextExtentPointW GetTextExtentPoint32W
// fit (when given) receives how many leading characters fit within maxExtent; dx (when given, count
// entries) the extent of the first i + 1 characters.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size);
#define GetTextExtentExPoint GetTextExtentExPointW
BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
#define GetTextMetrics GetTextMetricsW
// count -1: up to the terminator. DT_WORDBREAK breaks at blanks and between Hangul syllables (and other
// CJK characters); a word wider than the rectangle stays whole. DT_VCENTER and DT_BOTTOM need
// DT_SINGLELINE. Answers the text's height (with DT_VCENTER or DT_BOTTOM: from rect->top to the text's
// bottom), 0 on failure; DT_CALCRECT draws nothing and sets the rectangle's right and bottom.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
#define DrawText DrawTextW
