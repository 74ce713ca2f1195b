/*
 * Lays a string out in a font as textured triangles, one batch per texture, with outlines kept
 * apart from fills. Most setters store a value and mark the geometry stale; draw, the bounds and
 * the character positions first go through ensureGeometryUpdate, which rebuilds what is out of
 * date. The rebuild walks the string line by line, by shaped runs or character by character, and
 * sends glyphs, underlines and strikes to addQuad, which also widens the bounds. The font is held
 * by pointer and must outlive the text.
 */
#include <halvex/graphics/Text.hpp>

#include <halvex/graphics/Font.hpp>
#include <halvex/graphics/RenderTarget.hpp>
#include <halvex/graphics/Texture.hpp>

#include "graphics/FontFace.hpp"
#include "graphics/TextShaper.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace hx
{

namespace
{

// tan 12°: the slant of a typical italic.
constexpr float italicShear = 0.21256f;

void recolor(std::vector<Vertex>& vertices, const Color& color)
{
    for (Vertex& vertex : vertices)
        vertex.color = color;
}

} // namespace

Text::Text()
    : font(nullptr), characterSize(30), letterSpacingFactor(1.f), lineSpacingFactor(1.f), style(Regular),
      fillColor(255, 255, 255), outlineColor(0, 0, 0), outlineThickness(0.f), shaping(true),
      geometryNeedUpdate(false), fontGeneration(0)
{
}

Text::Text(const String& newString, const Font& newFont, unsigned int newCharacterSize) : Text()
{
    string = newString;
    font = &newFont;
    characterSize = newCharacterSize;
    geometryNeedUpdate = true;
}

// An equal string keeps the geometry already built. The other setters open with the same test, so
// setting an unchanged value costs a comparison and no layout.
void Text::setString(const String& newString)
{
    if (newString == string)
        return;
    string = newString;
    geometryNeedUpdate = true;
}

void Text::setFont(const Font& newFont)
{
    if (font == &newFont)
        return;
    font = &newFont;
    geometryNeedUpdate = true;
}

void Text::setCharacterSize(unsigned int size)
{
    if (size == characterSize)
        return;
    characterSize = size;
    geometryNeedUpdate = true;
}

void Text::setLineSpacing(float spacingFactor)
{
    if (spacingFactor == lineSpacingFactor)
        return;
    lineSpacingFactor = spacingFactor;
    geometryNeedUpdate = true;
}

void Text::setLetterSpacing(float spacingFactor)
{
    if (spacingFactor == letterSpacingFactor)
        return;
    letterSpacingFactor = spacingFactor;
    geometryNeedUpdate = true;
}

void Text::setStyle(std::uint32_t newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    geometryNeedUpdate = true;
}

void Text::setFillColor(const Color& color)
{
    if (color == fillColor)
        return;
    fillColor = color;
    // Colours live in the vertices: repaint them unless a rebuild comes anyway.
    if (!geometryNeedUpdate)
        for (Batch& batch : fillBatches)
            recolor(batch.vertices, fillColor);
}

// A stale text needs no repainting, as the rebuild writes outlineColor into the vertices it makes.
// With no outline the batches are empty and the loop does nothing.
void Text::setOutlineColor(const Color& color)
{
    if (color == outlineColor)
        return;
    outlineColor = color;
    if (!geometryNeedUpdate)
        for (Batch& batch : outlineBatches)
            recolor(batch.vertices, outlineColor);
}

void Text::setOutlineThickness(float thickness)
{
    if (thickness == outlineThickness)
        return;
    outlineThickness = thickness;
    geometryNeedUpdate = true;
}

void Text::setShaping(bool newShaping)
{
    if (newShaping == shaping)
        return;
    shaping = newShaping;
    geometryNeedUpdate = true;
}

const String& Text::getString() const
{
    return string;
}

const Font* Text::getFont() const
{
    return font;
}

unsigned int Text::getCharacterSize() const
{
    return characterSize;
}

float Text::getLetterSpacing() const
{
    return letterSpacingFactor;
}

float Text::getLineSpacing() const
{
    return lineSpacingFactor;
}

std::uint32_t Text::getStyle() const
{
    return style;
}

const Color& Text::getFillColor() const
{
    return fillColor;
}

const Color& Text::getOutlineColor() const
{
    return outlineColor;
}

float Text::getOutlineThickness() const
{
    return outlineThickness;
}

bool Text::isShaping() const
{
    return shaping;
}

// Gives the pen position at the top of the character's line, not on the baseline, taken through
// the text's transform. An index past the end is clamped to the last entry, the end of the text: 3
// characters have 4 entries, so index 9 gives entry 3. Before a font is set the list is empty and
// the local origin is used.
Vector2f Text::findCharacterPos(std::size_t index) const
{
    ensureGeometryUpdate();
    if (characterPositions.empty())
        return getTransform().transformPoint(Vector2f(0.f, 0.f));
    index = std::min(index, characterPositions.size() - 1);
    return getTransform().transformPoint(characterPositions[index]);
}

FloatRect Text::getLocalBounds() const
{
    ensureGeometryUpdate();
    return bounds;
}

FloatRect Text::getGlobalBounds() const
{
    return getTransform().transformRect(getLocalBounds());
}

// All outlines go before the fills, so that the outline of one glyph does not cover the fill of
// its neighbour.
void Text::draw(RenderTarget& target, RenderStates states) const
{
    if (!font)
        return;
    ensureGeometryUpdate();
    states.transform *= getTransform();
    for (const std::vector<Batch>* batches : {&outlineBatches, &fillBatches})
    {
        for (const Batch& batch : *batches)
        {
            if (batch.vertices.empty())
                continue;
            states.texture = batch.texture;
            target.draw(batch.vertices.data(), batch.vertices.size(), Triangles, states);
        }
    }
}

// Meant for use during a rebuild, when bounds holds left, top, right and bottom: its width and
// height are compared here as the right and bottom edges. An empty rectangle or a missing texture
// adds neither vertices nor extent.
void Text::addQuad(std::vector<Batch>& batches, const Texture* texture, float left, float top, float width,
                   float height, const IntRect& rect, const Color& color, float baseline, float shear) const
{
    if (width <= 0.f || height <= 0.f || !texture)
        return;
    auto batch =
        std::find_if(batches.begin(), batches.end(), [&](const Batch& b) { return b.texture == texture; });
    if (batch == batches.end())
    {
        batches.push_back(Batch{texture, {}});
        batch = batches.end() - 1;
    }
    // The slant leans on the baseline: what is above it moves right.
    const float bottom = top + height;
    // With the baseline at 30, a quad from 10 to 35 and a shear of 0.21256, the top edge moves
    // right by about 4.25 and the bottom edge, 5 below the baseline, moves left by about 1.06. A
    // shear of 0 leaves the quad upright.
    const float topShift = shear * (baseline - top);
    const float bottomShift = shear * (baseline - bottom);
    const float u0 = static_cast<float>(rect.left);
    const float v0 = static_cast<float>(rect.top);
    const float u1 = u0 + static_cast<float>(rect.width);
    const float v1 = v0 + static_cast<float>(rect.height);
    const Vertex topLeft(Vector2f(left + topShift, top), color, Vector2f(u0, v0));
    const Vertex topRight(Vector2f(left + width + topShift, top), color, Vector2f(u1, v0));
    const Vertex bottomLeft(Vector2f(left + bottomShift, bottom), color, Vector2f(u0, v1));
    const Vertex bottomRight(Vector2f(left + width + bottomShift, bottom), color, Vector2f(u1, v1));
    batch->vertices.insert(batch->vertices.end(),
                           {topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight});

    bounds.left = std::min(bounds.left, left + std::min(topShift, bottomShift));
    bounds.top = std::min(bounds.top, top);
    bounds.width = std::max(bounds.width, left + width + std::max(topShift, bottomShift));
    bounds.height = std::max(bounds.height, bottom);
}

void Text::addLine(std::vector<Batch>& batches, float left, float right, float y, float thickness,
                   float outline, const Color& color) const
{
    const IntRect white = font->getWhiteRect(characterSize);
    // The centre texels only, so that smooth filtering never reaches the edge.
    const IntRect inner(white.left, white.top, 1, 1);
    // Rounded to a whole pixel before the outline is taken off, so that a line and its outline
    // stay centred on each other. For y = 33 and thickness 2 the fill runs from floor(32.5) = 32
    // to 34, and an outline of 1.5 from 30.5 to 35.5.
    const float top = std::floor(y - thickness / 2.f + 0.5f) - outline;
    addQuad(batches, &font->getTexture(characterSize), left - outline, top, right - left + 2 * outline,
            thickness + 2 * outline, inner, color, 0.f, 0.f);
}

// Const, yet it rewrites the batches, positions and bounds, which are a cache of what the
// properties give. The font can change behind the text, so its generation is compared as well as
// the text's own flag.
void Text::ensureGeometryUpdate() const
{
    if (!font)
        return;
    if (!geometryNeedUpdate && fontGeneration == font->getGeneration())
        return;
    geometryNeedUpdate = false;
    fontGeneration = font->getGeneration();
    fillBatches.clear();
    outlineBatches.clear();
    characterPositions.assign(string.getSize() + 1, Vector2f(0.f, 0.f));
    // Extents accumulate as left, top, right, bottom and become a rectangle at the end.
    bounds = FloatRect(1e30f, 1e30f, -1e30f, -1e30f);
    // Nothing is laid out at size 0: every position stays at the origin, and the huge starting
    // extents must be replaced before the getters see them.
    if (characterSize == 0)
    {
        bounds = FloatRect();
        return;
    }

    const bool bold = (style & Bold) != 0;
    const float shear = (style & Italic) ? italicShear : 0.f;
    const float spaceAdvance = font->getGlyph(U' ', characterSize, bold).advance;
    // A factor of 1 adds nothing. With a space 9 pixels wide, a factor of 2 adds 3 pixels after a
    // character and puts tab stops 4 * (9 + 3) = 48 apart; a factor below 1 draws characters
    // closer.
    const float letterSpacing = (spaceAdvance / 3.f) * (letterSpacingFactor - 1.f);
    const float tabWidth = 4.f * (spaceAdvance + letterSpacing);
    const float lineSpacing = font->getLineSpacing(characterSize) * lineSpacingFactor;
    const float ascent = font->getAscent(characterSize);
    const float underlineOffset = font->getUnderlinePosition(characterSize);
    const float underlineThickness = std::max(1.f, std::round(font->getUnderlineThickness(characterSize)));
    const FloatRect xBounds = font->getGlyph(U'x', characterSize, bold).bounds;
    // Halfway up the letter x, measured from the baseline, where heights are negative: a top of
    // -15 gives -8.
    const float strikeOffset = std::round(xBounds.top / 2.f);
    // HarfBuzz measures the plain outlines, so the shaped layout widens its advances by this
    // amount. The other layout takes the advance of the bold glyph as it is. The division turns
    // 1/64 pixel into pixels.
    const float boldExtra =
        bold ? static_cast<float>(priv::FontFace::getBoldStrength(characterSize)) / 64.f : 0.f;

    const std::uint32_t* text = reinterpret_cast<const std::uint32_t*>(string.getData());
    const std::size_t size = string.getSize();
    float lineTop = 0.f;
    float x = 0.f;

    // Places one glyph with its pen on (penX, baseline), both rounded to whole
    // pixels so that bitmaps are drawn texel for pixel.
    auto place = [&](const Font& owner, unsigned int glyphIndex, float penX, float baseline) {
        // The pen keeps its fraction and only the drawn position is rounded, so errors do not add
        // up: advances of 7.4 put three glyphs at 0, 7 and 15, the last from 14.8.
        const float px = std::round(penX);
        const float py = std::round(baseline);
        const Glyph& glyph = owner.getGlyphByIndex(glyphIndex, characterSize, bold);
        if (outlineThickness > 0.f)
        {
            const Glyph& outline = owner.getGlyphByIndex(glyphIndex, characterSize, bold, outlineThickness);
            addQuad(outlineBatches, outline.texture, px + outline.bounds.left, py + outline.bounds.top,
                    outline.bounds.width, outline.bounds.height, outline.textureRect, outlineColor, py,
                    shear);
        }
        addQuad(fillBatches, glyph.texture, px + glyph.bounds.left, py + glyph.bounds.top, glyph.bounds.width,
                glyph.bounds.height, glyph.textureRect, fillColor, py, shear);
    };

    // The test is <= so that an empty string, or one that ends in a newline, still gets its last,
    // empty line. For two letters and a newline the size is 3: the first line covers 0 to 2, and
    // the second starts and ends at 3.
    for (std::size_t lineStart = 0; lineStart <= size;)
    {
        std::size_t lineEnd = lineStart;
        while (lineEnd < size && text[lineEnd] != U'\n')
            ++lineEnd;
        const float baseline = lineTop + ascent;
        x = 0.f;

        if (shaping)
        {
            static thread_local priv::ShapedLine shaped;
            priv::TextShaper::shape(*font, text + lineStart, lineEnd - lineStart, characterSize, shaped);
            for (std::size_t runIndex : shaped.visual)
            {
                const priv::ShapedRun& run = shaped.runs[runIndex];
                // Extents of each cluster, then the positions of its characters.
                std::map<std::size_t, std::pair<float, float>> clusters;
                for (std::size_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g)
                {
                    const priv::ShapedGlyph& glyph = shaped.glyphs[g];
                    const float start = x;
                    // A tab draws nothing and moves to the next stop: with stops 48 apart, x = 50
                    // goes to 96, and so does x = 48.
                    if (text[lineStart + glyph.cluster] == U'\t')
                        x = (std::floor(x / tabWidth) + 1.f) * tabWidth;
                    else
                    {
                        // The offsets move the glyph but not the pen. The vertical one is
                        // subtracted because HarfBuzz counts up while y grows downwards here.
                        place(*run.font, glyph.glyphIndex, x + static_cast<float>(glyph.xOffset) / 64.f,
                              baseline - static_cast<float>(glyph.yOffset) / 64.f);
                        x += static_cast<float>(glyph.xAdvance) / 64.f + letterSpacing +
                             (glyph.xAdvance != 0 ? boldExtra : 0.f);
                    }
                    auto found = clusters.find(glyph.cluster);
                    if (found == clusters.end())
                        clusters.emplace(glyph.cluster, std::make_pair(start, x));
                    else
                        found->second = {std::min(found->second.first, start),
                                         std::max(found->second.second, x)};
                }
                const bool rtl = (run.level & 1) != 0;
                // The map is sorted by cluster, so the next key tells where this cluster's
                // characters end, even in a right-to-left run, whose glyphs arrive in falling
                // order.
                for (auto it = clusters.begin(); it != clusters.end(); ++it)
                {
                    const auto next = std::next(it);
                    const std::size_t first = it->first;
                    const std::size_t last = next == clusters.end() ? run.start + run.length : next->first;
                    const float left = it->second.first;
                    const float width = it->second.second - left;
                    // A cluster of several characters, such as a ligature, is cut into equal
                    // shares. Three characters over 30 pixels from x = 100 get 100, 110 and 120,
                    // or 130, 120 and 110 from right to left, where a position is the character's
                    // right edge.
                    for (std::size_t c = first; c < last && lineStart + c < size; ++c)
                    {
                        const float share =
                            width * static_cast<float>(c - first) / static_cast<float>(last - first);
                        characterPositions[lineStart + c] =
                            Vector2f(rtl ? left + width - share : left + share, lineTop);
                    }
                }
            }
        }
        else
        {
            // Reset on each line, so that its first character is not kerned against the line
            // before.
            std::uint32_t previous = 0;
            for (std::size_t i = lineStart; i < lineEnd; ++i)
            {
                const std::uint32_t c = text[i];
                x += font->getKerning(previous, c, characterSize, bold);
                previous = c;
                characterPositions[i] = Vector2f(x, lineTop);
                if (c == U'\t')
                {
                    x = (std::floor(x / tabWidth) + 1.f) * tabWidth;
                    continue;
                }
                // The glyph may come from a fallback, whose outline glyph is its own.
                const Font* owner = font->findFontFor(c, 0);
                if (!owner)
                {
                    font->getGlyph(c, characterSize, bold); // reports the missing glyph, once
                    owner = font;
                }
                const unsigned int index = owner->getGlyphIndex(c);
                place(*owner, index, x, baseline);
                x += owner->getGlyphByIndex(index, characterSize, bold).advance + letterSpacing;
            }
        }

        for (const auto& [flag, offset] :
             {std::make_pair(Underlined, underlineOffset), std::make_pair(StrikeThrough, strikeOffset)})
        {
            // x is now the width of the line, so one quad runs along the whole of it, spaces and
            // tabs included. An empty line gets none.
            if (!(style & flag) || x <= 0.f)
                continue;
            if (outlineThickness > 0.f)
                addLine(outlineBatches, 0.f, x, baseline + offset, underlineThickness, outlineThickness,
                        outlineColor);
            addLine(fillBatches, 0.f, x, baseline + offset, underlineThickness, 0.f, fillColor);
        }

        if (lineEnd < size)
            characterPositions[lineEnd] = Vector2f(x, lineTop);
        if (lineEnd >= size)
            break;
        lineStart = lineEnd + 1;
        lineTop += lineSpacing;
    }
    characterPositions[size] = Vector2f(x, lineTop);

    // When no quad was added, as for an empty string, the right edge is still -1e30 and the left
    // 1e30. Otherwise the right and bottom edges become a width and a height.
    if (bounds.width < bounds.left)
        bounds = FloatRect();
    else
        bounds = FloatRect(bounds.left, bounds.top, bounds.width - bounds.left, bounds.height - bounds.top);
}

} // namespace hx
