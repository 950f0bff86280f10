// The panorama photographs the image hosts serve: one drawn 360-degree scene per image path (sky, sun,
// a ring of buildings, the ground and a road), cut into 8 x 4 tiles of 256 x 256 with the tile's number
// drawn on it, and scaled to a 512 x 256 thumbnail without numbers.
#pragma once

#include "Images.h"

#include <string_view>

namespace kivo::standin {

constexpr int kPanoramaWidth = 2048, kPanoramaHeight = 1024;

// Tile n (0..31: column n mod 8, row n div 8 from the top-left) of the photograph at path, or with
// n = -1 its thumbnail; drawn at width x height (the tile's or thumbnail's own size unless a fault asks
// for another).
Image panoramaImage(std::string_view path, int n, int width, int height);

// The scene's colour at (u, v) of the whole panorama, u from 0 to 1 around, v from 0 (up) to 1 (down).
void panoramaColour(unsigned seed, double u, double v, std::uint8_t rgb[3]);

} // namespace kivo::standin
