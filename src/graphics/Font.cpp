#include <halvex/graphics/Font.hpp>

#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/system/Err.hpp>

#include "graphics/FontFace.hpp"
#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"
#include "graphics/GlyphPacker.hpp"
#include "graphics/GlyphTable.hpp"
#include "system/FileName.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace hx
{

namespace
{

std::uint64_t nextGeneration()
{
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}

// A new page holds a few dozen glyphs of a text size; pages double from there.
constexpr unsigned int firstPageSize = 128;
// Beyond this a new page begins: a full page of 4096 x 4096 texels is 64 MiB,
// and doubling a larger one would copy that much at once.
constexpr unsigned int largestPageSize = priv::FontFace::largestGlyph;

// Copies a row of a glyph without a call per row: rows are a few dozen bytes.
void copyRow(std::uint8_t* out, const std::uint8_t* in, unsigned int count)
{
    for (; count >= 8; count -= 8, in += 8, out += 8)
        std::memcpy(out, in, 8);
    if (count >= 4)
    {
        std::memcpy(out, in, 4);
        count -= 4, in += 4, out += 4;
    }
    for (; count > 0; --count)
        *out++ = *in++;
}

} // namespace

// A glyph's coverage with one transparent texel around it, in rows as OpenGL
// unpacks them into an alpha page.
void Font::stageCoverage(const std::uint8_t* rows, int pitch, unsigned int width, unsigned int height,
                         std::vector<std::uint8_t>& staged)
{
    const unsigned int alignment = Texture::getUnpackAlignment();
    const std::size_t stride = (width + 2 + alignment - 1) / alignment * alignment;
    staged.resize(stride * (height + 2));
    // Only the border is cleared: the rows fill the rest, and the bytes that
    // pad a row to the alignment are never read.
    std::uint8_t* out = staged.data();
    std::memset(out, 0, stride + 1);
    for (unsigned int row = 0; row < height; ++row)
    {
        std::uint8_t* line = out + stride * (row + 1);
        copyRow(line + 1, rows + std::ptrdiff_t(row) * pitch, width);
        line[width + 1] = 0;
        line[stride] = 0;
    }
    std::memset(out + stride * (height + 1) + 1, 0, width + 1);
}

// A page holds coverage alone where the driver can sample it as white (a
// quarter of the memory, of the bytes uploaded and of what growing copies),
// else white RGBA texels.
bool Font::createPage(Texture& texture, unsigned int width, unsigned int height, bool smooth, bool coverage)
{
    texture.setSmooth(smooth);
    return coverage && Texture::isCoverageAvailable() ? texture.createCoverage(width, height)
                                                      : texture.create(width, height);
}

// A page made larger keeps its texels where they were. The copy stays in
// OpenGL (glCopyImageSubData, else a framebuffer object and
// glCopyTexSubImage2D): reading the page back and uploading it again cost more
// than all the glyphs that filled it. Only drivers with neither take that
// road. What lies outside the glyphs is never sampled, so nothing is cleared.
void Font::growPage(Texture& texture, unsigned int width, unsigned int height)
{
    const Vector2u old = texture.getSize();
    Texture larger;
    if (!createPage(larger, width, height, texture.isSmooth(), texture.isCoverage()))
        return;
    priv::ensureExtensionsInit();
    if (hxogl_ext_ARB_copy_image == 1)
    {
        glCopyImageSubData(texture.getNativeHandle(), GL_TEXTURE_2D, 0, 0, 0, 0, larger.getNativeHandle(),
                           GL_TEXTURE_2D, 0, 0, 0, 0, static_cast<GLsizei>(old.x),
                           static_cast<GLsizei>(old.y), 1);
        texture.swap(larger);
        return;
    }
    if (hxogl_ext_EXT_framebuffer_object != 1)
    {
        larger.update(texture.copyToImage());
        texture.swap(larger);
        return;
    }
    GLint framebuffer = 0, binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    GLuint object = 0;
    glGenFramebuffersEXT(1, &object);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, object);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              texture.getNativeHandle(), 0);
    bool copied = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (copied)
    {
        glBindTexture(GL_TEXTURE_2D, larger.getNativeHandle());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(old.x),
                            static_cast<GLsizei>(old.y));
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
    glDeleteFramebuffersEXT(1, &object);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    if (!copied)
        larger.update(texture.copyToImage());
    texture.swap(larger);
}

struct Font::Page
{
    Page() : packer(firstPageSize, firstPageSize) {}
    Texture texture;
    priv::GlyphPacker packer;
};

struct Font::Scratch
{
    std::vector<std::uint8_t> coverage;
    std::vector<std::uint32_t> texels;
};

struct Font::PageSet
{
    std::vector<std::unique_ptr<Page>> pages;
    priv::GlyphTable glyphs;
    priv::SizeMetrics metrics;
    // An opaque texel block for underlines and strike-through lines.
    IntRect whiteRect;
    // The side of the largest page.
    unsigned int largest = 0;
};

Font::Font() : generation(nextGeneration()) {}

Font::~Font() = default;

Font::Font(const Font& other)
    : face(other.face), info(other.info), fallbacks(other.fallbacks), smooth(other.smooth),
      generation(nextGeneration())
{
}

Font& Font::operator=(const Font& other)
{
    if (this != &other)
    {
        face = other.face;
        info = other.info;
        fallbacks = other.fallbacks;
        smooth = other.smooth;
        cleanup();
    }
    return *this;
}

bool Font::loaded(std::unique_ptr<priv::FontFace> newFace, const std::string& source,
                  const std::string& error)
{
    if (!newFace)
    {
        err() << "Failed to load font " << source << " (" << error << ")" << std::endl;
        return false;
    }
    face = std::move(newFace);
    info.family = face->getFamily();
    info.style = face->getStyle();
    cleanup();
    return true;
}

bool Font::loadFromFile(const std::filesystem::path& filename, unsigned int faceIndex)
{
    std::string error;
    auto newFace = priv::FontFace::openFile(filename, faceIndex, error);
    return loaded(std::move(newFace), "\"" + priv::fileNameToUtf8(filename) + "\"", error);
}

bool Font::loadFromFile(const std::string& filename, unsigned int faceIndex)
{
    return loadFromFile(priv::ansiFileName(filename.c_str()), faceIndex);
}

bool Font::loadFromFile(const char* filename, unsigned int faceIndex)
{
    return loadFromFile(priv::ansiFileName(filename), faceIndex);
}

bool Font::loadFromMemory(const void* data, std::size_t size, unsigned int faceIndex)
{
    std::string error;
    std::vector<std::uint8_t> bytes;
    if (data && size > 0)
        bytes.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    auto newFace = priv::FontFace::open(std::move(bytes), faceIndex, error);
    return loaded(std::move(newFace), "from memory", error);
}

bool Font::loadFromStream(InputStream& stream, unsigned int faceIndex)
{
    std::string error;
    auto newFace = priv::FontFace::openStream(stream, faceIndex, error);
    return loaded(std::move(newFace), "from stream", error);
}

const Font::Info& Font::getInfo() const
{
    return info;
}

unsigned int Font::getFaceCount() const
{
    return face ? face->getFaceCount() : 0;
}

void Font::cleanup()
{
    lastSet = nullptr;
    pageSets.clear();
    indexCache.clear();
    touch();
}

void Font::touch()
{
    generation = nextGeneration();
}

std::uint64_t Font::getGeneration() const
{
    return generation;
}

unsigned int Font::lookUpGlyphIndex(std::uint32_t codePoint) const
{
    if (!face)
        return 0;
    if (indexCache.empty())
        indexCache.assign(indexCacheSize, {0xFFFFFFFFu, 0});
    auto& slot = indexCache[codePoint & (indexCacheSize - 1)];
    if (slot.first != codePoint)
        slot = {codePoint, face->getGlyphIndex(codePoint)};
    return slot.second;
}

bool Font::hasGlyph(std::uint32_t codePoint) const
{
    return getGlyphIndex(codePoint) != 0;
}

const Font* Font::findFontFor(std::uint32_t codePoint, unsigned int depth) const
{
    if (hasGlyph(codePoint))
        return this;
    // Depth-limited, so fonts that name each other as fallbacks end the search.
    if (depth >= 8)
        return nullptr;
    for (const Font* fallback : fallbacks)
        if (const Font* found = fallback->findFontFor(codePoint, depth + 1))
            return found;
    return nullptr;
}

const Glyph& Font::getGlyph(std::uint32_t codePoint, unsigned int characterSize, bool bold,
                            float outlineThickness) const
{
    const Font* owner = findFontFor(codePoint, 0);
    if (owner)
        return owner->getGlyphByIndex(owner->getGlyphIndex(codePoint), characterSize, bold, outlineThickness);
    static bool warned = false;
    if (!warned && face)
    {
        char code[16];
        std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned int>(codePoint));
        err() << "No glyph for " << code << " in font \"" << info.family
              << "\" or its fallbacks; drawing .notdef (reported once)" << std::endl;
        warned = true;
    }
    return getGlyphByIndex(0, characterSize, bold, outlineThickness);
}

const Glyph& Font::getGlyphByIndex(unsigned int glyphIndex, unsigned int characterSize, bool bold,
                                   float outlineThickness) const
{
    static const Glyph empty;
    if (!face || characterSize == 0)
        return empty;
    PageSet& set = getPageSet(characterSize);
    std::uint32_t thicknessBits;
    std::memcpy(&thicknessBits, &outlineThickness, sizeof(thicknessBits));
    const std::uint64_t key = (std::uint64_t(thicknessBits) << 32) | (std::uint64_t(bold ? 1u : 0u) << 31) |
                              (glyphIndex & 0x7FFFFFFFu);
    if (const Glyph* found = set.glyphs.find(key))
        return *found;
    return set.glyphs.insert(key, makeGlyph(set, glyphIndex, characterSize, bold, outlineThickness));
}

Font::PageSet& Font::getPageSet(unsigned int characterSize) const
{
    // Glyphs come size after size: the last set is asked for again most often.
    if (lastSet && lastSize == characterSize)
        return *lastSet;
    auto found = pageSets.find(characterSize);
    if (found != pageSets.end())
    {
        lastSize = characterSize;
        lastSet = found->second.get();
        return *lastSet;
    }
    auto set = std::make_unique<PageSet>();
    set->metrics = face ? face->getMetrics(characterSize) : priv::SizeMetrics();
    set->largest = std::min(Texture::getMaximumSize(), largestPageSize);
    auto page = std::make_unique<Page>();
    createPage(page->texture, firstPageSize, firstPageSize, smooth, true);
    // 2 x 2 white texels inside a 4 x 4 block: smooth filtering of a line
    // samples white only.
    unsigned int x = 0, y = 0;
    page->packer.insert(4, 4, x, y);
    std::uint8_t block[16 * 4];
    std::memset(block, 255, sizeof(block));
    // As coverage, rows of any alignment up to 8 read opaque bytes alone.
    if (page->texture.isCoverage())
        page->texture.updateCoverage(block, 4, 4, x, y);
    else
        page->texture.update(block, 4, 4, x, y);
    set->whiteRect = IntRect(static_cast<int>(x) + 1, static_cast<int>(y) + 1, 2, 2);
    set->pages.push_back(std::move(page));
    return *pageSets.emplace(characterSize, std::move(set)).first->second;
}

Glyph Font::makeGlyph(PageSet& set, unsigned int glyphIndex, unsigned int characterSize, bool bold,
                      float outlineThickness) const
{
    Glyph glyph;
    if (!scratch)
        scratch = std::make_unique<Scratch>();
    priv::GlyphImage image;
    face->render(glyphIndex, characterSize, bold, outlineThickness, image);
    glyph.advance = image.advance;
    glyph.texture = &set.pages.back()->texture;
    if (image.width == 0 || image.rows == 0)
        return glyph;

    // One transparent texel around each glyph keeps smooth filtering from
    // reaching a neighbour or what lies unused in the page.
    const unsigned int width = image.width + 2;
    const unsigned int height = image.rows + 2;
    const unsigned int largest = set.largest;
    if (width > largest || height > largest)
        return glyph; // larger than any page: drawn as nothing
    unsigned int x = 0, y = 0;
    Page* page = set.pages.back().get();
    while (!page->packer.insert(width, height, x, y))
    {
        const unsigned int pageWidth = page->packer.getWidth();
        const unsigned int pageHeight = page->packer.getHeight();
        if (pageWidth < largest || pageHeight < largest)
        {
            // The narrower side doubles; rows lengthen when the width does.
            const unsigned int newWidth =
                pageWidth <= pageHeight ? std::min(pageWidth * 2, largest) : pageWidth;
            const unsigned int newHeight =
                pageWidth <= pageHeight ? pageHeight : std::min(pageHeight * 2, largest);
            growPage(page->texture, newWidth, newHeight);
            page->packer.grow(newWidth, newHeight);
        }
        else
        {
            auto next = std::make_unique<Page>();
            createPage(next->texture, firstPageSize, firstPageSize, smooth, page->texture.isCoverage());
            set.pages.push_back(std::move(next));
            page = set.pages.back().get();
        }
    }

    // The glyph goes up with its transparent border: pages are never cleared.
    if (page->texture.isCoverage())
    {
        std::vector<std::uint8_t>& coverage = scratch->coverage;
        stageCoverage(image.buffer, image.pitch, image.width, image.rows, coverage);
        page->texture.updateCoverage(coverage.data(), width, height, x, y);
    }
    else
    {
        // Texels as words, R first in memory on every Windows target (little
        // endian): white, with the coverage for alpha.
        std::vector<std::uint32_t>& texels = scratch->texels;
        texels.assign(std::size_t(width) * height, 0x00FFFFFFu);
        for (unsigned int row = 0; row < image.rows; ++row)
        {
            std::uint32_t* out = &texels[std::size_t(row + 1) * width + 1];
            const std::uint8_t* in = image.buffer + std::ptrdiff_t(row) * image.pitch;
            for (unsigned int column = 0; column < image.width; ++column)
                out[column] = 0x00FFFFFFu | (std::uint32_t(in[column]) << 24);
        }
        page->texture.update(reinterpret_cast<const std::uint8_t*>(texels.data()), width, height, x, y);
    }
    glyph.texture = &page->texture;
    glyph.textureRect = IntRect(static_cast<int>(x) + 1, static_cast<int>(y) + 1,
                                static_cast<int>(image.width), static_cast<int>(image.rows));
    glyph.bounds = FloatRect(static_cast<float>(image.left), static_cast<float>(-image.top),
                             static_cast<float>(image.width), static_cast<float>(image.rows));
    return glyph;
}

float Font::getKerning(std::uint32_t first, std::uint32_t second, unsigned int characterSize, bool bold) const
{
    (void)bold; // emboldening widens every advance alike and leaves pairs as they are
    if (first == 0 || second == 0 || !face)
        return 0.f;
    const Font* left = findFontFor(first, 0);
    const Font* right = findFontFor(second, 0);
    if (!left || left != right)
        return 0.f;
    return left->face->getKerning(left->getGlyphIndex(first), left->getGlyphIndex(second), characterSize);
}

float Font::getLineSpacing(unsigned int characterSize) const
{
    return face && characterSize ? getPageSet(characterSize).metrics.lineSpacing : 0.f;
}

float Font::getAscent(unsigned int characterSize) const
{
    return face && characterSize ? getPageSet(characterSize).metrics.ascent : 0.f;
}

float Font::getDescent(unsigned int characterSize) const
{
    return face && characterSize ? getPageSet(characterSize).metrics.descent : 0.f;
}

float Font::getUnderlinePosition(unsigned int characterSize) const
{
    return face && characterSize ? getPageSet(characterSize).metrics.underlinePosition : 0.f;
}

float Font::getUnderlineThickness(unsigned int characterSize) const
{
    return face && characterSize ? getPageSet(characterSize).metrics.underlineThickness : 0.f;
}

const Texture& Font::getTexture(unsigned int characterSize, std::size_t page) const
{
    static const Texture none;
    if (!face || characterSize == 0)
        return none;
    const PageSet& set = getPageSet(characterSize);
    return page < set.pages.size() ? set.pages[page]->texture : none;
}

IntRect Font::getWhiteRect(unsigned int characterSize) const
{
    return face && characterSize ? getPageSet(characterSize).whiteRect : IntRect();
}

std::size_t Font::getPageCount(unsigned int characterSize) const
{
    const auto found = pageSets.find(characterSize);
    return found == pageSets.end() ? 0 : found->second->pages.size();
}

void Font::setSmooth(bool newSmooth)
{
    if (newSmooth == smooth)
        return;
    smooth = newSmooth;
    for (auto& entry : pageSets)
        for (auto& page : entry.second->pages)
            page->texture.setSmooth(smooth);
}

bool Font::isSmooth() const
{
    return smooth;
}

void Font::addFallback(const Font& fallback)
{
    if (&fallback == this)
        return;
    fallbacks.push_back(&fallback);
    touch();
}

void Font::clearFallbacks()
{
    fallbacks.clear();
    touch();
}

const std::vector<const Font*>& Font::getFallbacks() const
{
    return fallbacks;
}

} // namespace hx
