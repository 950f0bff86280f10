// PNG and JPEG encoding (and decoding, for the tests) of plain 8-bit pixel buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::standin {

struct Image {
    int width = 0, height = 0;
    int channels = 0; // 3 RGB, 4 RGBA
    std::vector<std::uint8_t> pixels;

    const std::uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
    }
};

// Empty results mean failure.
std::string encodePng(const Image& image);
std::string encodeJpeg(const Image& image, int quality); // RGB only; no chroma subsampling
Image decodePng(const std::string& bytes);               // always RGBA
Image decodeJpeg(const std::string& bytes);              // always RGB

} // namespace kivo::standin
