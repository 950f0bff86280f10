// Floyd-Steinberg dithering of a bitmap to the colours the display can show (panorama photographs on a
// display of fewer colour bits than the photograph).
#pragma once

#include <cstdint>

#include "platform/gdi.h"

// For each channel value 0..255 the value the display shows; channel 0 is the first byte of a pixel (blue),
// 1 green, 2 red.
struct DisplayColourTables {
    uint8_t channel[3][256];
};

// Probed once per process: each value is written into a one-pixel bitmap of the map view window's format
// and read back, so the screen itself is not drawn on.
const DisplayColourTables& displayColourTables();

// Dithers 24- or 32-bit pixels in place (three colour bytes a pixel, rows of stride bytes), in serpentine
// order with the errors in sixteenths.
void ditherPixels(uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                  const DisplayColourTables& tables);

// Reduces a DIB section in place to the display's colours. Other bitmaps, and formats without a byte per
// channel (16-bit pixels), are left alone.
void ditherToDisplay(HBITMAP dibSection);
