#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hx
{
class Font;
}

namespace hx::priv
{

// One glyph as HarfBuzz placed it, in 1/64 pixel. Left unset when made: the
// shaper writes every field, and a line's array is not cleared first.
struct ShapedGlyph
{
    ShapedGlyph() {}
    unsigned int glyphIndex;
    std::uint32_t cluster; // index in the line of the first character it shows
    int xAdvance;
    int yAdvance;
    int xOffset;
    int yOffset; // up, as HarfBuzz counts
};

// A run of one line: one level, one script, one font.
struct ShapedRun
{
    std::size_t start = 0;
    std::size_t length = 0;
    std::uint8_t level = 0;
    std::uint32_t script = 0; // ISO 15924 tag, as HarfBuzz's hb_script_t
    const Font* font = nullptr;
    // Its glyphs in the line's glyph array, in visual order (right-to-left
    // runs come out of HarfBuzz reversed).
    std::size_t firstGlyph = 0;
    std::size_t glyphCount = 0;
};

// A shaped line. The arrays only grow, so a line shaped into the same object
// as the one before allocates nothing.
struct ShapedLine
{
    std::vector<ShapedRun> runs;     // in logical order
    std::vector<std::size_t> visual; // indices of runs, left to right
    std::vector<ShapedGlyph> glyphs;
};

// Splits a line by the bidirectional algorithm, by script and by the font that
// has each character (the font or one of its fallbacks), and shapes every run
// with HarfBuzz on its own font.
class TextShaper
{
public:
    // The runs in logical order, not shaped yet.
    static void itemize(const Font& font, const std::uint32_t* line, std::size_t length,
                        std::vector<ShapedRun>& runs);
    // The runs shaped at the character size, and their visual order.
    static void shape(const Font& font, const std::uint32_t* line, std::size_t length,
                      unsigned int characterSize, ShapedLine& shaped);
    // The language the runs are shaped for: the process's default, as
    // HarfBuzz reads it from the C locale.
    static const char* getLanguage();
};

} // namespace hx::priv
