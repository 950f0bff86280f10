#include "map/image/GdiTextRasterizer.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/engine/EngineGlobals.h"
#include "map/drawable/Drawables.h"
#include "map/drawable/TextureSizeInfo.h"
#include "map/gl/TextureOpenGles2.h"
#include "platform/gdi.h"

namespace {

constexpr LONG kPixelsPerMetre = 100;
constexpr uint64_t kMaxSurfacePixels = uint64_t(1) << 28; // 2^30 bytes of RGBA
// The surface's background: opaque magenta. The text is drawn on it in white, so the green byte of a
// pixel is the glyph coverage there (0 on the background, 255 inside a glyph) and the edges that GDI
// blends towards the background give partial coverage instead of a magenta fringe.
constexpr COLORREF kBackground = 0x00FF00FF;
constexpr COLORREF kInk = 0x00FFFFFF;
constexpr size_t kCoverageByte = 1; // B, G, R, A in the DIB

int channel(float component) {
    int value = static_cast<int>(component * 255.0f);
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// DrawTextW's horizontal format of an alignment (30 to 32 and unknown ones draw left).
UINT horizontalFormat(TextAlignment alignment) {
    switch (alignment) {
    case kTextAlignCenterTop:
    case kTextAlignCenter:
        return DT_CENTER;
    case kTextAlignRightTop:
    case kTextAlignRight:
        return DT_RIGHT;
    default:
        return DT_LEFT;
    }
}

// A 32-bit top-down DIB section with the alpha byte on top; the header carries all four masks.
HBITMAP createDibSection(HDC dc, int32_t width, int32_t height, void** bits) {
    BITMAPV4HEADER header;
    std::memset(&header, 0, sizeof header);
    header.bV4Size = sizeof header;
    header.bV4Width = width;
    header.bV4Height = -height;
    header.bV4Planes = 1;
    header.bV4BitCount = 32;
    header.bV4V4Compression = BI_BITFIELDS;
    header.bV4XPelsPerMeter = kPixelsPerMetre;
    header.bV4YPelsPerMeter = kPixelsPerMetre;
    header.bV4RedMask = 0x00FF0000;
    header.bV4GreenMask = 0x0000FF00;
    header.bV4BlueMask = 0x000000FF;
    header.bV4AlphaMask = 0xFF000000;
    return CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, bits, nullptr,
                            0);
}

} // namespace

HFONT createTextFont(const wchar_t* face, int32_t height) {
    LOGFONTW logFont;
    std::memset(&logFont, 0, sizeof logFont);
    logFont.lfHeight = height;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    std::wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&logFont);
}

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
    if (!_dc) {
        _dc = CreateCompatibleDC(mapViewWindowDC());
        if (!_dc) {
            logError(L"cannot create text surface %d x %d", width, height);
            return false;
        }
    }
    if (_dib && (_dibWidth != width || _dibHeight != height)) {
        releaseSurface();
    }
    if (!_dib) {
        _dib = createDibSection(_dc, width, height, &_dibBits);
        if (!_dib || !_dibBits) {
            logError(L"cannot create text surface %d x %d", width, height);
            releaseSurface();
            return false;
        }
        _dibWidth = width;
        _dibHeight = height;
    }
    if (!_font) {
        _font = createTextFont(_fontName ? _fontName->c_str() : kDefaultFontName, _fontSize);
        if (!_font) {
            logError(L"cannot create text surface %d x %d", width, height);
            return false;
        }
    }
    return true;
}

void GdiTextRasterizer::releaseSurface() {
    if (_dib) {
        DeleteObject(_dib);
    }
    _dib = nullptr;
    _dibBits = nullptr;
    _dibWidth = _dibHeight = 0;
}

void GdiTextRasterizer::releaseResources() {
    if (_dc) {
        DeleteDC(_dc);
        _dc = nullptr;
    }
    _pixels.reset();
    _pixelBytes = 0;
    releaseSurface();
    if (_font) {
        DeleteObject(_font);
        _font = nullptr;
    }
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
    if (!createSurface(tw, th)) {
        return FloatPair(0, 0);
    }

    HGDIOBJ previousBitmap = SelectObject(_dc, _dib);
    COLORREF previousBackground = SetBkColor(_dc, kBackground);
    RECT whole{0, 0, tw, th};
    ExtTextOutW(_dc, 0, 0, ETO_OPAQUE, &whole, L"", 0, nullptr);
    SetBkColor(_dc, previousBackground);

    HGDIOBJ previousFont = SelectObject(_dc, _font);
    SetBkMode(_dc, TRANSPARENT);
    SetTextColor(_dc, kInk);
    const wchar_t* text = _text->c_str();
    int length = static_cast<int>(_text->length());
    int layoutWidth = static_cast<int>(_size.first);
    int layoutHeight = static_cast<int>(_size.second);
    SIZE measured{0, 0};
    int fit = 0;
    if (!GetTextExtentExPointW(_dc, text, length, layoutWidth, &fit, nullptr, &measured)) {
        measured = SIZE{0, 0};
    }
    RECT layout{0, 0, layoutWidth, layoutHeight};
    DrawTextW(_dc, text, length, &layout, horizontalFormat(_alignment) | DT_NOPREFIX);
    GdiFlush();
    SelectObject(_dc, previousFont);
    SelectObject(_dc, previousBitmap);

    FloatPair extent(static_cast<float>(measured.cx), static_cast<float>(measured.cy));
    size_t count = static_cast<size_t>(tw) * static_cast<size_t>(th);
    if (!_pixels || _pixelBytes != count * 4) {
        _pixels.reset(new (std::nothrow) uint8_t[count * 4]);
        _pixelBytes = _pixels ? count * 4 : 0;
        if (!_pixels) {
            return extent;
        }
    }
    // The named colour in R, G, B order; the coverage scales the alpha, so glyph edges fade out.
    uint8_t r = static_cast<uint8_t>(channel(_color.red));
    uint8_t g = static_cast<uint8_t>(channel(_color.green));
    uint8_t b = static_cast<uint8_t>(channel(_color.blue));
    int alpha = static_cast<int>(static_cast<float>(channel(_color.alpha)) * _alpha);
    alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    const uint8_t* in = static_cast<const uint8_t*>(_dibBits);
    uint8_t* out = _pixels.get();
    for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
        int coverage = in[kCoverageByte];
        if (coverage == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = static_cast<uint8_t>((coverage * alpha + 127) / 255);
    }

    if (target) {
        target->build(_pixels.get(), RGBA8888, FloatPair(static_cast<float>(tw), static_cast<float>(th)),
                      _size, LINEAR);
        TextAlignment alignment = _alignment;
        target->setAlignment(&alignment);
        target->setTextExtent(extent);
    }
    return extent;
}
