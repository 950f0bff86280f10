// The stand-in's HTML test pages, as tests see them (header-only).
#pragma once

#include <cstdint>

namespace kivo::standin {

// "/pages/index.html" shows a heading, text, this square (48 x 48, "/pages/images/square.png") and a
// link to "/pages/second.html"; "/pages/broken.html" refers to a missing and a corrupt image.
constexpr std::uint8_t kPageSquareRed = 0x20;
constexpr std::uint8_t kPageSquareGreen = 0x90;
constexpr std::uint8_t kPageSquareBlue = 0xE0;
// "/pages/long.html" is a link line and then 30 lines of 60 pixels, every second one in this colour.
constexpr std::uint32_t kLongPageStripe = 0xD0E8FF;
// "/pages/second.html" has this page background (0xRRGGBB).
constexpr std::uint32_t kSecondPageBackground = 0xFFF4D0;

} // namespace kivo::standin
