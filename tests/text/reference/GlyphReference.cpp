// Prints FreeType's own rendering of the glyphs listed in glyph-cases.txt: the
// outside reference of the text tests. Built natively against the system's
// FreeType, it repeats the library's recipe with bare calls: hinted outline,
// emboldened by characterSize * 64 / 24, stroked with round caps and joins,
// rendered in 8-bit coverage.
// Usage: GlyphReference CASES FONT_DIR > reference.txt
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Fields are trimmed, so the table may pad its columns with blanks. An empty last field is
// dropped, which makes the count of five in main fail.
std::vector<std::string> split(const std::string& s, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(s);
    for (std::string field; std::getline(in, field, separator);)
        fields.push_back(trim(field));
    return fields;
}

} // namespace

// Prints one metrics line per size, then one glyph line for every combination of style and code
// point. Any failure checked here ends the run with a nonzero code, leaving the output incomplete.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s CASES FONT_DIR\n", argv[0]);
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return 1;
    std::ifstream cases(argv[1]);
    std::string line;
    while (std::getline(cases, line))
    {
        if (trim(line).empty() || trim(line)[0] == '#')
            continue;
        const std::vector<std::string> fields = split(line, '|');
        // Font file, face index, sizes, styles and code points; the last three are lists separated
        // by whitespace.
        if (fields.size() != 5)
            return 1;
        const std::string path = std::string(argv[2]) + "/" + fields[0];
        const long faceIndex = std::stol(fields[1]);
        FT_Face face;
        if (FT_New_Face(library, path.c_str(), faceIndex, &face) != 0)
        {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            return 1;
        }
        // The code points of the table are Unicode, so the face must look them up through its
        // Unicode map.
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        // One stroker serves all glyphs of the face; FT_Stroker_Set gives it a new radius before
        // each use.
        FT_Stroker stroker;
        FT_Stroker_New(library, &stroker);
        std::istringstream sizes(fields[2]);
        for (unsigned int size; sizes >> size;)
        {
            // A width of 0 means the same as the height.
            FT_Set_Pixel_Sizes(face, 0, size);
            const FT_Size_Metrics& m = face->size->metrics;
            // FreeType's scaled metrics count in 64ths of a pixel, hence the divisions. The
            // underline values are in font units and must be scaled by y_scale first. Descender
            // and underline position are negated to become distances below the baseline. Nine
            // significant digits are enough to restore a float exactly.
            std::printf("metrics %s|%ld|%u %.9g %.9g %.9g %.9g %.9g\n", fields[0].c_str(), faceIndex, size,
                        m.ascender / 64.0, -m.descender / 64.0, m.height / 64.0,
                        -FT_MulFix(face->underline_position, m.y_scale) / 64.0,
                        FT_MulFix(face->underline_thickness, m.y_scale) / 64.0);
            std::istringstream styles(fields[3]);
            for (std::string style; styles >> style;)
            {
                const bool bold = style[0] == 'b';
                const std::size_t o = style.find('o');
                const float thickness = o == std::string::npos ? 0.f : std::stof(style.substr(o + 1));
                std::istringstream codes(fields[4]);
                for (std::string hex; codes >> hex;)
                {
                    const unsigned long code = std::stoul(hex, nullptr, 16);
                    const FT_UInt index = FT_Get_Char_Index(face, code);
                    // In 64ths of a pixel, with integer division: size 24 gives 64, one whole
                    // pixel, and size 30 gives 80, or 1.25 pixels.
                    const long strength = static_cast<long>(size) * 64 / 24;
                    // Embedded bitmaps are refused because the steps below treat the glyph as an
                    // outline.
                    FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
                    FT_Glyph glyph;
                    // This takes a copy, so emboldening and stroking leave the face's slot and its
                    // metrics untouched.
                    FT_Get_Glyph(face->glyph, &glyph);
                    if (bold)
                        FT_Outline_Embolden(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, strength);
                    // Stroking comes after emboldening so that the outline follows the bold shape.
                    if (thickness > 0.f)
                    {
                        // The radius is in 64ths of a pixel too: a thickness of 1.5 becomes 96.
                        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(thickness * 64.f)),
                                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
                        // The 1 releases the unstroked glyph and puts the stroke in its place, so
                        // there is still just one glyph to free.
                        FT_Glyph_Stroke(&glyph, stroker, 1);
                    }
                    // The glyph is replaced by its bitmap here, and only from this point on is the
                    // cast to FT_BitmapGlyph valid.
                    FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
                    const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
                    // The slot still has the advance of the regular glyph, so the bold strength is
                    // added by hand. The outline does not widen the advance.
                    const double advance = (face->glyph->metrics.horiAdvance + (bold ? strength : 0)) / 64.0;
                    std::printf("glyph %s|%ld|%u|%s|%lX %u %.9g %d %d %u %u ", fields[0].c_str(), faceIndex,
                                size, style.c_str(), code, index, advance, bitmap->left, bitmap->top,
                                bitmap->bitmap.width, bitmap->bitmap.rows);
                    // Rows are pitch bytes apart, which may be more than the width; only the width
                    // is printed, so the reader gets no padding.
                    for (unsigned int y = 0; y < bitmap->bitmap.rows; ++y)
                        for (unsigned int x = 0; x < bitmap->bitmap.width; ++x)
                            std::printf("%02x", bitmap->bitmap.buffer[y * bitmap->bitmap.pitch + x]);
                    // A glyph without pixels, such as a space, gets a "-" so that its line still
                    // has the nine words referenceGlyphs requires.
                    std::printf("%s\n", bitmap->bitmap.rows * bitmap->bitmap.width ? "" : "-");
                    FT_Done_Glyph(glyph);
                }
            }
        }
        // The stroker and the face belong to the library and have to go before it does.
        FT_Stroker_Done(stroker);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return 0;
}
