// Glyph rasterising for the layer's text drawing: one Korean face stands in for every face a program
// asks for, so that text measures the same everywhere. Sizes follow GDI's LOGFONT rules.
//
// Layout is by whole-pixel advances without kerning: the extent of a text is the sum of its characters'
// advances, and drawing moves the pen by exactly those advances. Coverage is 8-bit grayscale.
// Fonts are immutable once made and may be used from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform::fontengine {

struct FontDescription {
    int height = 0;        // < 0: character (em) height in pixels; > 0: cell height; 0: the default size
    int weight = 400;      // 600 and above take the bold face
    bool italic = false;   // slanted outlines
    int quality = 0;       // kept for the caller; coverage is always antialiased
    std::wstring faceName; // any name; the same face serves all
};

// Pixels, as TEXTMETRIC gives them. height = ascent + descent; internalLeading = height - em size.
struct TextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
};

class Font {
public:
    virtual ~Font() = default;

    virtual const TextMetrics& metrics() const = 0;
    virtual std::string familyName() const = 0; // of the face actually used

    virtual int advance(wchar_t ch) const = 0;

    // The size of the whole text (width: the advance sum; height: the cell height). When maxExtent is 0
    // or more, *fit receives how many leading characters fit within it; extents[i] (when given, room
    // for length entries) receives the width of the first i + 1 characters.
    virtual SIZE measure(const wchar_t* text, size_t length, int maxExtent = -1, int* fit = nullptr,
                         int* extents = nullptr) const = 0;

    // The box the text's coverage can touch when drawn with its cell's top-left at (0, 0); empty for
    // a text without ink.
    virtual RECT inkBounds(const wchar_t* text, size_t length) const = 0;

    // Draws the text with its cell's top-left at (x, y) (the baseline at y + ascent). Pixels outside
    // the buffer or outside *clip (buffer coordinates, when given) are left alone.
    // 8-bit: each pixel keeps the larger of its value and the coverage.
    virtual void renderCoverage(const wchar_t* text, size_t length, int x, int y, uint8_t* buffer, int width,
                                int height, int stride, const RECT* clip = nullptr) const = 0;
    // 32-bit: each of the four bytes moves from its value towards colour (0xAARRGGBB) by the coverage.
    virtual void renderBlend(const wchar_t* text, size_t length, int x, int y, uint32_t colour,
                             uint8_t* pixels, int width, int height, int strideBytes,
                             const RECT* clip = nullptr) const = 0;
};

// A shared font for the description; fonts of equal size, weight class and slant are one object while
// the cache keeps it (the kCachedFontLimit most recently asked for). Heights beyond ±2048 are taken as
// ±2048. Null only when no face file can be opened at all.
std::shared_ptr<const Font> createFont(const FontDescription& description);

constexpr size_t kCachedFontLimit = 32;
// How many fonts the cache holds now.
size_t cachedFontCount();

// The face file used for regular or bold text (found through fontconfig), empty when none was found.
std::string faceFile(bool bold);

// The pixel height taken for a height of 0 (the system font's character height).
constexpr int kDefaultCharacterHeight = 16;

} // namespace platform::fontengine
