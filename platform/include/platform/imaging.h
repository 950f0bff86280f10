// Image decoding and encoding: PNG and JPEG into 32-bit pixels and back.
//
// Pixels are 32 bits, B, G, R, A in memory (a 32-bit DIB's layout, 0xAARRGGBB read as a little-endian
// word), rows top-down with no padding (stride width * 4). Alpha is straight, not premultiplied; images
// without alpha have A = 255 everywhere. The imaging factory's object surface is built on this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ImageFormat { Unknown, Png, Jpeg };

// What the header says, read without decoding pixels.
struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    bool hasAlpha = false; // an alpha channel or a transparent colour (PNG tRNS)
};

struct Image {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;       // as in the source; the pixels carry A in every case
    std::vector<uint8_t> pixels; // width * height * 4 bytes, B G R A

    uint32_t pixel(int x, int y) const; // 0xAARRGGBB; no bounds check beyond an assertion
};

// What to do with an image larger than the caller's maximum.
enum class ImageFit {
    Refuse,    // fail
    ScaleDown, // decode into the largest size that fits, keeping the aspect ratio
};

// No image is ever decoded beyond these, whatever the caller allows: larger headers are refused before
// any pixel memory is taken (or, with ScaleDown, decoded straight into the smaller size).
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(64) * 1024 * 1024;

ImageFormat sniffImageFormat(const void* data, size_t size);
bool readImageHeader(const void* data, size_t size, ImageHeader& out);

// Decodes a PNG (every colour type and depth, palettes with tRNS, interlaced) or a JPEG (grey, RGB,
// CMYK). maxWidth or maxHeight 0 means no limit of the caller's. Corrupt or truncated data fails
// cleanly; out is then empty and *error (when given) says why.
bool decodeImage(const void* data, size_t size, int maxWidth, int maxHeight, Image& out,
                 ImageFit fit = ImageFit::Refuse, std::string* error = nullptr);

// Encodes 32-bit pixels (B G R A, top-down, stride bytes per row); alpha is dropped for JPEG.
// quality 1..100 (clamped). A zero-sized picture fails. An opaque PNG ignores the fourth byte (B G R X, as
// the screen's pixels are) and has no alpha channel.
bool encodeJpeg(const uint8_t* pixels, int width, int height, int stride, int quality,
                std::vector<uint8_t>& out);
bool encodePng(const uint8_t* pixels, int width, int height, int stride, std::vector<uint8_t>& out,
               bool opaque = false);

} // namespace platform
