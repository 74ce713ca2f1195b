#include "graphics/TextShaper.hpp"

#include <halvex/graphics/Font.hpp>

#include "graphics/Bidi.hpp"
#include "graphics/FontFace.hpp"

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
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
        bidi::resetWhitespace(classes.data(), present, length, paragraphLevel, levels.data());
    // Removed controls stay in the text HarfBuzz sees, inside their neighbour's run.
    if ((present & explicitOrRemoved) != 0)
        for (std::size_t i = 0; i < length; ++i)
            if (levels[i] == bidi::removedLevel)
                levels[i] = i > 0 ? levels[i - 1] : static_cast<std::uint8_t>(paragraphLevel);

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    // ASCII from tables: most text is mostly ASCII, and the lookups are a
    // good part of what splitting a line costs.
    static const std::array<hb_script_t, 128> asciiScripts = [unicode] {
        std::array<hb_script_t, 128> table{};
        for (std::uint32_t c = 0; c < 128; ++c)
            table[c] = hb_unicode_script(unicode, c);
        return table;
    }();
    // The font of each ASCII character, found when the line first has it.
    std::array<const Font*, 128> asciiFonts{};
    // Other characters' properties, kept for the line: words repeat letters.
    struct Properties
    {
        std::uint32_t codePoint;
        hb_script_t script;
        hb_unicode_general_category_t category;
    };
    std::array<Properties, 64> seen;
    for (Properties& entry : seen)
        entry.codePoint = 0;
    const auto fontFor = [&font](std::uint32_t c) {
        if (font.getGlyphIndex(c) != 0)
            return &font;
        const Font* found = font.findFontFor(c, 0);
        return found ? found : &font;
    };

    // One pass gives each character its script and font, and ends a run where
    // the level, the script or the font changes.
    // Common and inherited characters (spaces, digits, punctuation, marks)
    // join the script before them in their level run, or the one after them
    // at its start: the runs of such a start take the first real script when
    // it comes.
    // The font of a character is the first of the chain that has it; marks
    // and joiners stay with the character before them when its font has them.
    // The run being built is held in locals, apart from the array, until it ends.
    const std::uint8_t* level = levels.data();
    std::size_t runStart = 0;
    std::uint8_t runLevel = level[0];
    hb_script_t runScript = HB_SCRIPT_COMMON;
    const Font* runFont = nullptr;
    const auto endRun = [&](std::size_t end) {
        ShapedRun run;
        run.start = runStart;
        run.length = end - runStart;
        run.level = runLevel;
        run.script = runScript;
        run.font = runFont;
        runs.push_back(run);
    };
    hb_script_t current = HB_SCRIPT_COMMON;
    std::size_t levelRunFirst = 0; // the index the level run's first run has or will have
    const Font* previous = nullptr;
    for (std::size_t i = 0; i < length; ++i)
    {
        const std::uint32_t c = line[i];
        if (i > 0 && level[i] != level[i - 1])
        {
            current = HB_SCRIPT_COMMON;
            levelRunFirst = runs.size() + 1;
        }
        hb_script_t script;
        const Font* owner;
        if (c < 128)
        {
            script = asciiScripts[c];
            owner = asciiFonts[c];
            if (!owner)
                owner = asciiFonts[c] = fontFor(c);
        }
        else
        {
            Properties& entry = seen[c & (seen.size() - 1)];
            if (entry.codePoint != c)
            {
                // Below the combining marks only the soft hyphen is a mark or format character.
                entry = {c, hb_unicode_script(unicode, c),
                         c >= 0x300 || c == 0xAD ? hb_unicode_general_category(unicode, c)
                                                 : HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER};
            }
            script = entry.script;
            const hb_unicode_general_category_t category = entry.category;
            const bool attached = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                                  category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
                                  category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                                  category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
            if (attached && previous && previous->hasGlyph(c))
                owner = previous;
            else
                owner = fontFor(c);
            if (attached && previous && category == HB_UNICODE_GENERAL_CATEGORY_FORMAT && !owner->hasGlyph(c))
                owner = previous;
        }
        previous = owner;

        // Letters and spaces alternate without a pattern: a select, not a branch.
        const bool real = isRealScript(script);
        if (real && current == HB_SCRIPT_COMMON)
        {
            for (std::size_t r = levelRunFirst; r < runs.size(); ++r)
                runs[r].script = script;
            if (runs.size() >= levelRunFirst)
                runScript = script;
        }
        current = real ? script : current;

        if (i == 0)
        {
            runScript = current;
            runFont = owner;
        }
        else if (runLevel != level[i] || runScript != current || runFont != owner)
        {
            endRun(i);
            runStart = i;
            runLevel = level[i];
            runScript = current;
            runFont = owner;
        }

        // What follows in the run's level and font, ASCII with no script of
        // its own or the run's script, changes nothing: skipped in a tight loop.
        const std::size_t from = i;
        while (i + 1 < length)
        {
            const std::uint32_t next = line[i + 1];
            if (next >= 128 || level[i + 1] != runLevel || asciiFonts[next] != runFont)
                break;
            const hb_script_t nextScript = asciiScripts[next];
            if (nextScript != HB_SCRIPT_COMMON && nextScript != current)
                break;
            ++i;
        }
        if (i != from)
            previous = runFont;
    }
    endRun(length);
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
