// Text against bare FreeType, HarfBuzz and OpenGL calls, each pair in the same
// run, alternating which side goes first, several repetitions:
//   draw     a Text of 10 000 cached glyphs (one page, one draw call), against
//            one glDrawArrays of the same 60 000 vertices from one array, with
//            the texture bound and its texel matrix loaded;
//   raster   the first request of 2 000 glyphs at 24 px (FreeType renders them,
//            they go into a page that grows from its first size), against bare
//            FT_Load_Glyph + FT_Render_Glyph + glTexSubImage2D of the same glyphs,
//            row by row, into one texture made before its timing at the size and
//            in the format of the page the library last ended with (the library
//            goes first in the first repetition): FreeType's bitmap as it is
//            into an alpha texture, or widened to white RGBA where the library's
//            pages are RGBA;
//   shape    TextShaper on a line of 1 000 characters (bidirectional levels,
//            scripts, fonts, shaping, visual order), Latin alone and then
//            mixed with Arabic and digits, against bare hb_shape of the same
//            runs, their bounds given;
//   change   setString + draw of a 100-character text, per character, shaped
//            and not (no reference: a figure to watch).
// Lines: the median ratio library / reference of each; the last line is the
// largest of the three ratios.
#include "BareGL.hpp"
#include "BenchSupport.hpp"

#include "graphics/TextShaper.hpp"

#include <halvex/graphics/Font.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Text.hpp>
#include <halvex/graphics/Texture.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Each ratio function below builds its input, does a first untimed pass or setup, then runs this
// many rounds of two timed closures through bench::alternate, with the round number deciding the
// order. A ratio is taken inside each round and the median of those ratios is returned, so a slow
// round shifts one sample and not the result. Timers around GL work stop after a glFinish. The
// functions share the one GL context made current in main.
const int repetitions = 7;
// Wine maps drive Z: to the root of the Unix file system by default. The three strings are built
// at startup in the order they are defined, so this one has to stay above the two that append to
// it.
const std::string fontDir = "Z:/usr/share/fonts/truetype/";
const std::string latinFont = fontDir + "dejavu/DejaVuSans.ttf";
const std::string cjkFont = fontDir + "wqy/wqy-microhei.ttc";

// No length is handed over, so the text ends at the terminating zero that c_str() supplies. The
// cast relies on char32_t and unsigned int both being 32 bits wide.
hx::String utf32(const std::u32string& text)
{
    return hx::String(reinterpret_cast<const unsigned int*>(text.c_str()));
}

// One interleaved vertex of 20 bytes: 8 of position in pixels, 4 of colour, 8 of texture
// coordinates in texels. The gl*Pointer calls take sizeof(Corner) as their stride, so the field
// types here and the types named in those calls must change together.
struct Corner
{
    float x, y;
    unsigned char color[4];
    float u, v;
};

// Neither side clears or swaps, so the ratio covers the draw alone: window.draw on one side, and
// on the other a bind, a matrix load, three array pointers and one glDrawArrays.
double drawRatio(hx::RenderWindow& window, const hx::Font& font)
{
    // 100 lines of 100 letters, no spaces: 10 000 quads in page 0.
    std::u32string line;
    for (int i = 0; i < 100; ++i)
        line += static_cast<char32_t>(U'a' + i % 26);
    std::u32string all;
    for (int i = 0; i < 100; ++i)
        all += line + U"\n";
    hx::Text text(utf32(all), font, 8);
    // The reference looks glyphs up by character with getGlyph, so the library's text is laid out
    // unshaped as well.
    text.setShaping(false);
    text.setLineSpacing(0.5f);

    // The reference's array: the same glyph rectangles on the same grid.
    std::vector<Corner> vertices;
    // With 5 pixels a column and 4 a row, column 99 starts at x = 495 and row 99 has its baseline
    // at y = 99 * 4 + 8 = 404, so the whole block lies inside the 640 x 480 view and its glyphs
    // are really filled.
    const float advance = 5.f;
    for (int row = 0; row < 100; ++row)
        for (int column = 0; column < 100; ++column)
        {
            const hx::Glyph& glyph = font.getGlyph(line[static_cast<std::size_t>(column)], 8, false);
            const float x = column * advance + glyph.bounds.left, y = row * 4.f + 8.f + glyph.bounds.top;
            const float w = glyph.bounds.width, h = glyph.bounds.height;
            const float u = static_cast<float>(glyph.textureRect.left),
                        v = static_cast<float>(glyph.textureRect.top);
            // Two triangles that share the edge from top right to bottom left. Texture coordinates
            // stay in texels; the texture matrix scales them when they are drawn.
            const Corner quad[6] = {{x, y, {255, 255, 255, 255}, u, v},
                                    {x + w, y, {255, 255, 255, 255}, u + w, v},
                                    {x, y + h, {255, 255, 255, 255}, u, v + h},
                                    {x, y + h, {255, 255, 255, 255}, u, v + h},
                                    {x + w, y, {255, 255, 255, 255}, u + w, v},
                                    {x + w, y + h, {255, 255, 255, 255}, u + w, v + h}};
            vertices.insert(vertices.end(), quad, quad + 6);
        }
    // Fetched after the loop above has requested every letter: a page grows as glyphs arrive, and
    // the matrix below divides by its size, so a size read earlier could be out of date.
    const hx::Texture& page = font.getTexture(8);
    // Scales texels to the 0..1 range of GL_TEXTURE_2D. On a page 256 texels wide, u = 64 becomes
    // 64 / 256 = 0.25.
    const float matrix[16] = {1.f / static_cast<float>(page.getSize().x),
                              0,
                              0,
                              0,
                              0,
                              1.f / static_cast<float>(page.getSize().y),
                              0,
                              0,
                              0,
                              0,
                              1,
                              0,
                              0,
                              0,
                              0,
                              1};
    const int frames = 50;
    std::vector<double> ratios;
    double byHand = 0;
    window.draw(text); // geometry and glyphs made before timing
    for (int r = 0; r < repetitions; ++r)
    {
        const auto library = [&] {
            // The reference sets arrays and matrices with direct GL calls that the window does not
            // see, so its state is set up afresh before each library turn, outside the timer.
            window.resetGLStates();
            const double start = bench::nowSeconds();
            for (int f = 0; f < frames; ++f)
                window.draw(text);
            // GL may queue commands and return at once; waiting here charges the drawing itself to
            // the timer, not only its submission.
            glFinish();
            return bench::nowSeconds() - start;
        };
        const auto reference = [&] {
            // Context, view and client arrays are prepared before the clock starts, as the
            // library's reset is, so both sides time only their repeated frames.
            window.setActive(true);
            bench::setUpPixelDrawing(640, 480);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            const double start = bench::nowSeconds();
            for (int f = 0; f < frames; ++f)
            {
                glBindTexture(GL_TEXTURE_2D, page.getNativeHandle());
                glMatrixMode(GL_TEXTURE);
                glLoadMatrixf(matrix);
                glMatrixMode(GL_MODELVIEW);
                glVertexPointer(2, GL_FLOAT, sizeof(Corner), &vertices[0].x);
                glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), vertices[0].color);
                glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &vertices[0].u);
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
            }
            glFinish();
            return bench::nowSeconds() - start;
        };
        const auto [lib, ref] = bench::alternate(r, library, reference);
        ratios.push_back(lib / ref);
        // Overwritten in each round: the figure printed is that of the last repetition, while the
        // ratio beside it is a median.
        byHand = ref * 1e6 / frames;
    }
    std::printf("draw 10000 cached glyphs: %.1f us a frame by hand; library / bare %.3f (%s)\n", byHand,
                bench::median(ratios), bench::spread(ratios).c_str());
    return bench::median(ratios);
}

// Both sides handle the same 2 000 glyph indices within a round, and each round moves on to the
// next 2 000. The library starts with a new Font each time; the reference keeps one FT_Face and
// renders every glyph anew.
double rasterRatio()
{
    const unsigned int size = 24, count = 2000;
    FT_Library library;
    FT_Init_FreeType(&library);
    // FreeType does not copy a memory face's data but reads from it as long as the face lives, so
    // this vector must outlive the face. Glyph loads in the timed loop then read memory and not
    // the file.
    const std::vector<std::uint8_t> bytes = [] {
        std::FILE* file = std::fopen(cjkFont.c_str(), "rb");
        std::vector<std::uint8_t> data;
        if (!file)
            return data;
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            data.insert(data.end(), chunk, chunk + n);
        std::fclose(file);
        return data;
    }();
    FT_Face face;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        return 0;
    // A width of 0 means the same as the height, so the face is set to 24 by 24 pixels.
    FT_Set_Pixel_Sizes(face, 0, size);

    // The reference's texture: as the page the library last ended with.
    hx::Vector2u pageSize;
    bool alpha = false;
    GLuint target = 0;
    glGenTextures(1, &target);
    // Gives the reference's texture the size and format of the given page, and keeps the present
    // storage if they already match. On that early return the library's page is left bound, which
    // is why the bare side binds target itself.
    const auto makeTarget = [&](const hx::Texture& page) {
        GLint format = GL_RGBA;
        glBindTexture(GL_TEXTURE_2D, page.getNativeHandle());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        if (page.getSize() == pageSize && (format == GL_ALPHA8) == alpha)
            return;
        pageSize = page.getSize();
        alpha = format == GL_ALPHA8;
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_ALPHA8 : GL_RGBA, static_cast<GLsizei>(pageSize.x),
                     static_cast<GLsizei>(pageSize.y), 0, alpha ? GL_ALPHA : GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    };
    // Rows of one-byte alpha can be any number of bytes long; the default alignment of 4 would
    // make GL expect padding after a row of, say, 21 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint32_t> rgba;
    std::string pages;

    std::vector<double> ratios;
    // Index 0 is the missing-glyph symbol, which the library side requests before its timer, so
    // counting starts at 1. Round 0 takes 1 to 2000, and the seventh ends at 14000.
    unsigned int firstIndex = 1;
    int uploadErrors = 0;
    for (int r = 0; r < repetitions; ++r)
    {
        const unsigned int from = firstIndex;
        firstIndex += count;
        const auto fresh = [&] {
            // A new Font for each round makes every timed request a first one. It is destroyed
            // when the closure returns, so its pages have to be read, and the reference's texture
            // shaped after them, before that.
            hx::Font font;
            font.loadFromFile(cjkFont);
            font.getGlyphByIndex(0, size, false); // the page set exists before timing
            // Finishes the page's creation first, so that it does not run into the timed part.
            glFinish();
            const double start = bench::nowSeconds();
            for (unsigned int i = 0; i < count; ++i)
                font.getGlyphByIndex(from + i, size, false);
            glFinish();
            const double time = bench::nowSeconds() - start;
            const std::size_t last = font.getPageCount(size) - 1;
            const hx::Vector2u lastSize = font.getTexture(size, last).getSize();
            // Adds one entry a round: a single page of 1024 x 1024 gives " 1:1024x1024".
            pages += " " + std::to_string(last + 1) + ":" + std::to_string(lastSize.x) + "x" +
                     std::to_string(lastSize.y);
            // Runs after the time has been taken, so making the texture costs the library nothing.
            // The first round depends on this call: the reference has no page size or format until
            // the library has gone once.
            makeTarget(font.getTexture(size, last));
            glFinish();
            return time;
        };
        const auto bare = [&] {
            glBindTexture(GL_TEXTURE_2D, target);
            glFinish();
            const double start = bench::nowSeconds();
            unsigned int x = 0, y = 0, rowHeight = 0;
            int rowLength = -1;
            for (unsigned int i = 0; i < count; ++i)
            {
                // FT_LOAD_NO_BITMAP passes over bitmaps embedded in the font, so what is rendered
                // comes from the outline, as 8-bit coverage.
                FT_Load_Glyph(face, from + i, FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
                // Refers to the face's single glyph slot, which the next FT_Load_Glyph overwrites.
                // The pixels must be uploaded within this iteration; glTexSubImage2D has read them
                // by the time it returns.
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                // Each glyph takes two texels more than its size both ways and is uploaded one
                // texel in, which leaves a border around it. On a page 1024 wide a 20-wide bitmap
                // needs 22, so it still fits at x = 1002 and starts a new row from 1003 on.
                if (x + bitmap.width + 2 > pageSize.x)
                {
                    x = 0;
                    y += rowHeight;
                    rowHeight = 0;
                }
                // Plain rows fill a page sooner than the library's packing:
                // the rest goes over them again, the same uploads.
                if (y + bitmap.rows + 2 > pageSize.y)
                    y = 0;
                // A blank glyph such as a space has an empty bitmap: nothing is uploaded, though x
                // still moves on by 2.
                if (bitmap.width && bitmap.rows)
                {
                    const void* pixels = bitmap.buffer;
                    if (alpha && bitmap.pitch != rowLength)
                    {
                        rowLength = bitmap.pitch;
                        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
                    }
                    else
                    {
                        rgba.resize(std::size_t(bitmap.width) * bitmap.rows);
                        for (unsigned int row = 0; row < bitmap.rows; ++row)
                            for (unsigned int column = 0; column < bitmap.width; ++column)
                                rgba[std::size_t(row) * bitmap.width + column] =
                                    0x00FFFFFFu |
                                    (std::uint32_t(bitmap.buffer[row * bitmap.pitch + column]) << 24);
                        pixels = rgba.data();
                    }
                    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x + 1), static_cast<GLint>(y + 1),
                                    static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows),
                                    alpha ? GL_ALPHA : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                }
                x += bitmap.width + 2;
                rowHeight = std::max(rowHeight, bitmap.rows + 2);
            }
            glFinish();
            const double time = bench::nowSeconds() - start;
            // Adds 1 at most per round, so the total counts rounds with an error and not single
            // errors.
            uploadErrors += glGetError() != GL_NO_ERROR;
            return time;
        };
        const auto [lib, ref] = bench::alternate(r, fresh, bare);
        ratios.push_back(lib / ref);
        // Placed after both sides have run, so pages holds an entry for every round by now. The
        // time by hand is the last round's.
        if (r == repetitions - 1)
            std::printf("first rasterisation: %.2f us a glyph by hand, into %s texels; the library's pages "
                        "(count:last size):%s\n",
                        ref * 1e6 / count, alpha ? "alpha" : "RGBA", pages.c_str());
    }
    if (uploadErrors)
        std::printf("the reference's uploads failed in %d repetitions: its figures do not count\n",
                    uploadErrors);
    // Back to GL's defaults, since the context is shared: glyphs that later measurements add to
    // the library's pages should not be uploaded under this function's unpack settings.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &target);
    // The face goes first, because FT_Done_FreeType also destroys the faces its library still
    // owns.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::printf("rasterise 2000 new glyphs into pages: library / bare %.3f (%s)\n", bench::median(ratios),
                bench::spread(ratios).c_str());
    return bench::median(ratios);
}

// The reference shapes every run with latinFont, whatever its script, so the font passed in should
// be loaded from that same file for the two sides to do like work.
double shapeRatio(const hx::Font& font, const std::u32string& piece, const char* what)
{
    std::u32string line;
    while (line.size() < 1000)
        line += piece;
    // Cuts the last copy short to get exactly 1 000 characters: the 45-character Latin piece is
    // added 23 times, giving 1 035, and loses 35.
    line.resize(1000);
    const auto* text = reinterpret_cast<const std::uint32_t*>(line.data());
    const unsigned int size = 20;
    std::vector<hx::priv::ShapedRun> runs;
    // Split once, outside any timer. The reference gets these bounds, scripts and levels for free,
    // while the library's shape call works them out on every line; the ratio includes that
    // difference.
    hx::priv::TextShaper::itemize(font, text, line.size(), runs);
    hx::priv::ShapedLine shaped;

    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, latinFont.c_str(), 0, &face);
    hb_face_t* hbFace = hb_ft_face_create_referenced(face);
    hb_font_t* hbFont = hb_font_create(hbFace);
    // Sizes come back in 1/64 pixel: at 20 pixels one em is 20 * 64 = 1280 units.
    hb_font_set_scale(hbFont, size * 64, size * 64);
    hb_buffer_t* buffer = hb_buffer_create();

    const int lines = 200;
    std::vector<double> ratios;
    hx::priv::TextShaper::shape(font, text, line.size(), size,
                                shaped); // the shaper's font made before timing
    for (int r = 0; r < repetitions; ++r)
    {
        const auto library = [&] {
            const double start = bench::nowSeconds();
            std::size_t glyphs = 0;
            for (int i = 0; i < lines; ++i)
            {
                hx::priv::TextShaper::shape(font, text, line.size(), size, shaped);
                glyphs += shaped.glyphs.size();
            }
            const double time = bench::nowSeconds() - start;
            return glyphs ? time : 0.0;
        };
        const auto bare = [&] {
            const double start = bench::nowSeconds();
            unsigned int glyphs = 0;
            for (int i = 0; i < lines; ++i)
                for (const hx::priv::ShapedRun& run : runs)
                {
                    // Clearing also drops direction, script and language, so all three are set
                    // again for each run.
                    hb_buffer_clear_contents(buffer);
                    // The whole line is passed with the run as a window into it, which lets
                    // HarfBuzz see the characters on either side; Arabic letters need them to
                    // choose their joining forms.
                    hb_buffer_add_utf32(buffer, text, static_cast<int>(line.size()),
                                        static_cast<unsigned int>(run.start), static_cast<int>(run.length));
                    // Odd bidirectional levels run right to left. In a left-to-right line Arabic
                    // words are at level 1, and digits inside them at level 2, which makes them
                    // left to right again.
                    hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
                    hb_buffer_set_script(buffer, static_cast<hb_script_t>(run.script));
                    hb_buffer_set_language(buffer, hb_language_get_default());
                    hb_shape(hbFont, buffer, nullptr, 0);
                    glyphs += hb_buffer_get_length(buffer);
                }
            const double time = bench::nowSeconds() - start;
            return glyphs ? time : 0.0;
        };
        const auto [lib, ref] = bench::alternate(r, library, bare);
        ratios.push_back(lib / ref);
        if (r == repetitions - 1)
        {
            // Where the difference goes: splitting the line alone.
            const double start = bench::nowSeconds();
            std::size_t count = 0;
            // Its own vector, so that runs stays as the reference used it and its size can be
            // printed next to this count. The count is summed over 200 lines and divided back when
            // printed.
            std::vector<hx::priv::ShapedRun> pieces;
            for (int i = 0; i < lines; ++i)
            {
                hx::priv::TextShaper::itemize(font, text, line.size(), pieces);
                count += pieces.size();
            }
            const double split = (bench::nowSeconds() - start) * 1e6 / lines;
            std::printf(
                "shaping: %.1f us a 1000-character line by hand, %zu runs; the library %.1f us, of which "
                "%.1f us splitting it into runs (%zu)\n",
                ref * 1e6 / lines, runs.size(), lib * 1e6 / lines, split, count / lines);
        }
    }
    // The HarfBuzz face holds its own reference to the FT_Face, so it is released before
    // FT_Done_Face gives up the last one and before the FreeType library goes.
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(hbFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::printf("shape a 1000-character line of %s: library / bare hb_shape %.3f (%s)\n", what,
                bench::median(ratios), bench::spread(ratios).c_str());
    return bench::median(ratios);
}

void changeCost(hx::RenderWindow& window, const hx::Font& font)
{
    const std::u32string base =
        U"Score: 0000000 | lives 3 | \u0645\u0631\u062D\u0628\u0627 | the quick brown fox jumps ov";
    std::u32string strings[2] = {base, base};
    // Index 7 is the first digit after "Score: ", so the two strings have the same length and
    // differ in one character, like a counter that moves on.
    strings[1][7] = U'1';
    for (bool shaping : {true, false})
    {
        hx::Text text(utf32(strings[0]), font, 18);
        text.setShaping(shaping);
        // Builds the geometry and loads the glyphs of the first string before the clock starts.
        window.draw(text);
        std::vector<double> times;
        for (int r = 0; r < repetitions; ++r)
        {
            // Has to stay even. Each round begins with strings[0] in the text and its first change
            // sets strings[1]; after 200 changes strings[0] is back, so the next round's first
            // setString is a real change too.
            const int changes = 200;
            const double start = bench::nowSeconds();
            for (int i = 0; i < changes; ++i)
            {
                text.setString(utf32(strings[(i + 1) % 2]));
                window.draw(text);
            }
            glFinish();
            // Microseconds per character: 200 changes of 63 characters divide the round's time by
            // 12 600.
            times.push_back((bench::nowSeconds() - start) * 1e6 /
                            (changes * static_cast<double>(base.size())));
        }
        std::printf("change a %zu-character string and draw it, %s: %.3f us a character (median of %d)\n",
                    base.size(), shaping ? "shaped" : "unshaped", bench::median(times), repetitions);
    }
}

} // namespace

int main()
{
    const bench::StealTime steal;
    hx::RenderWindow window(hx::VideoMode(640, 480), "text", hx::Style::None);
    // rasterRatio makes direct GL calls without activating the window itself, so the context has
    // to be current from here on.
    if (!window.setActive(true))
        return 1;
    hx::Font font;
    if (!font.loadFromFile(latinFont))
        return 1;

    const double draw = drawRatio(window, font);
    const double raster = rasterRatio();
    // Latin words alone (one run), then with an Arabic phrase and digits
    // (a run each: the bidirectional levels have to be resolved).
    const double latin = shapeRatio(font, U"The quick brown fox jumps over 12 lazy dogs; ", "Latin");
    const double mixed =
        shapeRatio(font,
                   U"The quick brown fox jumps over 12 lazy dogs; \u0645\u0631\u062D\u0628\u0627 "
                   U"\u0628\u0627\u0644\u0639\u0627\u0644\u0645 345 ",
                   "Latin, Arabic and digits");
    // The worse of the two lines stands for shaping, so a good Latin figure cannot hide a poor
    // mixed one. The cost of changes has no reference and stays out of the final maximum.
    const double shape = std::max(latin, mixed);
    changeCost(window, font);
    steal.print();
    std::printf("largest ratio: %.3f\n", std::max(draw, std::max(raster, shape)));
    return 0;
}
