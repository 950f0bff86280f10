// FreeType behind the layer's fonts; fontconfig finds the Korean face.
#include "FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform::fontengine {

namespace {

// The one family that stands in for every face name.
constexpr const char* kFamily = "NanumGothic";
// Regular at index 0, bold at 1, the order that the other pairs of files and bytes use too.
const char* const kFallbackFiles[2] = {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                                       "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf"};

// Both face files in one go, with a configuration of our own that is gone afterwards.
void findFaceFiles(std::string files[2]) {
    // If fontconfig can't load, the loop is skipped and the fixed paths below get their chance.
    FcConfig* config = FcInitLoadConfigAndFonts();
    for (int bold = 0; bold < 2 && config != nullptr; ++bold) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        // Upright is asked for in both cases; createFont slants the outlines itself for italics.
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        // Both substitutions must come before the match: they apply the configuration's rules and
        // fill in the properties the pattern leaves open.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The match is the nearest font installed, which may belong to another family, hence the
        // name check that follows.
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match != nullptr) {
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            // Only our family will do; another face would change every measurement.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                std::string(reinterpret_cast<const char*>(family)) == kFamily) {
                // Copied into the string while the match is alive, as the pointer refers to memory
                // of the pattern destroyed next.
                files[bold] = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (config != nullptr) {
        FcConfigDestroy(config);
    }
    // Each face falls back by itself, so a regular file from fontconfig can go with a bold one
    // from the fixed path.
    for (int bold = 0; bold < 2; ++bold) {
        if (files[bold].empty() && std::ifstream(kFallbackFiles[bold]).good()) {
            files[bold] = kFallbackFiles[bold];
        }
    }
}

// A rendered character, kept for reuse. A space has an advance but neither size nor coverage.
struct Glyph {
    int advance = 0;
    int left = 0; // from the pen to the bitmap's first column
    int top = 0;  // from the baseline up to the bitmap's first row
    int width = 0;
    int height = 0;
    // One byte a pixel, 0 for none to 255 for full, top row first and without padding: width *
    // height bytes.
    std::vector<uint8_t> coverage;
};

// The library, the face files' bytes and the cache of fonts. FreeType wants face creation and
// destruction serialised on its library; each face is then used under its own font's lock.
struct Engine {
    std::mutex lock;
    FT_Library library = nullptr;
    // Remembers a failed start, so that later requests return at once instead of trying again.
    bool libraryFailed = false;
    std::string files[2];
    bool looked = false;
    // FreeType doesn't copy the data of a memory face, so these bytes must stay unchanged in place
    // while a font uses them; they are filled once and never released.
    std::vector<FT_Byte> bytes[2];
    // Most recently used first; the map finds a key's place in the list.
    using Key = std::tuple<int, bool, bool>;
    // A list, because its iterators stay valid when other entries are moved or removed, and the
    // map relies on that.
    std::list<std::pair<Key, std::shared_ptr<const Font>>> recent;
    std::map<Key, decltype(recent)::iterator> fonts;
};

Engine& engine() {
    static Engine* e = new Engine; // fonts may be used during exit
    return *e;
}

// Caller holds the engine's lock.
const std::vector<FT_Byte>* faceBytes(Engine& e, bool bold) {
    // The first call finds and reads both files, whichever face is wanted; looked is set even when
    // nothing turns up, so the search isn't repeated.
    if (!e.looked) {
        e.looked = true;
        findFaceFiles(e.files);
        for (int i = 0; i < 2; ++i) {
            if (!e.files[i].empty()) {
                // A file that can't be read leaves its bytes empty and then counts as missing.
                std::ifstream in(e.files[i], std::ios::binary);
                std::ostringstream s;
                s << in.rdbuf();
                const std::string data = s.str();
                e.bytes[i].assign(data.begin(), data.end());
            }
        }
    }
    const int i = bold ? 1 : 0;
    return e.bytes[i].empty() ? nullptr : &e.bytes[i];
}

// Rounds to the nearest whole number, halves upwards, for a >= 0 and b > 0: 7 / 2 becomes (14 + 2)
// / 4 = 4, and 5 / 4 becomes (10 + 4) / 8 = 1.
int roundDiv(int64_t a, int64_t b) {
    return int((a * 2 + b) / (b * 2));
}

// One face at one size, with the characters rendered so far. The const methods still change the
// face's glyph slot and the cache, so those that need glyphs take _lock first; glyph() doesn't
// take it itself, because the mutex isn't recursive.
class FreeTypeFont final : public Font {
public:
    FreeTypeFont(FT_Face face, const TextMetrics& metrics) : _face(face), _metrics(metrics) {}

    ~FreeTypeFont() override {
        // This is the engine's lock, not _lock: by now nobody else can be using this font, but
        // other faces of the library may be opened or closed.
        Engine& e = engine();
        std::lock_guard<std::mutex> guard(e.lock);
        FT_Done_Face(_face);
    }

    const TextMetrics& metrics() const override { return _metrics; }

    std::string familyName() const override { return _face->family_name ? _face->family_name : ""; }

    int advance(wchar_t ch) const override {
        std::lock_guard<std::mutex> guard(_lock);
        return glyph(ch).advance;
    }

    // Adds up the advances. With advances of 8, 8 and 8 and a maxExtent of 20, the running width
    // is 8, 16, 24: fit becomes 2, extents holds all three sums, and the returned width is 24. A
    // negative maxExtent means no limit, and fit is then the whole length.
    SIZE measure(const wchar_t* text, size_t length, int maxExtent, int* fit, int* extents) const override {
        std::lock_guard<std::mutex> guard(_lock);
        int64_t x = 0;
        int fitting = 0;
        for (size_t i = 0; text != nullptr && i < length; ++i) {
            x += glyph(text[i]).advance;
            // The count grows only if every earlier character was counted too, so it always
            // describes an unbroken beginning of the text.
            if (maxExtent >= 0 && x <= maxExtent && fitting == int(i)) {
                fitting = int(i) + 1;
            }
            if (extents != nullptr) {
                // The sum is kept in 64 bits and capped, so a very long text can't turn negative.
                extents[i] = int(std::min<int64_t>(x, INT32_MAX));
            }
        }
        if (fit != nullptr) {
            *fit = maxExtent >= 0 ? fitting : int(length);
        }
        return SIZE{LONG(std::min<int64_t>(x, INT32_MAX)), _metrics.height};
    }

    // The box around the pixels really inked, measured from the top left corner of the text cell.
    // With an ascent of 12, a glyph with top 10 and height 10 covers rows 2 to 12. Text without
    // ink gives an empty box at 0.
    RECT inkBounds(const wchar_t* text, size_t length) const override {
        std::lock_guard<std::mutex> guard(_lock);
        RECT box{0, 0, 0, 0};
        bool any = false;
        int64_t pen = 0;
        for (size_t i = 0; text != nullptr && i < length; ++i) {
            // The reference outlives later insertions, since an unordered_map doesn't move its
            // elements when it grows.
            const Glyph& g = glyph(text[i]);
            if (g.width > 0 && g.height > 0) {
                RECT r{LONG(pen + g.left), LONG(_metrics.ascent - g.top), LONG(pen + g.left + g.width),
                       LONG(_metrics.ascent - g.top + g.height)};
                // The first box is taken as it is; merging it with the zero rectangle would
                // wrongly draw in the origin.
                if (!any) {
                    box = r;
                    any = true;
                } else {
                    box.left = std::min(box.left, r.left);
                    box.top = std::min(box.top, r.top);
                    box.right = std::max(box.right, r.right);
                    box.bottom = std::max(box.bottom, r.bottom);
                }
            }
            pen += g.advance;
        }
        return box;
    }

    void renderCoverage(const wchar_t* text, size_t length, int x, int y, uint8_t* buffer, int width,
                        int height, int stride, const RECT* clip) const override {
        draw(text, length, x, y, width, height, clip, [&](int px, int py, uint8_t c) {
            // Where glyphs overlap, the stronger value stays, so 200 over 100 gives 200 and
            // nothing can overflow a byte.
            uint8_t& d = buffer[size_t(py) * size_t(stride) + size_t(px)];
            d = std::max(d, c);
        });
    }

    void renderBlend(const wchar_t* text, size_t length, int x, int y, uint32_t colour, uint8_t* pixels,
                     int width, int height, int strideBytes, const RECT* clip) const override {
        // The colour's bytes from lowest to highest, matched to a pixel's four bytes in memory;
        // the top byte is blended like the rest.
        const int target[4] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF),
                               int(colour >> 24)};
        draw(text, length, x, y, width, height, clip, [&](int px, int py, uint8_t c) {
            uint8_t* d = pixels + size_t(py) * size_t(strideBytes) + size_t(px) * 4;
            // Moves each byte towards the target by c / 255. Division cuts towards zero, so half
            // the divisor is added with the sign of the difference to round it: from 200 to 100 at
            // c = 128, (-12800 - 127) / 255 is -50, giving 150. Full coverage lands exactly on the
            // target.
            for (int k = 0; k < 4; ++k) {
                d[k] = uint8_t(d[k] +
                               ((target[k] - int(d[k])) * int(c) + (target[k] >= d[k] ? 127 : -127)) / 255);
            }
        });
    }

private:
    // Caller holds _lock. The glyph of a character, loaded and rendered on first use.
    const Glyph& glyph(wchar_t ch) const {
        auto it = _glyphs.find(ch);
        if (it != _glyphs.end()) {
            return it->second;
        }
        Glyph g;
        // Index 0 comes back for a character the face lacks, and FreeType then loads the face's
        // missing-glyph shape.
        FT_UInt index = FT_Get_Char_Index(_face, FT_ULong(ch));
        if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
            // Advances come in 64ths of a pixel; adding 32 rounds to the nearest: 544, or 8.5
            // pixels, becomes 576 >> 6 = 9.
            g.advance = int((_face->glyph->advance.x + 32) >> 6);
            if (FT_Render_Glyph(_face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& b = _face->glyph->bitmap;
                // If there is no grey bitmap to copy, the glyph keeps its advance, so the text
                // after it still stands in the right place.
                if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.width > 0 && b.rows > 0) {
                    g.left = _face->glyph->bitmap_left;
                    g.top = _face->glyph->bitmap_top;
                    g.width = int(b.width);
                    g.height = int(b.rows);
                    g.coverage.resize(size_t(g.width) * size_t(g.height));
                    for (int row = 0; row < g.height; ++row) {
                        // The pitch is the step between rows in bytes: it may exceed the width and
                        // may be negative, hence the signed arithmetic.
                        const uint8_t* src = b.buffer + int64_t(row) * b.pitch;
                        std::copy(src, src + g.width, g.coverage.begin() + int64_t(row) * g.width);
                    }
                }
            }
        }
        // A character that failed to load is stored as well, with an advance of 0, and isn't tried
        // again.
        return _glyphs.emplace(ch, std::move(g)).first->second;
    }

    // The walk shared by both render methods. It calls plot only for pixels inside the buffer and
    // the clip and with coverage above 0, so the callbacks index their buffers without checks of
    // their own.
    template <class Plot>
    void draw(const wchar_t* text, size_t length, int x, int y, int width, int height, const RECT* clip,
              Plot plot) const {
        if (text == nullptr || width <= 0 || height <= 0) {
            return;
        }
        // The bounds and the pen are 64 bits wide, so that positions near the int limits don't
        // wrap. The clip can shrink the buffer's area but never widen it.
        int64_t cl = 0, ct = 0, cr = width, cb = height;
        if (clip != nullptr) {
            cl = std::max<int64_t>(cl, clip->left);
            ct = std::max<int64_t>(ct, clip->top);
            cr = std::min<int64_t>(cr, clip->right);
            cb = std::min<int64_t>(cb, clip->bottom);
        }
        if (cl >= cr || ct >= cb) {
            return;
        }
        std::lock_guard<std::mutex> guard(_lock);
        const int64_t baseline = int64_t(y) + _metrics.ascent;
        int64_t pen = x;
        for (size_t i = 0; i < length; ++i) {
            const Glyph& g = glyph(text[i]);
            // With y = 20, an ascent of 12 and a glyph top of 10, the baseline is at 32 and the
            // bitmap starts at row 22.
            const int64_t gx = pen + g.left, gy = baseline - g.top;
            // A glyph outside the clip gives empty ranges and draws nothing, yet the pen still
            // moves past it.
            const int64_t x0 = std::max(gx, cl), x1 = std::min(gx + g.width, cr);
            const int64_t y0 = std::max(gy, ct), y1 = std::min(gy + g.height, cb);
            for (int64_t py = y0; py < y1; ++py) {
                const uint8_t* row = g.coverage.data() + (py - gy) * g.width;
                for (int64_t px = x0; px < x1; ++px) {
                    if (uint8_t c = row[px - gx]) {
                        plot(int(px), int(py), c);
                    }
                }
            }
            pen += g.advance;
        }
    }

    FT_Face _face;
    TextMetrics _metrics;
    mutable std::mutex _lock;
    // Grows by one entry for each different character used and is freed with the font.
    mutable std::unordered_map<wchar_t, Glyph> _glyphs;
};

// The height a font is made with: 0 takes the default size, and sizes are bounded.
int effectiveHeight(int requested) {
    // The default is negated so that it counts as an em size rather than a cell height.
    if (requested == 0) {
        return -kDefaultCharacterHeight;
    }
    return std::clamp(requested, -2048, 2048);
}

// GDI's rules: a negative height is the em size, a positive one the cell (ascent + descent).
bool sizeFace(FT_Face face, int requested, TextMetrics& m) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const int64_t upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    // FreeType gives the descender as a negative number below the baseline; here both parts are
    // positive distances.
    int64_t winAscent = face->ascender, winDescent = -face->descender;
    // The Windows ascent and descent are preferred, as GDI's cell is built from them. A version of
    // 0xFFFF is FreeType's mark for a face without a usable OS/2 table.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 4 / 5;
        winDescent = upem / 5;
    }
    requested = effectiveHeight(requested);
    int em;
    // Take 1000 units per em, an ascent of 900 and a descent of 300. A request of -20 gives em 20,
    // ascent 18, descent 6 and height 24, with an internal leading of 4. A request of 24 leads to
    // the same figures from the other side: em = 24 * 1000 / 1200 = 20.
    if (requested < 0) {
        em = -requested;
        m.ascent = roundDiv(winAscent * em, upem);
        m.descent = roundDiv(winDescent * em, upem);
    } else {
        em = std::max(1, roundDiv(int64_t(requested) * upem, winAscent + winDescent));
        m.ascent = roundDiv(winAscent * requested, winAscent + winDescent);
        // Taken as the remainder, not rounded separately, so that ascent and descent add up to
        // exactly the cell asked for.
        m.descent = requested - m.ascent;
    }
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - em);
    if (hhea != nullptr) {
        // The line gap less whatever the Windows cell already adds over the hhea one. With a gap
        // of 250, a cell of 1200 and hhea values of 800 and -200, 250 - (1200 - 1000) = 50 units
        // remain, 1 pixel at em 20.
        int64_t gap =
            int64_t(hhea->Line_Gap) - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        m.externalLeading = gap > 0 ? roundDiv(gap * em, upem) : 0;
    }
    m.aveCharWidth =
        os2 != nullptr && os2->version != 0xFFFF ? roundDiv(int64_t(os2->xAvgCharWidth) * em, upem) : 0;
    m.maxCharWidth = roundDiv(int64_t(face->max_advance_width) * em, upem);
    // A width of 0 means the same as the height. Glyphs are loaded at this size from here on, so a
    // failure makes the face useless to the caller.
    return FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) == 0;
}

} // namespace

std::string faceFile(bool bold) {
    Engine& e = engine();
    std::lock_guard<std::mutex> guard(e.lock);
    // Called to make sure the search has run. For bold the result may be empty even though
    // createFont would use the regular face instead.
    faceBytes(e, bold);
    return e.files[bold ? 1 : 0];
}

std::shared_ptr<const Font> createFont(const FontDescription& d) {
    // Two weights exist: 599 is still regular, 600 is bold.
    const bool wantBold = d.weight >= 600;
    // Keyed by the height the font is made with, so that requests the clamp makes equal share a font.
    const auto key = std::make_tuple(effectiveHeight(d.height), wantBold, d.italic);
    Engine& e = engine();
    std::vector<std::shared_ptr<const Font>> evicted; // destroyed after the lock is given back
    std::lock_guard<std::mutex> guard(e.lock);
    auto cached = e.fonts.find(key);
    if (cached != e.fonts.end()) {
        // Moves the entry to the front without copying it, so the iterator stored in the map stays
        // good.
        e.recent.splice(e.recent.begin(), e.recent, cached->second);
        return cached->second->second;
    }
    if (e.library == nullptr && !e.libraryFailed && FT_Init_FreeType(&e.library) != 0) {
        e.libraryFailed = true;
        e.library = nullptr;
    }
    if (e.library == nullptr) {
        return nullptr;
    }
    bool bold = wantBold;
    const std::vector<FT_Byte>* bytes = faceBytes(e, bold);
    if (bytes == nullptr && bold) {
        bold = false; // no bold file: the regular face stands in
        bytes = faceBytes(e, false);
    }
    if (bytes == nullptr) {
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(e.library, bytes->data(), FT_Long(bytes->size()), 0, &face) != 0) {
        return nullptr;
    }
    TextMetrics m;
    if (!sizeFace(face, d.height, m)) {
        // No font object owns the face yet, so it has to be closed here; the engine's lock is
        // already held.
        FT_Done_Face(face);
        return nullptr;
    }
    // Reports the weight that was asked for, even when the regular face stands in for a missing
    // bold one.
    m.weight = wantBold ? 700 : 400;
    m.italic = d.italic;
    if (d.italic) {
        // In 16.16 fixed point 0x10000 is 1 and 0x366A about 0.21, so a point 20 pixels above the
        // baseline moves some 4 pixels to the right, while the baseline stays put.
        FT_Matrix slant{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
        FT_Set_Transform(face, &slant, nullptr);
    }
    // Fonts are made under the engine's lock, so the new font's destructor can't run before it is kept.
    auto font = std::make_shared<FreeTypeFont>(face, m);
    e.recent.emplace_front(key, font);
    e.fonts.emplace(key, e.recent.begin());
    // Fonts still held elsewhere live on; the cache only lets go of its own reference, and a font's
    // destructor takes the engine's lock, so the last reference goes after the guard's.
    while (e.recent.size() > kCachedFontLimit) {
        // The map entry goes first, because its key is read from the list node that pop_back()
        // removes.
        e.fonts.erase(e.recent.back().first);
        evicted.push_back(std::move(e.recent.back().second));
        e.recent.pop_back();
    }
    return font;
}

size_t cachedFontCount() {
    Engine& e = engine();
    std::lock_guard<std::mutex> guard(e.lock);
    // Counts what the cache holds; fonts already let go but still used by callers aren't included.
    return e.recent.size();
}

} // namespace platform::fontengine
