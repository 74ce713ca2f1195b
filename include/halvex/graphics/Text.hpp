#pragma once

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Drawable.hpp>
#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/Transformable.hpp>
#include <halvex/graphics/Vertex.hpp>
#include <halvex/system/String.hpp>

#include <cstdint>
#include <vector>

namespace hx
{

class Font;
class Texture;

// A line or lines of text in one font, size and style. '\n' starts a line;
// '\t' moves to the next tab stop (every four spaces). Each line is shaped by
// HarfBuzz run by run (bidirectional runs, scripts, fallback fonts), or, with
// shaping off, laid out by advances and the font's kerning alone. The font is
// not owned. The origin is the top-left of the first line's line box.
class Text : public Drawable, public Transformable
{
public:
    enum Style
    {
        Regular = 0,
        Bold = 1 << 0,
        Italic = 1 << 1, // sheared, not an italic face
        Underlined = 1 << 2,
        StrikeThrough = 1 << 3
    };

    Text();
    Text(const String& string, const Font& font, unsigned int characterSize = 30);

    void setString(const String& string);
    void setFont(const Font& font);
    void setCharacterSize(unsigned int size);
    // Multiplies the font's line spacing; 1 by default.
    void setLineSpacing(float spacingFactor);
    // 1 leaves the font's spacing; each step of 1 adds a third of a space.
    void setLetterSpacing(float spacingFactor);
    // A combination of Style values.
    void setStyle(std::uint32_t style);
    void setFillColor(const Color& color);
    void setOutlineColor(const Color& color);
    // In pixels; 0 draws no outline.
    void setOutlineThickness(float thickness);
    // Off: no bidirectional reordering and no font features, the cheapest path.
    void setShaping(bool shaping);

    const String& getString() const;
    const Font* getFont() const;
    unsigned int getCharacterSize() const;
    float getLetterSpacing() const;
    float getLineSpacing() const;
    std::uint32_t getStyle() const;
    const Color& getFillColor() const;
    const Color& getOutlineColor() const;
    float getOutlineThickness() const;
    bool isShaping() const;

    // Where the character at index begins (its left edge in a left-to-right
    // run, its right edge in a right-to-left one) on the top of its line, in
    // global coordinates; characters of one ligature share its width. An
    // index at or past the end gives the end of the last line.
    Vector2f findCharacterPos(std::size_t index) const;
    FloatRect getLocalBounds() const;
    FloatRect getGlobalBounds() const;

protected:
    // One draw call per page for the outline, then one per page for the fill.
    void draw(RenderTarget& target, RenderStates states) const override;

private:
    struct Batch
    {
        const Texture* texture;
        std::vector<Vertex> vertices;
    };
    void ensureGeometryUpdate() const;
    void addQuad(std::vector<Batch>& batches, const Texture* texture, float left, float top, float width,
                 float height, const IntRect& rect, const Color& color, float baseline, float shear) const;
    void addLine(std::vector<Batch>& batches, float left, float right, float y, float thickness,
                 float outline, const Color& color) const;

    String string;
    const Font* font;
    unsigned int characterSize;
    float letterSpacingFactor;
    float lineSpacingFactor;
    std::uint32_t style;
    Color fillColor;
    Color outlineColor;
    float outlineThickness;
    bool shaping;

    mutable std::vector<Batch> fillBatches;
    mutable std::vector<Batch> outlineBatches;
    mutable std::vector<Vector2f> characterPositions;
    mutable FloatRect bounds;
    mutable bool geometryNeedUpdate;
    mutable std::uint64_t fontGeneration;
};

} // namespace hx
