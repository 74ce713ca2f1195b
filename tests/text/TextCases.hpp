/*
 * Locates the fonts, cases and references of the text tests and reads their line-based tables.
 * dataLines delivers the trimmed lines that matter, which callers cut with words where columns are
 * separated by whitespace, or with split where fields may contain spaces. referenceGlyphs chains
 * all three to turn the rendered references into structures. The readers report no error: a file
 * that cannot be opened gives an empty result, so a test has to check that it got data.
 */
#pragma once

// The fonts and the outside references of the text tests: Debian's font
// packages, and what make-references.sh wrote before the tests ran (FreeType's
// own bitmaps, hb-shape's layouts).
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef HX_TEXT_REFERENCES
#error "HX_TEXT_REFERENCES names the folder of the references"
#endif

namespace hxtest
{

// The Unix root is drive Z: under Wine.
inline const std::string fontDir = "Z:/usr/share/fonts/truetype/";
// The slash is joined to the macro as an adjacent literal, so the macro must expand to a quoted
// string.
inline const std::string referenceDir = HX_TEXT_REFERENCES "/";
inline const std::string caseDir = HX_TEXT_CASES "/";

// The carriage return is included so that files with Windows line ends read the same. A blank
// string has no first character to find and is returned as empty.
inline std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    const auto last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Empty fields in the middle are kept but one at the end is not: "a||b" gives three fields, "a|b|"
// two, and an empty string none.
inline std::vector<std::string> split(const std::string& s, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(s);
    for (std::string field; std::getline(in, field, separator);)
        fields.push_back(trim(field));
    return fields;
}

// Any stretch of whitespace separates once, so unlike split this never returns an empty word.
inline std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    return std::vector<std::string>(std::istream_iterator<std::string>(in),
                                    std::istream_iterator<std::string>());
}

// The stream buffer iterators copy bytes as they are; formatted reading would skip those that look
// like whitespace.
inline std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The lines of a case or reference file, without comments and blank lines.
inline std::vector<std::string> dataLines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    // The emptiness test comes first so that [0] looks at a real character. A '#' counts only at
    // the start of a line; after data it stays part of the line.
    for (std::string line; std::getline(file, line);)
        if (!trim(line).empty() && trim(line)[0] != '#')
            lines.push_back(trim(line));
    return lines;
}

// One glyph as FreeType drew it natively.
struct ReferenceGlyph
{
    std::string font;
    unsigned int face = 0;
    unsigned int size = 0;
    bool bold = false;
    float outline = 0.f;
    std::uint32_t codePoint = 0;
    unsigned int index = 0;
    float advance = 0.f;
    int left = 0;
    // Rows from the baseline up to the bitmap's top edge, so positive is upwards.
    int top = 0;
    unsigned int width = 0;
    unsigned int rows = 0;
    // width * rows bytes, one per pixel, row by row from the top without padding; empty for a
    // glyph without pixels.
    std::vector<std::uint8_t> coverage;
};

inline std::vector<ReferenceGlyph> referenceGlyphs()
{
    std::vector<ReferenceGlyph> glyphs;
    for (const std::string& line : dataLines(referenceDir + "glyphs.txt"))
    {
        const std::vector<std::string> w = words(line);
        // The reference file also holds lines of other kinds, such as "metrics", which are passed
        // over here.
        if (w.size() != 9 || w[0] != "glyph")
            continue;
        // The key is font|face|size|style|code point. In the style "bo1.5" the leading b sets bold
        // and the number after the o gives an outline of 1.5; without an o the outline is 0.
        const std::vector<std::string> key = split(w[1], '|');
        ReferenceGlyph g;
        g.font = key[0];
        g.face = static_cast<unsigned int>(std::stoul(key[1]));
        g.size = static_cast<unsigned int>(std::stoul(key[2]));
        g.bold = key[3][0] == 'b';
        const auto o = key[3].find('o');
        g.outline = o == std::string::npos ? 0.f : std::stof(key[3].substr(o + 1));
        g.codePoint = static_cast<std::uint32_t>(std::stoul(key[4], nullptr, 16));
        g.index = static_cast<unsigned int>(std::stoul(w[2]));
        g.advance = std::stof(w[3]);
        g.left = std::stoi(w[4]);
        g.top = std::stoi(w[5]);
        g.width = static_cast<unsigned int>(std::stoul(w[6]));
        g.rows = static_cast<unsigned int>(std::stoul(w[7]));
        // Two hex digits make one pixel, so "00ff80" becomes 0, 255, 128. A lone "-" stands for no
        // pixels and keeps the word count at nine.
        if (w[8] != "-")
            for (std::size_t i = 0; i + 1 < w[8].size(); i += 2)
                g.coverage.push_back(static_cast<std::uint8_t>(std::stoul(w[8].substr(i, 2), nullptr, 16)));
        glyphs.push_back(g);
    }
    return glyphs;
}

} // namespace hxtest
