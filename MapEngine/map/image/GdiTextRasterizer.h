// Renders the settings' text into an RGBA texture: the named colour everywhere, the glyph coverage times
// the settings' alpha as alpha, fully transparent elsewhere.
#pragma once

#include <cstdint>
#include <memory>

#include "map/drawable/TextRasterizerSettings.h"

class TextCanvas;

class GdiTextRasterizer : public TextRasterizerSettings {
    KIVO_RUNTIME_INFO(GdiTextRasterizer)

public:
    static GdiTextRasterizer* create(); // autoreleased
    // The core platform abstraction's hook: one reference for the caller.
    static TextRasterizerSettings* createForPlatform();

    // The measured size of the text; (0, 0) and nothing drawn without text.
    FloatPair render(TextureTextDrawable* target) override;
    void releaseResources() override;
    // The drawing surface of width x height with the settings' font; made once.
    bool createSurface(int32_t width, int32_t height);

    // The RGBA pixels of the last rendering (texture size), or null.
    const uint8_t* pixels() const { return _pixels; }

    static constexpr const wchar_t* kDefaultFontName = L"Arial";

protected:
    GdiTextRasterizer();
    ~GdiTextRasterizer() override;

private:
    std::unique_ptr<TextCanvas> _canvas;
    uint8_t* _pixels = nullptr;
    size_t _pixelBytes = 0;
};
