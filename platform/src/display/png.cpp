// Screenshots as PNG files, written by the imaging area's encoder.
#include <bit>
#include <cstdio>
#include <vector>

#include "platform/display.h"
#include "platform/imaging.h"

namespace platform {

bool writePng(const ScreenImage& image, const std::string& nativePath) {
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < (size_t)image.width * image.height) {
        return false;
    }
    // A 0x00RRGGBB word is B G R X in memory: the encoder's layout, the X left out.
    static_assert(std::endian::native == std::endian::little);
    std::vector<uint8_t> bytes;
    if (!encodePng(reinterpret_cast<const uint8_t*>(image.pixels.data()), image.width, image.height,
                   image.width * 4, bytes, true)) {
        return false;
    }
    FILE* f = std::fopen(nativePath.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

} // namespace platform
