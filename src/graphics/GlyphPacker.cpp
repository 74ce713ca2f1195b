#include "graphics/GlyphPacker.hpp"

namespace hx::priv
{

GlyphPacker::GlyphPacker(unsigned int width, unsigned int height) : pageWidth(width), pageHeight(height) {}

bool GlyphPacker::insert(unsigned int width, unsigned int height, unsigned int& x, unsigned int& y)
{
    if (width > pageWidth)
        return false;
    // Rows up to 30 % taller than the rectangle take it: glyphs of one size
    // differ by a few pixels, and a row per height would waste the page.
    Row* best = nullptr;
    for (Row& row : rows)
    {
        if (row.height < height || row.height * 10 > height * 13 + 10 || pageWidth - row.used < width)
            continue;
        if (!best || row.height < best->height)
            best = &row;
        if (row.height == height)
            break; // no row fits closer
    }
    if (!best)
    {
        if (pageHeight - nextTop < height)
            return false;
        rows.push_back(Row{nextTop, height, 0});
        nextTop += height;
        best = &rows.back();
    }
    x = best->used;
    y = best->top;
    best->used += width;
    return true;
}

void GlyphPacker::grow(unsigned int width, unsigned int height)
{
    if (width > pageWidth)
        pageWidth = width;
    if (height > pageHeight)
        pageHeight = height;
}

} // namespace hx::priv
