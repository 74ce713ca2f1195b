#pragma once

#include <halvex/graphics/Rect.hpp>

namespace hx
{

class Texture;

// One rasterised glyph of a font at one character size and style.
class Glyph
{
public:
    // How far the pen moves after this glyph, in pixels.
    float advance = 0.f;
    // The bitmap relative to the pen on the baseline, y down: top is negative
    // for a glyph above the baseline. Empty for a glyph that draws nothing.
    FloatRect bounds;
    // Where the bitmap is in texture, in texels; it never moves while the
    // page exists (until the font is loaded again or destroyed).
    IntRect textureRect;
    // The page that holds the glyph: a fallback font's glyph lies in that
    // font's page. Null before the first glyph of a font is made.
    const Texture* texture = nullptr;
};

} // namespace hx
