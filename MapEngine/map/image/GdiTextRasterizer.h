// Renders the settings' text into an RGBA texture through GDI: the named colour everywhere, the glyph
// coverage times the settings' alpha as alpha, fully transparent elsewhere.
#pragma once

#include <cstdint>
#include <memory>

#include "map/drawable/TextRasterizerSettings.h"
#include "platform/types.h"

// A font of the face at the height, of normal weight and the smoothest quality; null when none could be made.
HFONT createTextFont(const wchar_t* face, int32_t height);

class GdiTextRasterizer : public TextRasterizerSettings {
    KIVO_RUNTIME_INFO(GdiTextRasterizer)

public:
    static GdiTextRasterizer* create(); // autoreleased
    // The core platform abstraction's hook: one reference for the caller.
    static TextRasterizerSettings* createForPlatform();

    // The measured size of the text; (0, 0) and nothing drawn without text.
    FloatPair render(TextureTextDrawable* target) override;
    void releaseResources() override;
    // The memory DC, a 32-bit top-down DIB section of width x height and the settings' font; the DC and
    // the font are made once.
    bool createSurface(int32_t width, int32_t height);

    // The RGBA pixels of the last rendering (texture size), or null.
    const uint8_t* pixels() const { return _pixels.get(); }

    static constexpr const wchar_t* kDefaultFontName = L"Arial";

protected:
    GdiTextRasterizer();
    ~GdiTextRasterizer() override;

private:
    void releaseSurface();

    HBITMAP _dib = nullptr;
    HFONT _font = nullptr;
    HDC _dc = nullptr;
    std::unique_ptr<uint8_t[]> _pixels; // RGBA, the DIB's size
    void* _dibBits = nullptr;           // B, G, R, A rows, top row first
    int32_t _dibWidth = 0;
    int32_t _dibHeight = 0;
    size_t _pixelBytes = 0;
};
