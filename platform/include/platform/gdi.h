// The handset's drawing interface: device contexts and the first drawing calls. Pixels are 32-bit XRGB
// everywhere; a window's DC draws straight onto the screen through the window's visible region.
#pragma once

#include "platform/types.h"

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
