#include "graphics/FontFace.hpp"

#include <halvex/system/InputStream.hpp>

#include "system/FileName.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hx::priv
{

namespace
{

std::uint32_t readU32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::string tagName(std::uint32_t tag)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = static_cast<char>((tag >> shift) & 0xFF);
        name += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return name;
}

// The table directory at offset directory against the data's size.
bool checkDirectory(const std::vector<std::uint8_t>& data, std::size_t directory, std::string& error)
{
    const std::size_t size = data.size();
    const std::uint32_t version = size >= directory + 4 ? readU32(&data[directory]) : 0;
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) // 1.0, 'OTTO', 'true'
        return true;
    const unsigned int tables =
        directory + 6 <= size ? (unsigned(data[directory + 4]) << 8) | data[directory + 5] : 0xFFFFu;
    if (directory + 12 + std::uint64_t(tables) * 16 > size)
    {
        error = "the file is truncated: the table directory is incomplete";
        return false;
    }
    for (unsigned int i = 0; i < tables; ++i)
    {
        const std::uint8_t* record = &data[directory + 12 + std::size_t(i) * 16];
        const std::uint64_t end = std::uint64_t(readU32(record + 8)) + readU32(record + 12);
        if (end > size)
        {
            error = "the file is truncated: table '" + tagName(readU32(record)) + "' ends at byte " +
                    std::to_string(end) + " of " + std::to_string(size);
            return false;
        }
    }
    return true;
}

// FreeType reads tables lazily and accepts a directory that points past the
// end of the data: a truncated font would open and then fail glyph by glyph.
// So the directories of an SFNT font (TrueType, OpenType, every face of a
// collection) are checked against the data first; other formats are left to
// FreeType's own checks.
bool checkSfntTables(const std::vector<std::uint8_t>& data, std::string& error)
{
    if (data.size() < 12 || readU32(data.data()) != 0x74746366) // 'ttcf'
        return checkDirectory(data, 0, error);
    const std::uint32_t fonts = readU32(&data[8]);
    if (12 + std::uint64_t(fonts) * 4 > data.size())
    {
        error = "the file is truncated: the collection header is incomplete";
        return false;
    }
    for (std::uint32_t i = 0; i < fonts; ++i)
        if (!checkDirectory(data, readU32(&data[12 + std::size_t(i) * 4]), error))
            return false;
    return true;
}

std::string freetypeError(const char* what, FT_Error code)
{
    return std::string(what) + " (FreeType error " + std::to_string(code) + ")";
}

} // namespace

// A stroked glyph, or a bitmap widened to 8 bits, that an image points into.
struct FontFace::Held
{
    FT_Library library = nullptr;
    FT_Glyph glyph = nullptr;
    FT_Bitmap gray;
    explicit Held(FT_Library owner) : library(owner) { FT_Bitmap_Init(&gray); }
    ~Held()
    {
        release();
        FT_Bitmap_Done(library, &gray);
    }
    void release()
    {
        if (glyph)
            FT_Done_Glyph(glyph);
        glyph = nullptr;
    }
};

FontFace::~FontFace()
{
    held.reset();
    shaperData.reset(); // it may refer to the face
    if (stroker)
        FT_Stroker_Done(stroker);
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

std::unique_ptr<FontFace> FontFace::open(std::vector<std::uint8_t> data, unsigned int faceIndex,
                                         std::string& error)
{
    if (data.empty())
    {
        error = "no data";
        return nullptr;
    }
    std::unique_ptr<FontFace> result(new FontFace());
    result->bytes = std::move(data);
    const auto* bytes = result->bytes.data();
    const auto length = static_cast<FT_Long>(result->bytes.size());

    if (FT_Init_FreeType(&result->library) != 0)
    {
        error = "failed to initialise FreeType";
        return nullptr;
    }
    if (!checkSfntTables(result->bytes, error))
        return nullptr;
    // Index -1 only counts the faces, so an index out of range gets its own message.
    FT_Face probe = nullptr;
    FT_Error code = FT_New_Memory_Face(result->library, bytes, length, -1, &probe);
    if (code == FT_Err_Unknown_File_Format)
    {
        error = "not a font file";
        return nullptr;
    }
    // Reads past the end while probing the headers: too short for any format.
    if (code == FT_Err_Invalid_Stream_Operation || code == FT_Err_Invalid_Stream_Read)
    {
        error = "not a font file, or one truncated in its header";
        return nullptr;
    }
    if (code != 0)
    {
        error = freetypeError("failed to read the font", code);
        return nullptr;
    }
    result->faceCount = static_cast<unsigned int>(std::max<FT_Long>(probe->num_faces, 0));
    FT_Done_Face(probe);
    if (faceIndex >= result->faceCount)
    {
        error = "face index " + std::to_string(faceIndex) + " out of range, the font holds " +
                std::to_string(result->faceCount) + (result->faceCount == 1 ? " face" : " faces");
        return nullptr;
    }
    code = FT_New_Memory_Face(result->library, bytes, length, static_cast<FT_Long>(faceIndex), &result->face);
    if (code != 0)
    {
        error = freetypeError("failed to read the font", code);
        return nullptr;
    }
    if (FT_Select_Charmap(result->face, FT_ENCODING_UNICODE) != 0)
    {
        error = "the font has no Unicode character map";
        return nullptr;
    }
    if (FT_Stroker_New(result->library, &result->stroker) != 0)
    {
        error = "failed to create the outline stroker";
        return nullptr;
    }
    result->family = result->face->family_name ? result->face->family_name : "";
    result->style = result->face->style_name ? result->face->style_name : "";
    return result;
}

std::unique_ptr<FontFace> FontFace::openFile(const std::filesystem::path& name, unsigned int faceIndex,
                                             std::string& error)
{
    std::FILE* file = priv::openFile(name, "rb");
    if (!file)
    {
        error = "unable to open file";
        return nullptr;
    }
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[65536];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        data.insert(data.end(), chunk, chunk + count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = "unable to read file";
        return nullptr;
    }
    return open(std::move(data), faceIndex, error);
}

std::unique_ptr<FontFace> FontFace::openStream(InputStream& stream, unsigned int faceIndex,
                                               std::string& error)
{
    // Read in pieces up to the end, whatever getSize claims: a stream may
    // declare more than it holds.
    std::vector<std::uint8_t> data;
    if (stream.seek(0) != 0)
    {
        error = "unable to seek to the start of the stream";
        return nullptr;
    }
    std::uint8_t chunk[65536];
    std::int64_t count;
    while ((count = stream.read(chunk, sizeof(chunk))) > 0)
        data.insert(data.end(), chunk, chunk + std::min<std::int64_t>(count, sizeof(chunk)));
    if (count < 0)
    {
        error = "unable to read the stream";
        return nullptr;
    }
    return open(std::move(data), faceIndex, error);
}

unsigned int FontFace::getGlyphCount() const
{
    return static_cast<unsigned int>(face->num_glyphs);
}

unsigned int FontFace::getGlyphIndex(std::uint32_t codePoint) const
{
    return FT_Get_Char_Index(face, codePoint);
}

bool FontFace::setSize(unsigned int characterSize)
{
    if (characterSize == currentSize)
        return true;
    if (FT_Set_Pixel_Sizes(face, 0, characterSize) != 0)
        return false;
    currentSize = characterSize;
    return true;
}

SizeMetrics FontFace::getMetrics(unsigned int characterSize)
{
    SizeMetrics metrics;
    if (!setSize(characterSize))
        return metrics;
    const FT_Size_Metrics& size = face->size->metrics;
    metrics.ascent = static_cast<float>(size.ascender) / 64.f;
    metrics.descent = static_cast<float>(-size.descender) / 64.f;
    metrics.lineSpacing = static_cast<float>(size.height) / 64.f;
    if (FT_IS_SCALABLE(face))
    {
        metrics.underlinePosition =
            static_cast<float>(-FT_MulFix(face->underline_position, size.y_scale)) / 64.f;
        metrics.underlineThickness =
            static_cast<float>(FT_MulFix(face->underline_thickness, size.y_scale)) / 64.f;
    }
    else
    {
        metrics.underlinePosition = static_cast<float>(characterSize) / 10.f;
        metrics.underlineThickness = static_cast<float>(characterSize) / 14.f;
    }
    return metrics;
}

float FontFace::getKerning(unsigned int first, unsigned int second, unsigned int characterSize)
{
    if (first == 0 || second == 0 || !FT_HAS_KERNING(face) || !setSize(characterSize))
        return 0.f;
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(face, first, second, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0.f;
    return static_cast<float>(kerning.x) / 64.f;
}

long FontFace::getBoldStrength(unsigned int characterSize)
{
    // A 24 px glyph gets one pixel wider: stems a quarter thicker, as a bold
    // cut of a text face has them.
    return static_cast<long>(characterSize) * 64 / 24;
}

namespace
{

// Points an image at a rendered bitmap, widened into gray first when it is not
// 8-bit coverage (bitmap fonts give one bit per pixel); false when that fails.
bool imageOf(FT_Library library, const FT_Bitmap& source, int left, int top, FT_Bitmap& gray,
             GlyphImage& image)
{
    const FT_Bitmap* from = &source;
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (FT_Bitmap_Convert(library, &source, &gray, 1) != 0)
            return false;
        if (gray.num_grays == 2)
            for (unsigned int i = 0; i < gray.rows * static_cast<unsigned int>(std::abs(gray.pitch)); ++i)
                gray.buffer[i] = gray.buffer[i] ? 255 : 0;
        from = &gray;
    }
    image.left = left;
    image.top = top;
    image.width = from->width;
    image.rows = from->rows;
    image.pitch = from->pitch;
    image.buffer = from->pitch >= 0 || from->rows == 0
                       ? from->buffer
                       : from->buffer + std::size_t(from->rows - 1) * static_cast<std::size_t>(-from->pitch);
    return true;
}

bool fitsPage(const FT_BBox& box)
{
    return box.xMax - box.xMin <= long(FontFace::largestGlyph) &&
           box.yMax - box.yMin <= long(FontFace::largestGlyph);
}

// Whether the bitmap that rendering the slot's outline makes fits a page.
bool renderFits(FT_GlyphSlot slot, bool changed)
{
#if FREETYPE_MAJOR > 2 || (FREETYPE_MAJOR == 2 && FREETYPE_MINOR >= 10)
    // Loading has sized that bitmap already, from the outline's box, unless
    // emboldening has changed the outline since.
    if (!changed)
        return slot->bitmap.width <= FontFace::largestGlyph && slot->bitmap.rows <= FontFace::largestGlyph;
#else
    (void)changed;
#endif
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // In whole pixels, as the renderer rounds the box outwards.
    box.xMin = (box.xMin & ~63) / 64;
    box.yMin = (box.yMin & ~63) / 64;
    box.xMax = ((box.xMax + 63) & ~63) / 64;
    box.yMax = ((box.yMax + 63) & ~63) / 64;
    return fitsPage(box);
}

} // namespace

bool FontFace::render(unsigned int glyphIndex, unsigned int characterSize, bool bold, float outlineThickness,
                      GlyphBitmap& bitmap)
{
    // Emptied but not released: a caller that renders glyph after glyph
    // reuses the buffer.
    GlyphImage image;
    const bool ok = render(glyphIndex, characterSize, bold, outlineThickness, image);
    bitmap.left = image.left;
    bitmap.top = image.top;
    bitmap.width = image.width;
    bitmap.rows = image.rows;
    bitmap.advance = image.advance;
    bitmap.coverage.resize(std::size_t(image.width) * image.rows);
    for (unsigned int y = 0; y < image.rows && image.width > 0; ++y)
        std::memcpy(&bitmap.coverage[std::size_t(y) * image.width],
                    image.buffer + std::ptrdiff_t(y) * image.pitch, image.width);
    return ok;
}

bool FontFace::render(unsigned int glyphIndex, unsigned int characterSize, bool bold, float outlineThickness,
                      GlyphImage& image)
{
    image = GlyphImage();
    if (!held)
        held = std::make_unique<Held>(library);
    held->release();
    if (!setSize(characterSize))
        return false;
    // Outlines only: bold and outlining work on the outline, and embedded
    // bitmaps of some sizes would look unlike every other size.
    const FT_Int32 flags = FT_LOAD_TARGET_NORMAL | (FT_IS_SCALABLE(face) ? FT_LOAD_NO_BITMAP : 0);
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    const long strength = getBoldStrength(characterSize);
    // A glyph that loads but cannot be drawn still advances the pen.
    image.advance = static_cast<float>(slot->metrics.horiAdvance + (bold ? strength : 0)) / 64.f;
    const bool outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
    if (outline && bold && FT_Outline_Embolden(&slot->outline, strength) != 0)
        return false;

    // A hostile font can scale a glyph to tens of thousands of pixels, a
    // bitmap of gigabytes; nothing larger than a glyph page is drawn.
    if (outline && outlineThickness > 0.f)
    {
        // Stroking needs a glyph object of its own, kept while the image
        // points into it; the plain path renders in the slot, which gives the
        // same bitmap without the copies.
        FT_Glyph& glyph = held->glyph;
        if (FT_Get_Glyph(slot, &glyph) != 0)
        {
            glyph = nullptr;
            return false;
        }
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(outlineThickness * 64.f)),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        if (FT_Glyph_Stroke(&glyph, stroker, 1) != 0)
            return false;
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
        if (!fitsPage(box) || FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
            return false;
        const auto* rendered = reinterpret_cast<FT_BitmapGlyph>(glyph);
        return imageOf(library, rendered->bitmap, rendered->left, rendered->top, held->gray, image);
    }
    if (outline && !renderFits(slot, bold))
        return false;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return imageOf(library, slot->bitmap, slot->bitmap_left, slot->bitmap_top, held->gray, image);
}

} // namespace hx::priv
