#include "map/image/GdiTextRasterizer.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "map/drawable/Drawables.h"
#include "map/drawable/TextureSizeInfo.h"
#include "map/gl/TextureOpenGles2.h"
#include "map/image/TextCanvas.h"

namespace {

constexpr int kFontWeight = 400;
constexpr int kFontQuality = 5;                           // smoothed glyphs
constexpr uint64_t kMaxSurfacePixels = uint64_t(1) << 28; // 2^30 bytes of RGBA

int channel(float component) {
    int value = static_cast<int>(component * 255.0f);
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The horizontal format of an alignment: 0 left, 1 centred, 2 right (30 to 32 draw left).
int horizontalFormat(TextAlignment alignment) {
    switch (alignment) {
    case kTextAlignCenterTop:
    case kTextAlignCenter:
        return 1;
    case kTextAlignRightTop:
    case kTextAlignRight:
        return 2;
    default:
        return 0;
    }
}

} // namespace

GdiTextRasterizer* GdiTextRasterizer::create() {
    GdiTextRasterizer* rasterizer = new GdiTextRasterizer();
    autorelease(rasterizer);
    return rasterizer;
}

TextRasterizerSettings* GdiTextRasterizer::createForPlatform() {
    return new GdiTextRasterizer();
}

GdiTextRasterizer::GdiTextRasterizer() {
    setFontName(BasicString::create(kDefaultFontName));
}

GdiTextRasterizer::~GdiTextRasterizer() {
    releaseResources();
}

bool GdiTextRasterizer::createSurface(int32_t width, int32_t height) {
    if (_canvas) {
        return true;
    }
    std::unique_ptr<TextCanvas> canvas = createTextCanvas();
    const wchar_t* face = _fontName ? _fontName->c_str() : kDefaultFontName;
    if (!canvas->create(width, height, face, _fontSize, kFontWeight, kFontQuality)) {
        logError(L"cannot create text surface %d x %d", width, height);
        return false;
    }
    _canvas = std::move(canvas);
    return true;
}

void GdiTextRasterizer::releaseResources() {
    _canvas.reset();
    delete[] _pixels;
    _pixels = nullptr;
    _pixelBytes = 0;
}

FloatPair GdiTextRasterizer::render(TextureTextDrawable* target) {
    if (!_text || _text->length() == 0) {
        return FloatPair(0, 0);
    }
    TextureSizeInfo sizeInfo(_size.first, _size.second);
    sizeInfo.computeTextureSize();
    int32_t tw = static_cast<int32_t>(sizeInfo.textureSize().first);
    int32_t th = static_cast<int32_t>(sizeInfo.textureSize().second);
    // An empty layout has no texture to draw into (and would divide by zero in the upload).
    if (tw <= 0 || th <= 0 || uint64_t(tw) * uint64_t(th) >= kMaxSurfacePixels) {
        return FloatPair(0, 0);
    }
    if (_canvas && (_canvas->width() != tw || _canvas->height() != th)) {
        _canvas.reset();
    }
    if (!createSurface(tw, th)) {
        return FloatPair(0, 0);
    }
    _canvas->clear();

    const wchar_t* text = _text->c_str();
    size_t length = static_cast<size_t>(_text->length());
    int layoutWidth = static_cast<int>(_size.first);
    SIZE measured = _canvas->measure(text, length, layoutWidth);

    // Lines break at line feeds only, top-aligned in the layout box.
    int format = horizontalFormat(_alignment);
    int lineHeight = _canvas->lineHeight();
    size_t start = 0;
    int y = 0;
    while (start <= length) {
        size_t end = start;
        while (end < length && text[end] != L'\n') {
            ++end;
        }
        size_t n = end - start;
        if (n > 0 && text[end - 1] == L'\r') {
            --n;
        }
        SIZE line = _canvas->measure(text + start, n, layoutWidth);
        int x = format == 1 ? (layoutWidth - line.cx) / 2 : (format == 2 ? layoutWidth - line.cx : 0);
        _canvas->drawLine(text + start, n, x, y);
        y += lineHeight;
        start = end + 1;
    }

    size_t bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
    if (!_pixels || _pixelBytes != bytes) {
        delete[] _pixels;
        _pixels = new (std::nothrow) uint8_t[bytes];
        _pixelBytes = _pixels ? bytes : 0;
        if (!_pixels) {
            return FloatPair(static_cast<float>(measured.cx), static_cast<float>(measured.cy));
        }
    }
    // The named colour in R, G, B order; the coverage scales the alpha, so glyph edges fade out instead
    // of keeping a background colour.
    uint8_t r = static_cast<uint8_t>(channel(_color.red));
    uint8_t g = static_cast<uint8_t>(channel(_color.green));
    uint8_t b = static_cast<uint8_t>(channel(_color.blue));
    int alpha = static_cast<int>(static_cast<float>(channel(_color.alpha)) * _alpha);
    alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    const uint8_t* coverage = _canvas->coverage();
    uint8_t* out = _pixels;
    for (size_t i = 0, n = static_cast<size_t>(tw) * static_cast<size_t>(th); i < n; ++i, out += 4) {
        uint8_t c = coverage[i];
        if (c == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = static_cast<uint8_t>((c * alpha + 127) / 255);
    }

    FloatPair extent(static_cast<float>(measured.cx), static_cast<float>(measured.cy));
    if (target) {
        target->build(_pixels, RGBA8888, FloatPair(static_cast<float>(tw), static_cast<float>(th)), _size,
                      LINEAR);
        TextAlignment alignment = _alignment;
        target->setAlignment(&alignment);
        target->setTextExtent(extent);
    }
    return extent;
}
