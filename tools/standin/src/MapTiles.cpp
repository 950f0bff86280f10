/*
 * Draws square map tiles in software from a fixture of areas, roads and labels. render answers
 * from a cache of finished tiles or calls draw, which places the tile with a TileFrame and paints
 * layer by layer onto a float Canvas. Shapes first become coverage masks, which are then blended
 * in a colour; rounding to bytes comes last. Tiles are drawn independently yet must meet without
 * seams, so textures depend on level-wide pixel numbers and labels sit on whole pixels. Finished
 * tiles and label bitmaps are shared between calls, each cache behind its own mutex.
 */
#include "MapTiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace kivo::standin {
namespace {

// The grid: tile space is wcong shifted by (75000, 150000); a pixel of engine level L covers 1.25 * 2^L.
constexpr double kOffsetX = 75000, kOffsetY = 150000;
// Server levels are two higher than engine levels: server level 2 is engine level 0 with 1.25 map
// units to a pixel, and server level 5 is engine level 3 with 10. Higher levels are coarser.
constexpr int kLevelOffset = 2;

struct Rgb {
    float r, g, b;
};

constexpr Rgb kLand{242, 239, 233}, kWater{170, 211, 223}, kPark{205, 235, 176};

// A float RGBA canvas of one tile; pixel (i, j) has its centre at (i + 0.5, j + 0.5), j down from the
// tile's northern edge.
struct Canvas {
    int size;
    std::vector<float> px; // r, g, b, a in 0..255 (a 0..1)

    // A new canvas is fully transparent. The traffic and coverage tiles rely on this and paint
    // straight onto it.
    explicit Canvas(int n) : size(n), px(static_cast<std::size_t>(n) * n * 4, 0.f) {}
    // Pixels lie row by row, four floats each. The indices are not checked, so callers keep both
    // within 0 to size - 1.
    float* at(int i, int j) { return &px[(static_cast<std::size_t>(j) * size + i) * 4]; }
    void fill(Rgb c, float a = 1) {
        for (int j = 0; j < size; ++j) {
            for (int i = 0; i < size; ++i) {
                set(i, j, c, a);
            }
        }
    }
    // Replaces the pixel, alpha included, where blend mixes with what is there.
    void set(int i, int j, Rgb c, float a) {
        float* p = at(i, j);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
    }
    // Source-over blending of a colour with coverage a.
    void blend(int i, int j, Rgb c, float a) {
        if (a <= 0) {
            return;
        }
        float* p = at(i, j);
        // Colours are stored without alpha multiplied in, hence the division by outA below.
        // Coverage 0.5 on an empty pixel gives the pure colour with alpha 0.5; on an opaque pixel
        // it gives an even mix with alpha 1.
        const float outA = a + p[3] * (1 - a);
        if (outA <= 0) {
            return;
        }
        p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / outA;
        p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / outA;
        p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / outA;
        p[3] = outA;
    }
    // Without alpha the fourth value is simply dropped and not blended against anything, so such a
    // tile needs an opaque background painted first.
    Image image(bool alpha) const {
        const int channels = alpha ? 4 : 3;
        Image out{size, size, channels, {}};
        out.pixels.resize(static_cast<std::size_t>(size) * size * channels);
        for (std::size_t k = 0, n = static_cast<std::size_t>(size) * size; k < n; ++k) {
            for (int c = 0; c < 3; ++c) {
                // Adding 0.5 before the cast rounds to the nearest value. The clamp comes first,
                // so the largest sum is 255.5, which still truncates to 255.
                out.pixels[k * channels + c] =
                    static_cast<std::uint8_t>(std::clamp(px[k * 4 + c], 0.f, 255.f) + 0.5f);
            }
            if (alpha) {
                out.pixels[k * channels + 3] =
                    static_cast<std::uint8_t>(std::clamp(px[k * 4 + 3], 0.f, 1.f) * 255 + 0.5f);
            }
        }
        return out;
    }
};

// Where a tile lies: map point to tile pixel coordinates, and the tile's place in the level's pixel grid.
struct TileFrame {
    int engineLevel, column, row, size;
    // unitsPerPixel must stay declared before x0 and yTop: members are initialised in order of
    // declaration, and both are computed from it.
    double unitsPerPixel, x0, yTop;

    // Rows count northwards, so the top edge of a row is where the next one starts. With 256
    // pixels at server level 2, a tile spans 320 units: column 1 begins at x = 320 - 75000 =
    // -74680, and row 0 has its top at 320 - 150000 = -149680.
    TileFrame(int serverLevel, int col, int r, int n)
        : engineLevel(serverLevel - kLevelOffset), column(col), row(r), size(n),
          unitsPerPixel(1.25 * std::ldexp(1.0, serverLevel - kLevelOffset)),
          x0(col * static_cast<double>(n) * unitsPerPixel - kOffsetX),
          yTop((r + 1) * static_cast<double>(n) * unitsPerPixel - kOffsetY) {}

    // The results are fractional and may lie outside the tile; whoever paints does the clipping.
    // toY turns the axis round, since map y grows north and pixel rows grow south.
    double toX(const MapPoint& p) const { return (p.x - x0) / unitsPerPixel; }
    double toY(const MapPoint& p) const { return (yTop - p.y) / unitsPerPixel; }
    // The level's global pixel of a tile pixel (x east, y south), for seamless textures and labels.
    long long globalX(int i) const { return static_cast<long long>(column) * size + i; }
    // Rows grow north while j grows south, hence the minus sign. With 256 pixels, row 0 covers
    // -256 to -1 and row 1 above it -512 to -257, so the numbers run on across the tile edge.
    long long globalY(int j) const { return -static_cast<long long>(row + 1) * size + j; }
};

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is the place of the nearest point along the segment, and the clamp below keeps it between
    // the ends, which gives lines round caps. A segment of no length uses t = 0, so the distance
    // is that to a single point.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// Coverage (0..1) of a polyline of the given width in pixels, antialiased, as a per-pixel mask; the
// maximum over its segments so that joints are not blended twice.
std::vector<float> lineMask(const TileFrame& f, const std::vector<MapPoint>& pts, double widthPx) {
    std::vector<float> mask(static_cast<std::size_t>(f.size) * f.size, 0.f);
    const double hw = widthPx / 2;
    // A list of one point runs the loop once with both ends equal and draws a round dot. An empty
    // list leaves the mask at zero.
    for (std::size_t k = 0; k + 1 < pts.size() || (pts.size() == 1 && k == 0); ++k) {
        const MapPoint& a = pts[k];
        const MapPoint& b = pts.size() == 1 ? pts[0] : pts[k + 1];
        const double ax = f.toX(a), ay = f.toY(a), bx = f.toX(b), by = f.toY(b);
        // Only the pixels around the segment are visited. The extra pixel leaves room for the soft
        // edge, which reaches 0.5 beyond the half width. For a segment off the tile the lower
        // limit exceeds the upper one and the loops do not run.
        const int i0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - hw - 1)));
        const int i1 = std::min(f.size - 1, static_cast<int>(std::ceil(std::max(ax, bx) + hw + 1)));
        const int j0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - hw - 1)));
        const int j1 = std::min(f.size - 1, static_cast<int>(std::ceil(std::max(ay, by) + hw + 1)));
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const double d = segmentDistance(i + 0.5, j + 0.5, ax, ay, bx, by);
                // The edge fades over one pixel: with a half width of 2, coverage is 1 up to
                // distance 1.5, then 0.5 at 2 and 0 from 2.5 on.
                const float c = static_cast<float>(std::clamp(hw + 0.5 - d, 0.0, 1.0));
                float& m = mask[static_cast<std::size_t>(j) * f.size + i];
                m = std::max(m, c);
            }
        }
    }
    return mask;
}

// Coverage of a polygon, antialiased by the distance to its nearest edge.
std::vector<float> polygonMask(const TileFrame& f, const std::vector<MapPoint>& pts) {
    std::vector<float> mask(static_cast<std::size_t>(f.size) * f.size, 0.f);
    std::vector<double> xs, ys;
    for (const MapPoint& p : pts) {
        xs.push_back(f.toX(p)), ys.push_back(f.toY(p));
    }
    // The polygon needs at least one point, since the extremes are dereferenced right away.
    const auto [minX, maxX] = std::minmax_element(xs.begin(), xs.end());
    const auto [minY, maxY] = std::minmax_element(ys.begin(), ys.end());
    // The early exit matters for speed, because the loops below measure every pixel against every
    // edge.
    if (*maxX < -1 || *minX > f.size + 1 || *maxY < -1 || *minY > f.size + 1) {
        return mask;
    }
    const std::size_t n = pts.size();
    for (int j = 0; j < f.size; ++j) {
        for (int i = 0; i < f.size; ++i) {
            const double px = i + 0.5, py = j + 0.5;
            bool inside = false;
            double nearest = 1e30;
            // b starts at the last point and then trails a, so the ring closes itself and the
            // first point need not be repeated at the end.
            for (std::size_t a = 0, b = n - 1; a < n; b = a++) {
                // Even-odd test: each edge crossed to the right of the pixel flips inside.
                // Comparing with > on both ends counts a shared corner once, and it also ensures
                // that the two y values differ before they are divided by.
                if ((ys[a] > py) != (ys[b] > py) &&
                    px < (xs[b] - xs[a]) * (py - ys[a]) / (ys[b] - ys[a]) + xs[a]) {
                    inside = !inside;
                }
                nearest = std::min(nearest, segmentDistance(px, py, xs[a], ys[a], xs[b], ys[b]));
            }
            // On the edge itself coverage is 0.5. A pixel centre 0.3 inside gets 0.8, one 0.3
            // outside gets 0.2, and from half a pixel on it is full or nothing.
            const double c = inside ? 0.5 + nearest : 0.5 - nearest;
            mask[static_cast<std::size_t>(j) * f.size + i] = static_cast<float>(std::clamp(c, 0.0, 1.0));
        }
    }
    return mask;
}

// The mask must have been made for the same tile size as the canvas, since both are indexed alike.
void paintMask(Canvas& canvas, const std::vector<float>& mask, Rgb colour, float alpha = 1) {
    for (int j = 0; j < canvas.size; ++j) {
        for (int i = 0; i < canvas.size; ++i) {
            canvas.blend(i, j, colour, mask[static_cast<std::size_t>(j) * canvas.size + i] * alpha);
        }
    }
}

std::vector<float> areaMask(const TileFrame& f, const MapArea& a) {
    // An area with a width is a band along its points, like a river given by its middle line;
    // otherwise the points are its outline. The band stays at least 2 pixels wide so that it
    // remains visible on coarse levels.
    if (a.width > 0) {
        return lineMask(f, a.points, std::max(2.0, a.width / f.unitsPerPixel));
    }
    return polygonMask(f, a.points);
}

// Widths in map units, the thinnest and the widest a road is drawn, and the coarsest engine level that
// shows it. The widest keeps the most detailed levels readable: true widths would fill the screen there.
struct RoadStyle {
    double widthUnits, minPixels, maxPixels;
    int maxLevel;
    Rgb fill, casing;
};

RoadStyle roadStyle(RoadClass c) {
    switch (c) {
    case RoadClass::Expressway:
        return {90, 3, 18, 10, {252, 214, 164}, {224, 160, 96}};
    case RoadClass::Main:
        return {44, 2, 14, 8, {255, 255, 255}, {200, 192, 176}};
    case RoadClass::Street:
    default:
        return {28, 1, 9, 3, {255, 255, 255}, {215, 208, 196}};
    }
}

double roadPixels(const TileFrame& f, const RoadStyle& s) {
    // At engine level 3 a pixel is 10 units, so a street of 28 units is 2.8 pixels wide. At level
    // 0 it would be 22.4 and is held to 9, while an expressway at level 10 would shrink to 0.07
    // and is held to 3.
    return std::clamp(s.widthUnits / f.unitsPerPixel, s.minPixels, s.maxPixels);
}

// Roads in drawing order: streets under main roads under expressways.
std::vector<const MapRoad*> visibleRoads(const MapFixture& fixture, int level, bool streets = true) {
    std::vector<const MapRoad*> out;
    // One pass per class gives the drawing order, and roads of one class keep the fixture's order.
    // The pointers lead into fixture.roads, so that list must not change while they are in use.
    for (RoadClass c : {RoadClass::Street, RoadClass::Main, RoadClass::Expressway}) {
        for (const MapRoad& r : fixture.roads) {
            if (r.roadClass == c && level <= roadStyle(c).maxLevel && (streets || c != RoadClass::Street)) {
                out.push_back(&r);
            }
        }
    }
    return out;
}

// Depends on nothing but its arguments, so a tile drawn again, or its neighbour, gets the same
// values. Negative coordinates wrap when cast to unsigned, which is well defined.
std::uint32_t hash3(long long x, long long y, std::uint32_t seed) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ seed;
    h ^= h >> 29, h *= 0xBF58476D1CE4E5B9ull, h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

double lattice(long long x, long long y, std::uint32_t seed) {
    return (hash3(x, y, seed) & 0xFFFF) / 65535.0;
}

// Smooth value noise in 0..1 over the level's global pixels.
double valueNoise(double x, double y, double cell, std::uint32_t seed) {
    // floor is needed because global pixels can be negative. A plain cast rounds towards zero and
    // would make the cells on both sides of 0 share one index.
    const double gx = x / cell, gy = y / cell;
    const long long ix = static_cast<long long>(std::floor(gx)), iy = static_cast<long long>(std::floor(gy));
    double tx = gx - ix, ty = gy - iy;
    // Eases the position within the cell, 0.25 becoming about 0.16 and 0.5 staying 0.5. The slope
    // is zero at the cell borders, so no creases show along the lattice.
    tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed), c = lattice(ix, iy + 1, seed),
                 d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fbm(double x, double y, std::uint32_t seed) {
    // Three grain sizes of 24, 8 and 2 pixels. The weights add up to 1, so the sum stays in 0 to 1
    // as mix expects, and separate seeds keep the layers from repeating one another.
    return 0.5 * valueNoise(x, y, 24, seed) + 0.3 * valueNoise(x, y, 8, seed + 1) +
           0.2 * valueNoise(x, y, 2, seed + 2);
}

Rgb mix(Rgb a, Rgb b, double t) {
    const float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k};
}

// A photograph-like ground: fields and roofs on land, darker water and woods, all noisy.
void paintAerial(Canvas& canvas, const TileFrame& f, const MapFixture& fixture) {
    std::vector<float> water(static_cast<std::size_t>(f.size) * f.size, 0.f), park = water;
    for (const MapArea& a : fixture.areas) {
        std::vector<float> m = areaMask(f, a);
        for (std::size_t k = 0; k < m.size(); ++k) {
            // Areas count in the fixture's order, and a later one takes its share from those
            // before. Half-covering water over full park leaves 0.5 of each, and an area of any
            // other kind brings land back, as for an island.
            if (a.kind == AreaKind::Water) {
                water[k] = std::max(water[k], m[k]), park[k] *= 1 - m[k];
            } else if (a.kind == AreaKind::Park) {
                park[k] = std::max(park[k], m[k]), water[k] *= 1 - m[k];
            } else {
                water[k] *= 1 - m[k], park[k] *= 1 - m[k];
            }
        }
    }
    for (int j = 0; j < f.size; ++j) {
        for (int i = 0; i < f.size; ++i) {
            const double gx = static_cast<double>(f.globalX(i)), gy = static_cast<double>(f.globalY(j));
            const double n = fbm(gx, gy, 11);
            // Roof-like blocks of 6 pixels give the ground its built-up grain.
            const double roof = lattice(static_cast<long long>(std::floor(gx / 6)),
                                        static_cast<long long>(std::floor(gy / 6)), 7);
            Rgb land = mix(Rgb{104, 112, 80}, Rgb{168, 158, 132}, n);
            // Somewhat under half of the blocks lie above 0.55 and are drawn 60 percent towards
            // grey; the others keep the field colour.
            land = mix(land, Rgb{150, 146, 140}, roof > 0.55 ? 0.6 : 0.0);
            const Rgb woods = mix(Rgb{38, 72, 36}, Rgb{78, 110, 58}, n);
            const Rgb sea = mix(Rgb{34, 62, 76}, Rgb{58, 88, 98}, fbm(gx, gy, 23));
            const std::size_t k = static_cast<std::size_t>(j) * f.size + i;
            // Woods go over land first and water over both, each weighted by its mask, so the
            // antialiased shores and borders carry over into the photo look.
            Rgb c = mix(land, woods, park[k]);
            c = mix(c, sea, water[k]);
            canvas.set(i, j, c, 1);
        }
    }
    // Roads are one grey without casing, and at 0.9 a little of the ground's grain shows through.
    for (const MapRoad* r : visibleRoads(fixture, f.engineLevel)) {
        const RoadStyle s = roadStyle(r->roadClass);
        paintMask(canvas, lineMask(f, r->points, roadPixels(f, s)), Rgb{118, 116, 112}, 0.9f);
    }
}

} // namespace

// ---- labels --------------------------------------------------------------------------------------------

// The Korean face, and label bitmaps (text coverage and a halo around it) made once per text and size.
class LabelFont {
public:
    // Both masks hold coverage in 0 to 1, row by row, and have the same width and height, so one
    // index serves both.
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<float> text, halo;
    };

    LabelFont() {
        // A configuration of our own, dropped once the file is found: the process's default one would
        // stay allocated to the end, and other code of the process may be using it.
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) {
            return;
        }
        // Fontconfig answers with the nearest font it has, which may be a different family. That
        // is why the constructor later checks the face for a Hangul letter.
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("NanumGothic:bold"));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        std::string path;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The path is copied here because file points into the matched pattern, which is
            // destroyed next.
            path = reinterpret_cast<const char*>(file);
        }
        if (match) {
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        // From here on each failure leaves _face null. ok() then reports false, bitmap() returns
        // null and the tiles are drawn without labels. FreeType's functions return nonzero on
        // error.
        if (path.empty() || FT_Init_FreeType(&_library)) {
            return;
        }
        if (FT_New_Face(_library, path.c_str(), 0, &_face)) {
            _face = nullptr;
            return;
        }
        // A face without Hangul would draw boxes; better no labels.
        if (FT_Get_Char_Index(_face, U'서') == 0) {
            FT_Done_Face(_face);
            _face = nullptr;
        }
    }
    ~LabelFont() {
        // The face belongs to the library and has to be released first.
        if (_face) {
            FT_Done_Face(_face);
        }
        if (_library) {
            FT_Done_FreeType(_library);
        }
    }
    bool ok() const { return _face != nullptr; }

    // Null when the text cannot be drawn.
    const Bitmap* bitmap(const std::u32string& text, int pixels) {
        // The lock covers the whole method and not just the cache, because the face itself carries
        // state: the pixel size and the one glyph slot that each FT_Load_Char overwrites.
        std::lock_guard lock(_mutex);
        auto key = std::make_pair(text, pixels);
        auto it = _cache.find(key);
        if (it != _cache.end()) {
            return &it->second;
        }
        Bitmap b;
        if (!ok() || FT_Set_Pixel_Sizes(_face, 0, pixels)) {
            return nullptr;
        }
        constexpr int halo = 2;
        int advance = 0;
        for (char32_t ch : text) {
            // First pass, for the width only. Advances come in 64ths of a pixel, hence the shift.
            // A character that cannot be loaded is left out here and in the drawing pass, so the
            // two agree.
            if (!FT_Load_Char(_face, ch, FT_LOAD_DEFAULT)) {
                advance += static_cast<int>(_face->glyph->advance.x >> 6);
            }
        }
        const int ascent = static_cast<int>(_face->size->metrics.ascender >> 6);
        // FreeType gives the descender as a negative number. Shifting before negating rounds
        // outwards: -200 becomes -4 and then 4, where 3 would cut the lowest row.
        const int descent = static_cast<int>(-(_face->size->metrics.descender >> 6));
        // The margin on each side makes room for the halo, which reaches two pixels beyond the
        // text.
        b.width = advance + 2 * halo;
        b.height = ascent + descent + 2 * halo;
        b.text.assign(static_cast<std::size_t>(b.width) * b.height, 0.f);
        int pen = halo;
        for (char32_t ch : text) {
            if (FT_Load_Char(_face, ch, FT_LOAD_RENDER)) {
                continue;
            }
            const FT_GlyphSlot g = _face->glyph;
            for (unsigned y = 0; y < g->bitmap.rows; ++y) {
                for (unsigned x = 0; x < g->bitmap.width; ++x) {
                    const int tx = pen + g->bitmap_left + static_cast<int>(x);
                    const int ty = halo + ascent - g->bitmap_top + static_cast<int>(y);
                    // Glyphs may reach beyond their advance, to the left as well, so pixels
                    // outside the bitmap are dropped.
                    if (tx < 0 || ty < 0 || tx >= b.width || ty >= b.height) {
                        continue;
                    }
                    float& t = b.text[static_cast<std::size_t>(ty) * b.width + tx];
                    // The maximum keeps both glyphs whole where neighbouring boxes overlap; plain
                    // assignment would let the empty corner of one erase part of the other.
                    t = std::max(t, g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.f);
                }
            }
            pen += static_cast<int>(g->advance.x >> 6);
        }
        b.halo.assign(b.text.size(), 0.f);
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                float m = 0;
                for (int dy = -halo; dy <= halo; ++dy) {
                    for (int dx = -halo; dx <= halo; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        // The reach is a 5 by 5 square without its corners: (2, 1) has 5 and
                        // passes the limit of 5, (2, 2) has 8 and does not. The halo value is the
                        // strongest text coverage within it.
                        if (dx * dx + dy * dy <= halo * halo + 1 && sx >= 0 && sy >= 0 && sx < b.width &&
                            sy < b.height) {
                            m = std::max(m, b.text[static_cast<std::size_t>(sy) * b.width + sx]);
                        }
                    }
                }
                b.halo[static_cast<std::size_t>(y) * b.width + x] = m;
            }
        }
        // The pointer stays valid after the lock is released: a std::map does not move its
        // entries, and this class never removes any.
        return &_cache.emplace(key, std::move(b)).first->second;
    }

private:
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
    std::mutex _mutex;
    std::map<std::pair<std::u32string, int>, Bitmap> _cache;
};

namespace {

std::u32string utf8To32(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The first byte tells the length, and the mask on the next line strips its marker bits.
        // For "서", bytes EC 84 9C, n is 3 and the mask 0x0F leaves 0xC; the two following bytes
        // make it 0xC11C.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        // A character cut off at the end of the string is built from the bytes that are there,
        // without reading past them.
        for (int k = 1; k < n && i + k < s.size(); ++k) {
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

bool labelShown(const MapLabel& l, int level) {
    // Higher levels are coarser, so ranks from 1 up disappear one after another on zooming out.
    // Rank 0 works the other way and appears only from level 7, overlapping with rank 1 at levels
    // 7 and 8.
    switch (l.rank) {
    case 0:
        return level >= 7;
    case 1:
        return level <= 8;
    case 2:
        return level <= 6;
    default:
        return level <= 3;
    }
}

int labelPixels(int rank) {
    return rank == 0 ? 18 : rank == 1 ? 16 : rank == 2 ? 14 : 12;
}

Rgb labelColour(const MapLabel& l) {
    if (l.kind == "water") {
        return {40, 90, 150};
    }
    if (l.kind == "park") {
        return {50, 100, 40};
    }
    return {51, 51, 51};
}

void paintLabels(Canvas& canvas, const TileFrame& f, const MapFixture& fixture, LabelFont& font,
                 bool onPhoto) {
    for (const MapLabel& l : fixture.labels) {
        if (!labelShown(l, f.engineLevel)) {
            continue;
        }
        // The pixel size depends on rank alone, so a label keeps its size on all levels and its
        // cached bitmap serves every tile.
        const LabelFont::Bitmap* b = font.bitmap(utf8To32(l.name), labelPixels(l.rank));
        if (!b) {
            continue;
        }
        // The label's centre in the tile's pixels; whole pixels so that neighbours cut it at the same place.
        const long long left = static_cast<long long>(std::floor(f.toX(l.at))) - b->width / 2;
        // floor also rounds positions above or left of the tile downwards. A cast would round
        // those towards zero, and the halves of a label on two neighbouring tiles would be a pixel
        // apart.
        const long long top = static_cast<long long>(std::floor(f.toY(l.at))) - b->height / 2;
        if (left >= f.size || top >= f.size || left + b->width <= 0 || top + b->height <= 0) {
            continue;
        }
        const Rgb text = onPhoto ? Rgb{255, 255, 255} : labelColour(l);
        const Rgb halo = onPhoto ? Rgb{20, 20, 20} : Rgb{255, 255, 255};
        for (int y = 0; y < b->height; ++y) {
            for (int x = 0; x < b->width; ++x) {
                const long long i = left + x, j = top + y;
                if (i < 0 || j < 0 || i >= f.size || j >= f.size) {
                    continue;
                }
                const std::size_t k = static_cast<std::size_t>(y) * b->width + x;
                // Halo and text can go down pixel by pixel because the bitmap already holds the
                // whole text: the halo of one letter never covers the letter beside it.
                canvas.blend(static_cast<int>(i), static_cast<int>(j), halo, b->halo[k] * 0.85f);
                canvas.blend(static_cast<int>(i), static_cast<int>(j), text, b->text[k]);
            }
        }
    }
}

// The colour comes from the road's index and the stretch's number alone, so it is the same on
// every tile a stretch crosses and at every level. Reordering the fixture's roads changes the
// colours.
Rgb trafficColour(std::size_t road, std::size_t segment) {
    switch (hash3(static_cast<long long>(road), static_cast<long long>(segment), 5) % 3) {
    case 0:
        return {60, 180, 75};
    case 1:
        return {245, 160, 40};
    default:
        return {220, 50, 40};
    }
}

} // namespace

// ---- tiles ---------------------------------------------------------------------------------------------

MapTiles::MapTiles(MapFixture fixture) : _fixture(std::move(fixture)), _font(std::make_unique<LabelFont>()) {}

// Defined here, where LabelFont is a complete type, as deleting it through the unique_ptr
// requires.
MapTiles::~MapTiles() = default;

bool MapTiles::hasLabels() const {
    return _font->ok();
}

Image MapTiles::render(TileKind kind, int serverLevel, int column, int row) const {
    // About 40 MB at most; a tour seldom comes near it, and starting over is cheap.
    constexpr std::size_t kMaxDrawn = 640;
    const Key key{static_cast<int>(kind), serverLevel, column, row};
    {
        // The lock is held for the lookup and again for storing, but not while drawing, so a slow
        // tile does not hold up others. Two threads may draw the same tile at once; the results
        // are equal, and emplace keeps the first.
        std::lock_guard lock(_drawnLock);
        auto it = _drawn.find(key);
        if (it != _drawn.end()) {
            return it->second;
        }
    }
    Image image = draw(kind, serverLevel, column, row);
    std::lock_guard lock(_drawnLock);
    // A full cache is emptied as a whole, so no record of use is needed. Callers are unaffected,
    // since they receive copies.
    if (_drawn.size() >= kMaxDrawn) {
        _drawn.clear();
    }
    _drawn.emplace(key, image);
    return image;
}

Image MapTiles::draw(TileKind kind, int serverLevel, int column, int row) const {
    const TileFrame f(serverLevel, column, row, kTileSize);
    Canvas canvas(kTileSize);
    switch (kind) {
    case TileKind::Map: {
        // The opaque ground comes first because this tile is returned without its alpha.
        canvas.fill(kLand);
        // Later areas cover earlier ones, so the fixture's order matters. An area that is neither
        // water nor park is painted in the land colour and can cut an island out of the water
        // before it.
        for (const MapArea& a : _fixture.areas) {
            paintMask(canvas, areaMask(f, a),
                      a.kind == AreaKind::Water  ? kWater
                      : a.kind == AreaKind::Park ? kPark
                                                 : kLand);
        }
        const std::vector<const MapRoad*> roads = visibleRoads(_fixture, f.engineLevel);
        // All casings are drawn before any fill. Drawn road by road, the casing of one would run
        // across the fill of another at each crossing. The 2 added pixels leave a rim of one on
        // each side.
        for (const MapRoad* r : roads) {
            const RoadStyle s = roadStyle(r->roadClass);
            paintMask(canvas, lineMask(f, r->points, roadPixels(f, s) + 2), s.casing);
        }
        for (const MapRoad* r : roads) {
            const RoadStyle s = roadStyle(r->roadClass);
            paintMask(canvas, lineMask(f, r->points, roadPixels(f, s)), s.fill);
        }
        paintLabels(canvas, f, _fixture, *_font, false);
        return canvas.image(false);
    }
    case TileKind::Aerial:
        paintAerial(canvas, f, _fixture);
        return canvas.image(false);
    case TileKind::Hybrid:
        paintAerial(canvas, f, _fixture);
        for (const MapRoad* r : visibleRoads(_fixture, f.engineLevel)) {
            const RoadStyle s = roadStyle(r->roadClass);
            // These lines lie on top of the grey roads paintAerial has already drawn. At 60
            // percent of the width, but at least 1 pixel, the grey stays visible beside them.
            paintMask(canvas, lineMask(f, r->points, std::max(1.0, roadPixels(f, s) * 0.6)), s.fill, 0.75f);
        }
        paintLabels(canvas, f, _fixture, *_font, true);
        return canvas.image(false);
    case TileKind::Traffic: {
        // Speeds per stretch of the main roads: green, orange or red lines on transparency.
        for (std::size_t ri = 0; ri < _fixture.roads.size(); ++ri) {
            // The roads are walked by index and not through visibleRoads, because trafficColour
            // needs the road's place in the fixture.
            const MapRoad& r = _fixture.roads[ri];
            const RoadStyle s = roadStyle(r.roadClass);
            if (r.roadClass == RoadClass::Street || f.engineLevel > s.maxLevel) {
                continue;
            }
            // Each pair of neighbouring points is a stretch with a colour of its own; a road of
            // four points shows three.
            for (std::size_t k = 0; k + 1 < r.points.size(); ++k) {
                paintMask(canvas,
                          lineMask(f, {r.points[k], r.points[k + 1]}, std::max(3.0, roadPixels(f, s) * 0.6)),
                          trafficColour(ri, k), 0.9f);
            }
        }
        return canvas.image(true);
    }
    case TileKind::Coverage:
        // Streets are shown only up to engine level 3, so limiting the level to 3 keeps every road
        // class on coarse tiles too. The line width below still follows the real level, with a
        // minimum of 2 pixels.
        for (const MapRoad* r : visibleRoads(_fixture, std::min(f.engineLevel, 3))) {
            paintMask(canvas,
                      lineMask(f, r->points, std::max(2.0, roadPixels(f, roadStyle(r->roadClass)) * 0.4)),
                      Rgb{40, 110, 230}, 0.8f);
        }
        return canvas.image(true);
    // Nothing has been painted for any other kind, so the zeroed canvas comes out as a black tile.
    default:
        return canvas.image(false);
    }
}

} // namespace kivo::standin
