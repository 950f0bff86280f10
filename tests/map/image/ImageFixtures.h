// Encoded test images made in memory: PNGs of every colour type the tiles and resources use, and JPEGs.
#pragma once

#include <cstdio> // jpeglib.h needs FILE first

#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/imaging.h"

namespace fixtures {

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of the given colour type (0 grey, 2 RGB, 3 palette, 6 RGBA) and depth from raw rows (without
// filter bytes); palette and transparency chunks when given.
inline std::vector<uint8_t> png(int width, int height, int colourType, int depth,
                                const std::vector<uint8_t>& raw, const std::vector<uint8_t>& palette = {},
                                const std::vector<uint8_t>& trns = {}) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.push_back(static_cast<uint8_t>(depth));
    header.push_back(static_cast<uint8_t>(colourType));
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    chunk(out, "IHDR", header);
    if (!palette.empty()) {
        chunk(out, "PLTE", palette);
    }
    if (!trns.empty()) {
        chunk(out, "tRNS", trns);
    }
    size_t rowBytes = raw.size() / static_cast<size_t>(height);
    std::vector<uint8_t> filtered;
    for (int y = 0; y < height; ++y) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), raw.begin() + y * rowBytes, raw.begin() + (y + 1) * rowBytes);
    }
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()));
    packed.resize(size);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

// A JPEG of grey or RGB rows at high quality.
inline std::vector<uint8_t> jpeg(int width, int height, int components, const std::vector<uint8_t>& raw) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 98, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(raw.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace fixtures
