// The flat colour of every synthetic tile the stand-in serves, so that tests can compute expected pixels.
//
// A tile is one colour (overlay tiles: one colour in a horizontal band, transparent elsewhere). The colour
// packs a 15-bit code, five bits per channel, each centred in its step of 8:
//
//   code = kind * 4096 + (level mod 16) * 256 + (column mod 16) * 16 + (row mod 16)
//   R = 8 * (code >> 10) + 4,   G = 8 * ((code >> 5) mod 32) + 4,   B = 8 * (code mod 32) + 4
//
// level is the server level (the number after "L" in the URL); "mod" is the non-negative remainder, so
// column -1 gives 15. Decoding takes each channel >> 3, so it survives an error of -4..+3 per channel
// (JPEG rounding) and a 5- or 6-bit channel (RGB565 textures).
#pragma once

#include <cstdint>

namespace kivo::standin {

enum class TileKind : int {
    Map = 1,
    Aerial = 2,
    Hybrid = 3,
    Traffic = 4,
    Coverage = 5,
    PanoramaThumbnail = 6,
    PanoramaTile = 7,
};

struct TileColor {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(const TileColor&, const TileColor&) = default;
};

// What a colour gives back: the kind and the low four bits of level, column and row.
struct TileCode {
    TileKind kind = TileKind::Map;
    int level = 0, column = 0, row = 0;
    friend constexpr bool operator==(const TileCode&, const TileCode&) = default;
};

// Map tiles are 128 x 128; panorama thumbnails 512 x 256, panorama tiles 256 x 256.
constexpr int kTileSize = 128;
constexpr int kPanoramaThumbnailWidth = 512, kPanoramaThumbnailHeight = 256;
constexpr int kPanoramaTileSize = 256;

constexpr int mod16(int v) {
    return v & 15;
}

constexpr TileCode tileCode(TileKind kind, int level, int column, int row) {
    return {kind, mod16(level), mod16(column), mod16(row)};
}

constexpr TileColor tileColor(TileKind kind, int level, int column, int row) {
    const int code = static_cast<int>(kind) * 4096 + mod16(level) * 256 + mod16(column) * 16 + mod16(row);
    return {static_cast<std::uint8_t>(8 * (code >> 10) + 4),
            static_cast<std::uint8_t>(8 * ((code >> 5) & 31) + 4),
            static_cast<std::uint8_t>(8 * (code & 31) + 4)};
}

constexpr TileCode decodeTileColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int code = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    return {static_cast<TileKind>(code >> 12), (code >> 8) & 15, (code >> 4) & 15, code & 15};
}

// Panorama tile n (0..31) of a photograph: column n mod 8, row n div 8 of its 8 x 4 grid, level 0.
constexpr TileColor panoramaTileColor(int n) {
    return tileColor(TileKind::PanoramaTile, 0, n % 8, n / 8);
}
constexpr TileColor panoramaThumbnailColor() {
    return tileColor(TileKind::PanoramaThumbnail, 0, 0, 0);
}

constexpr bool isOverlay(TileKind kind) {
    return kind == TileKind::Traffic || kind == TileKind::Coverage;
}

// Overlay tiles are opaque in the rows [size/4, 3*size/4) (rows counted from the image's top) and fully
// transparent elsewhere; every other kind is opaque everywhere.
constexpr std::uint8_t tileAlpha(TileKind kind, int y, int size = kTileSize) {
    if (!isOverlay(kind)) {
        return 255;
    }
    return (y >= size / 4 && y < size * 3 / 4) ? 255 : 0;
}

} // namespace kivo::standin
