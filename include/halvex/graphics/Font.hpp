#pragma once

#include <halvex/graphics/Glyph.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hx
{

class InputStream;
class Text;
class Texture;

namespace priv
{
class FontFace;
class TextShaper;
} // namespace priv

// A font face read by FreeType (TrueType, OpenType, collections of them, and
// the other formats FreeType reads) and the glyphs made from it. Glyphs are
// rasterised on first use into texture pages, one set of pages per character
// size; a glyph keeps its place in its page while the font lives.
class Font
{
public:
    class Info
    {
    public:
        std::string family;
        std::string style;
    };

    Font();
    ~Font();
    // A copy shares the face and starts with empty pages; fallbacks are copied.
    Font(const Font& other);
    Font& operator=(const Font& other);

    // faceIndex picks a face of a collection (.ttc). The data is read whole
    // and kept, so neither the memory nor the stream has to outlive the call.
    // A failure writes the reason and leaves the font as it was.
    bool loadFromFile(const std::filesystem::path& filename, unsigned int faceIndex = 0);
    bool loadFromFile(const std::string& filename, unsigned int faceIndex = 0);
    bool loadFromFile(const char* filename, unsigned int faceIndex = 0);
    bool loadFromMemory(const void* data, std::size_t size, unsigned int faceIndex = 0);
    bool loadFromStream(InputStream& stream, unsigned int faceIndex = 0);

    const Info& getInfo() const;
    // Faces in the loaded file; 0 before a load.
    unsigned int getFaceCount() const;

    // The glyph of a code point: from this font, else from the first fallback
    // that has it, else this font's .notdef (reported once per process).
    const Glyph& getGlyph(std::uint32_t codePoint, unsigned int characterSize, bool bold,
                          float outlineThickness = 0.f) const;
    // A glyph by its index in this font, as a shaper returns it.
    const Glyph& getGlyphByIndex(unsigned int glyphIndex, unsigned int characterSize, bool bold,
                                 float outlineThickness = 0.f) const;
    // Whether this font itself (not a fallback) has a glyph for the code point.
    bool hasGlyph(std::uint32_t codePoint) const;
    // Whole pixels from the font's kern table; 0 across two fonts.
    float getKerning(std::uint32_t first, std::uint32_t second, unsigned int characterSize,
                     bool bold = false) const;
    float getLineSpacing(unsigned int characterSize) const;
    float getAscent(unsigned int characterSize) const;
    // Positive below the baseline, as is the underline position.
    float getDescent(unsigned int characterSize) const;
    float getUnderlinePosition(unsigned int characterSize) const;
    float getUnderlineThickness(unsigned int characterSize) const;

    // The pages of a character size. Page 0 exists once a glyph of that size
    // was asked for; the other pages begin when the first is full.
    const Texture& getTexture(unsigned int characterSize, std::size_t page = 0) const;
    std::size_t getPageCount(unsigned int characterSize) const;

    // Linear filtering of the pages (the default), or nearest for pixel art.
    void setSmooth(bool smooth);
    bool isSmooth() const;

    // Fallbacks are searched in the order added, each with its own fallbacks;
    // they are not owned and must outlive this font's use.
    void addFallback(const Font& fallback);
    void clearFallbacks();
    const std::vector<const Font*>& getFallbacks() const;

    // Changes whenever glyphs handed out earlier may no longer hold (a load,
    // an assignment, a change of fallbacks): texts rebuild their geometry then.
    std::uint64_t getGeneration() const;

private:
    friend class priv::TextShaper;
    friend class Text;
    struct Page;
    struct PageSet;
    PageSet& getPageSet(unsigned int characterSize) const;
    Glyph makeGlyph(PageSet& set, unsigned int glyphIndex, unsigned int characterSize, bool bold,
                    float outlineThickness) const;
    // Opaque texels in page 0 of a size, for lines.
    IntRect getWhiteRect(unsigned int characterSize) const;
    const Font* findFontFor(std::uint32_t codePoint, unsigned int depth) const;
    static bool createPage(Texture& texture, unsigned int width, unsigned int height, bool smooth,
                           bool coverage);
    static void growPage(Texture& texture, unsigned int width, unsigned int height);
    static void stageCoverage(const std::uint8_t* rows, int pitch, unsigned int width, unsigned int height,
                              std::vector<std::uint8_t>& staged);
    bool loaded(std::unique_ptr<priv::FontFace> newFace, const std::string& source, const std::string& error);
    void cleanup();
    void touch();

    std::shared_ptr<priv::FontFace> face;
    Info info;
    std::vector<const Font*> fallbacks;
    bool smooth = true;
    std::uint64_t generation;
    mutable std::map<unsigned int, std::unique_ptr<PageSet>> pageSets;
    mutable PageSet* lastSet = nullptr;
    mutable unsigned int lastSize = 0;
    // The glyph index of the code points seen last, one slot per low bits:
    // layout asks for every character, FreeType's lookup searches its table.
    // A hit is answered inline, as splitting a line asks once per character.
    unsigned int getGlyphIndex(std::uint32_t codePoint) const
    {
        if (!indexCache.empty())
        {
            const auto& slot = indexCache[codePoint & (indexCacheSize - 1)];
            if (slot.first == codePoint)
                return slot.second;
        }
        return lookUpGlyphIndex(codePoint);
    }
    unsigned int lookUpGlyphIndex(std::uint32_t codePoint) const;
    static constexpr std::size_t indexCacheSize = 1024; // a power of two
    mutable std::vector<std::pair<std::uint32_t, unsigned int>> indexCache;
    // Reused from glyph to glyph, so that making one allocates nothing.
    struct Scratch;
    mutable std::unique_ptr<Scratch> scratch;
};

} // namespace hx
