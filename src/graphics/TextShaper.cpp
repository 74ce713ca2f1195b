#include "graphics/TextShaper.hpp"

#include <halvex/graphics/Font.hpp>

#include "graphics/Bidi.hpp"
#include "graphics/FontFace.hpp"

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <map>

namespace hx::priv
{

namespace
{

// HarfBuzz's face over FreeType's tables, and one font object per size.
class ShaperFace
{
public:
    explicit ShaperFace(FontFace& face) : hbFace(hb_ft_face_create_referenced(face.getHandle())) {}
    ~ShaperFace()
    {
        for (auto& entry : fonts)
            hb_font_destroy(entry.second);
        hb_face_destroy(hbFace);
    }
    ShaperFace(const ShaperFace&) = delete;
    ShaperFace& operator=(const ShaperFace&) = delete;

    hb_font_t* getFont(unsigned int characterSize)
    {
        auto found = fonts.find(characterSize);
        if (found != fonts.end())
            return found->second;
        // HarfBuzz's own metrics at 64 units per pixel: unhinted advances in
        // 1/64 pixel, the same numbers at every ppem FreeType would hint for.
        hb_font_t* font = hb_font_create(hbFace);
        const int scale = static_cast<int>(characterSize) * 64;
        hb_font_set_scale(font, scale, scale);
        return fonts.emplace(characterSize, font).first->second;
    }

private:
    hb_face_t* hbFace;
    std::map<unsigned int, hb_font_t*> fonts;
};

ShaperFace& shaperFace(FontFace& face)
{
    if (!face.shaperData)
        face.shaperData = std::make_shared<ShaperFace>(face);
    return *static_cast<ShaperFace*>(face.shaperData.get());
}

bool isRealScript(hb_script_t script)
{
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

} // namespace

const char* TextShaper::getLanguage()
{
    return hb_language_to_string(hb_language_get_default());
}

void TextShaper::itemize(const Font& font, const std::uint32_t* line, std::size_t length,
                         std::vector<ShapedRun>& runs)
{
    runs.clear();
    if (length == 0)
        return;

    // Working arrays kept per thread: a layout splits line after line.
    struct Scratch
    {
        std::vector<std::uint8_t> classes;
        std::vector<std::uint8_t> levels;
    };
    static thread_local Scratch scratch;
    std::vector<std::uint8_t>& classes = scratch.classes;
    classes.resize(length);
    const std::uint32_t present = bidi::getClasses(line, length, classes.data());
    // Each line is a paragraph of its own, its direction from its first strong character.
    std::vector<std::uint8_t>& levels = scratch.levels;
    const int paragraphLevel = bidi::resolveLevels(line, classes.data(), present, length, -1, levels);
    // A line with nothing right to left and no control is all at level 0 but
    // for removed characters, which the line rule leaves alone.
    const std::uint32_t explicitOrRemoved = (1u << bidi::BN) | (0xFFFFFFFFu << bidi::LRE);
    const std::uint32_t rightToLeft = (1u << bidi::R) | (1u << bidi::AL) | (1u << bidi::AN);
    // The line rule changes nothing in a line at one level.
    if ((present & (rightToLeft | explicitOrRemoved)) != 0 &&
        std::any_of(levels.begin(), levels.end(),
                    [&](std::uint8_t level) { return level != paragraphLevel; }))
        bidi::resetWhitespace(classes.data(), length, paragraphLevel, levels.data());
    // Removed controls stay in the text HarfBuzz sees, inside their neighbour's run.
    if ((present & explicitOrRemoved) != 0)
        for (std::size_t i = 0; i < length; ++i)
            if (levels[i] == bidi::removedLevel)
                levels[i] = i > 0 ? levels[i - 1] : static_cast<std::uint8_t>(paragraphLevel);

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    // ASCII from a table: most text is mostly ASCII, and the lookups are a
    // good part of what splitting a line costs.
    static const std::vector<hb_script_t> asciiScripts = [unicode] {
        std::vector<hb_script_t> table(128);
        for (std::uint32_t c = 0; c < 128; ++c)
            table[c] = hb_unicode_script(unicode, c);
        return table;
    }();

    // One pass gives each character its script and font, and ends a run where
    // the level, the script or the font changes.
    // Common and inherited characters (spaces, digits, punctuation, marks)
    // join the script before them in their level run, or the one after them
    // at its start: the runs of such a start take the first real script when
    // it comes.
    // The font of a character is the first of the chain that has it; marks
    // and joiners stay with the character before them when its font has them.
    hb_script_t current = HB_SCRIPT_COMMON;
    std::size_t levelRunFirst = 0; // the first run of the current level run
    const Font* previous = nullptr;
    for (std::size_t i = 0; i < length; ++i)
    {
        const std::uint32_t c = line[i];
        const std::uint8_t level = levels[i];
        if (i == 0 || level != levels[i - 1])
        {
            current = HB_SCRIPT_COMMON;
            levelRunFirst = runs.size();
        }
        const hb_script_t script = c < 128 ? asciiScripts[c] : hb_unicode_script(unicode, c);
        if (isRealScript(script))
        {
            if (current == HB_SCRIPT_COMMON)
                for (std::size_t r = levelRunFirst; r < runs.size(); ++r)
                    runs[r].script = script;
            current = script;
        }

        // Below the combining marks only the soft hyphen is a mark or format character.
        const hb_unicode_general_category_t category = c < 0x300 && c != 0xAD
                                                           ? HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER
                                                           : hb_unicode_general_category(unicode, c);
        const bool attached = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
        const Font* owner;
        if (previous && attached && previous->hasGlyph(c))
            owner = previous;
        else if (font.getGlyphIndex(c) != 0)
            owner = &font;
        else
        {
            const Font* found = font.findFontFor(c, 0);
            owner = found ? found : &font;
        }
        if (previous && attached && category == HB_UNICODE_GENERAL_CATEGORY_FORMAT && !owner->hasGlyph(c))
            owner = previous;
        previous = owner;

        if (runs.empty() || runs.back().level != level || runs.back().script != current ||
            runs.back().font != owner)
        {
            ShapedRun run;
            run.start = i;
            run.level = level;
            run.script = current;
            run.font = owner;
            runs.push_back(run);
        }
        ++runs.back().length;
    }
}

void TextShaper::shape(const Font& font, const std::uint32_t* line, std::size_t length,
                       unsigned int characterSize, ShapedLine& shaped)
{
    itemize(font, line, length, shaped.runs);
    shaped.glyphs.clear();
    // One buffer per thread, kept: its arrays stay grown from line to line.
    struct Buffer
    {
        hb_buffer_t* buffer = hb_buffer_create();
        ~Buffer() { hb_buffer_destroy(buffer); }
    };
    static thread_local Buffer kept;
    hb_buffer_t* buffer = kept.buffer;
    const Font* lastFont = nullptr;
    hb_font_t* hbFont = nullptr;
    for (ShapedRun& run : shaped.runs)
    {
        run.firstGlyph = shaped.glyphs.size();
        run.glyphCount = 0;
        if (!run.font->face)
            continue;
        if (run.font != lastFont)
        {
            hbFont = shaperFace(*run.font->face).getFont(characterSize);
            lastFont = run.font;
        }
        hb_buffer_clear_contents(buffer);
        // The whole line goes in, so that shaping sees the characters around the run.
        hb_buffer_add_utf32(buffer, line, static_cast<int>(length), static_cast<unsigned int>(run.start),
                            static_cast<int>(run.length));
        hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, static_cast<hb_script_t>(run.script));
        hb_buffer_set_language(buffer, hb_language_get_default());
        hb_shape(hbFont, buffer, nullptr, 0);
        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        run.glyphCount = count;
        shaped.glyphs.resize(run.firstGlyph + count);
        ShapedGlyph* glyph = &shaped.glyphs[run.firstGlyph];
        for (unsigned int g = 0; g < count; ++g, ++glyph)
        {
            glyph->glyphIndex = infos[g].codepoint;
            glyph->cluster = infos[g].cluster;
            glyph->xAdvance = positions[g].x_advance;
            glyph->yAdvance = positions[g].y_advance;
            glyph->xOffset = positions[g].x_offset;
            glyph->yOffset = positions[g].y_offset;
        }
    }

    // Runs into visual order: the reordering rule on whole runs, whose own
    // glyphs HarfBuzz has already laid out in visual order.
    if (shaped.runs.size() == 1)
    {
        shaped.visual.assign(1, 0);
        return;
    }
    static thread_local std::vector<std::uint8_t> levels;
    levels.resize(shaped.runs.size());
    for (std::size_t r = 0; r < shaped.runs.size(); ++r)
        levels[r] = shaped.runs[r].level;
    bidi::visualOrder(levels.data(), levels.size(), shaped.visual);
}

} // namespace hx::priv
