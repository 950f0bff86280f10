// Map capture: the picture the map view shows, read back from its GL framebuffer and written as a JPEG
// file through the imaging factory. Runs on the UI thread with the map view's context current.
#pragma once

#include <cstdint>

#include "platform/types.h"

// True when the file was written.
bool captureMapJpeg(const wchar_t* path);
// pixels: top-down 32-bit B, G, R, A rows of width * 4 bytes.
bool encodeBitmapAsJpeg(const uint8_t* pixels, const wchar_t* path, int width, int height);
bool saveBitsAsJpeg(const uint8_t* pixels, const wchar_t* path, int width, int height);
