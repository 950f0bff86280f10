// Where the text rasterizer draws: an 8-bit coverage surface with one font. The layer's GDI does not yet
// draw text into DIB sections, so the canvas draws with the glyph engine that GDI text is built on; the
// rasterizer's algorithm does not depend on which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/types.h"

class TextCanvas {
public:
    virtual ~TextCanvas() = default;

    // A cleared surface of width x height and the font (face name, LOGFONT height, weight, quality).
    virtual bool create(int width, int height, const wchar_t* faceName, int fontHeight, int weight,
                        int quality) = 0;
    virtual void clear() = 0;
    // The extent of the whole text on one line (GetTextExtentExPoint with maxExtent as the limit).
    virtual SIZE measure(const wchar_t* text, size_t length, int maxExtent) const = 0;
    virtual int lineHeight() const = 0;
    // One line with its cell's top-left at (x, y); coverage outside the surface is dropped.
    virtual void drawLine(const wchar_t* text, size_t length, int x, int y) = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // width * height bytes, top row first.
    virtual const uint8_t* coverage() const = 0;
};

std::unique_ptr<TextCanvas> createTextCanvas();
