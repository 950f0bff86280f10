// Image decoding: whatever a tile host or a resource hands over, PNG or JPEG or neither.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::ImageHeader header;
    const bool known = platform::readImageHeader(data, size, header);
    platform::Image image;
    // Small limits reach the scaled-down path with ordinary tiles.
    const platform::ImageFit fit = size % 2 ? platform::ImageFit::ScaleDown : platform::ImageFit::Refuse;
    if (platform::decodeImage(data, size, 300, 300, image, fit)) {
        if (image.width <= 0 || image.height <= 0 || image.width > 300 || image.height > 300 ||
            image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) {
            abort();
        }
        if (!known) {
            abort(); // decoded what the header reader refused
        }
    }
    return 0;
}
