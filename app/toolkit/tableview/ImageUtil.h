// Loading images from the program's resources into image cells (bitmaps as they are, PNGs through the
// imaging factory) and drawing them with GDI in the cell's mode: plain, a transparent key colour, a
// constant alpha, or both. No state; UI thread only. Failures go to the debug output only.
#pragma once

#include "platform/gdi.h"
#include "platform/imagingfactory.h"
#include "toolkit/tableview/TableItem.h"

namespace ImageUtil {

// Image kinds of loadImageResource and loadImage.
constexpr int kBitmap = 0;
constexpr int kPng = 1;

// E_INVALIDARG for null data or a negative size; otherwise the factory's answer. The image reads the
// bytes in place, so they must outlive it (resources do).
HRESULT createImageFromBuffer(const void* data, int size, IImage** image);
// S_FALSE (1) when there is no such "PNG" resource; the cell's image on success.
HRESULT loadPngResource(HINSTANCE instance, UINT id, ItemImageBMP* cell);
// A new cell at (0, 0) in the image's own size, or null (with "Image Load Error" on the debug output).
ItemImageBMP* loadImageResource(HINSTANCE instance, UINT id, int kind);
// As loadImageResource, placed at (x, y) with its bounds. A bitmap that is missing, or a kind other than
// the two, gives an empty cell of size 0; a PNG that is missing or undecodable gives null.
ItemImageBMP* loadImage(HINSTANCE instance, UINT id, int x, int y, int kind);

// The cell's bitmap at its (x, y) in its own size.
void DrawBitmap(HDC dc, ItemImageBMP* cell);
// The cell's PNG scaled into rect with its own alpha; with alphaOn, blended at the cell's (x, y) in its
// own size with the cell's constant alpha.
void DrawPNG(HDC dc, ItemImageBMP* cell, const RECT& rect);
// DrawPNG over the cell's own rectangle; silent for a null cell or one without image.
void drawPngCell(HDC dc, ItemImageBMP* cell);

} // namespace ImageUtil
