#include "PanoramaImages.h"

#include <algorithm>
#include <cmath>

namespace kivo::standin {
namespace {

unsigned hashOf(std::string_view s) {
    unsigned h = 2166136261u;
    for (char c : s) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

unsigned mix(unsigned seed, unsigned i) {
    unsigned h = seed ^ (i * 0x9E3779B9u);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

void set(std::uint8_t rgb[3], int r, int g, int b) {
    rgb[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    rgb[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    rgb[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

// Seven segments in a cell of 3 x 5 units: which are lit for each digit (a b c d e f g).
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Whether (x, y) of a digit cell of height h lies on a lit segment (with a margin of `grow`).
bool onDigit(int digit, double x, double y, double h, double grow) {
    const double u = h / 5, t = u * 0.8 / 2 + grow;
    const double w = u * 3;
    auto bar = [&](double x0, double y0, double x1, double y1) {
        return x >= std::min(x0, x1) - t && x <= std::max(x0, x1) + t && y >= std::min(y0, y1) - t &&
               y <= std::max(y0, y1) + t;
    };
    const bool seg[7] = {bar(0, 0, w, 0),     bar(w, 0, w, h / 2), bar(w, h / 2, w, h),    bar(0, h, w, h),
                         bar(0, h / 2, 0, h), bar(0, 0, 0, h / 2), bar(0, h / 2, w, h / 2)};
    for (int s = 0; s < 7; ++s) {
        if ((kSegments[digit] >> s & 1) && seg[s]) {
            return true;
        }
    }
    return false;
}

// 0 nothing, 1 the dark edge, 2 the number itself, for the tile's number centred in a size x size tile.
int numberAt(int number, double x, double y, double size) {
    const double h = size * 0.3, cell = h * 0.8;
    const int digits = number >= 10 ? 2 : 1;
    const double left = size / 2 - (digits * cell - h * 0.2) / 2, top = size / 2 - h / 2;
    int best = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = digits == 2 && i == 0 ? number / 10 : number % 10;
        const double dx = x - (left + i * cell), dy = y - top;
        if (onDigit(d, dx, dy, h, 0)) {
            return 2;
        }
        if (onDigit(d, dx, dy, h, size * 0.02)) {
            best = 1;
        }
    }
    return best;
}

} // namespace

void panoramaColour(unsigned seed, double u, double v, std::uint8_t rgb[3]) {
    const double horizon = 0.5;
    // Buildings: 14 blocks around, their heights, colours and gaps chosen by the photograph.
    constexpr int kBlocks = 14;
    const double slot = u * kBlocks;
    const int block = static_cast<int>(slot) % kBlocks;
    const double within = slot - std::floor(slot);
    const unsigned h = mix(seed, static_cast<unsigned>(block));
    const double top = horizon - 0.06 - (h % 1000) / 1000.0 * 0.22;
    const bool gap = (h >> 10) % 5 == 0 || within < 0.06 || within > 0.94;
    if (v < horizon && v >= top && !gap) {
        const int base = 90 + static_cast<int>((h >> 12) % 100);
        int r = base + static_cast<int>((h >> 3) % 60), g = base, b = base - static_cast<int>((h >> 7) % 50);
        // Windows in rows and columns.
        const double wx = (within - 0.06) / 0.88 * 6, wy = (v - top) / 0.02;
        if (std::fmod(wx, 1.0) > 0.3 && std::fmod(wy, 1.0) > 0.45 && wy > 1) {
            r = g = 60;
            b = 90 + static_cast<int>((h >> 20) % 80);
        }
        set(rgb, r, g, b);
        return;
    }
    if (v < horizon) {
        // Sky: deep blue overhead to pale near the horizon, a sun in one direction.
        const double t = v / horizon;
        const double su = ((seed >> 4) % 360) / 360.0, sv = 0.22;
        double du = std::fabs(u - su);
        du = std::min(du, 1 - du);
        if (du * du * 4 + (v - sv) * (v - sv) < 0.0016) {
            set(rgb, 255, 236, 150);
            return;
        }
        set(rgb, static_cast<int>(40 + 150 * t), static_cast<int>(90 + 130 * t),
            static_cast<int>(200 + 50 * t));
        return;
    }
    // Ground: a road along heading 0 and 180 with its centre line, pavement elsewhere.
    const double spread = 0.02 + (v - horizon) * 0.5;
    const double road = std::min(u, 1 - u);
    const double back = std::fabs(u - 0.5);
    if (road < spread || back < spread) {
        const double edge = std::min(road, back);
        if (edge < spread * 0.06 && std::fmod(v * 60, 1.0) < 0.5) {
            set(rgb, 240, 210, 60);
        } else {
            set(rgb, 70, 72, 78);
        }
        return;
    }
    const int shade = static_cast<int>(120 + 40 * std::sin(u * 80) * std::sin(v * 90));
    set(rgb, shade + 10, shade, shade - 30);
}

Image panoramaImage(std::string_view path, int n, int width, int height) {
    const unsigned seed = hashOf(path);
    Image image{width, height, 3, {}};
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    // The part of the whole panorama this image shows.
    const double u0 = n < 0 ? 0 : (n % 8) / 8.0, v0 = n < 0 ? 0 : (n / 8) / 4.0;
    const double du = n < 0 ? 1.0 : 1.0 / 8, dv = n < 0 ? 1.0 : 1.0 / 4;
    const int samples = n < 0 ? 3 : 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    std::uint8_t rgb[3];
                    const double u = u0 + du * (x + (sx + 0.5) / samples) / width;
                    const double v = v0 + dv * (y + (sy + 0.5) / samples) / height;
                    panoramaColour(seed, u, v, rgb);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += rgb[c];
                    }
                }
            }
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<std::uint8_t>(sum[c] / (samples * samples));
            }
            if (n < 0) {
                continue;
            }
            // The tile's border and number, for telling tiles apart on a screenshot.
            const double tx = x * 256.0 / width, ty = y * 256.0 / height;
            if (tx < 2 || ty < 2 || tx >= 254 || ty >= 254) {
                p[0] = 255, p[1] = 230, p[2] = 0;
                continue;
            }
            const int mark = numberAt(n, tx, ty, 256);
            if (mark == 2) {
                p[0] = 255, p[1] = 255, p[2] = 255;
            } else if (mark == 1) {
                p[0] = 200, p[1] = 20, p[2] = 20;
            }
        }
    }
    return image;
}

} // namespace kivo::standin
