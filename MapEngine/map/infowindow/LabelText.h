// The text drawable of a label (info windows, route step markers): centred, wrapped in the text area.
#pragma once

#include <cstdint>

#include "foundation/geo/Geometry.h"

class BasicString;
class TextureTextDrawable;

// A new drawable with one reference for the caller, or null without a text rasterizer. The rasterizer draws
// with its own face, so the font name is not handed on.
TextureTextDrawable* createLabelTextDrawable(BasicString* text, const FloatPair& textAreaSize,
                                             const Color& color, BasicString* fontName, int32_t fontSize);
