#pragma once

#include <vector>

namespace hx::priv
{

// Places rectangles in a page by rows (shelves). A row is as tall as its first
// rectangle; later ones go into the best-fitting row that is tall enough and not
// much taller. Growing the page keeps every place already handed out.
class GlyphPacker
{
public:
    GlyphPacker(unsigned int width, unsigned int height);

    // False when the rectangle does not fit the page as it is.
    bool insert(unsigned int width, unsigned int height, unsigned int& x, unsigned int& y);
    // Only larger sizes: rows lengthen with the width.
    void grow(unsigned int width, unsigned int height);
    unsigned int getWidth() const { return pageWidth; }
    unsigned int getHeight() const { return pageHeight; }

private:
    struct Row
    {
        unsigned int top;
        unsigned int height;
        unsigned int used;
    };
    unsigned int pageWidth;
    unsigned int pageHeight;
    unsigned int nextTop = 0;
    std::vector<Row> rows;
};

} // namespace hx::priv
