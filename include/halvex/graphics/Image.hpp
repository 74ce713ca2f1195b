#pragma once

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Rect.hpp>
#include <halvex/system/DefaultInitAllocator.hpp>
#include <halvex/system/Vector2.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hx
{

class InputStream;

// A picture in ordinary memory: 4 bytes per pixel (red, green, blue, alpha,
// not premultiplied), rows top first with no gaps between them.
class Image
{
public:
    // An empty image, 0 x 0.
    Image();

    // A width or height of 0, or a size of 2^31 bytes or more, makes the
    // image empty.
    void create(unsigned int width, unsigned int height, const Color& color = Color(0, 0, 0));

    // Copies width x height x 4 bytes from pixels. A width or height of 0, a
    // size of 2^31 bytes or more, or null pixels make the image empty.
    void create(unsigned int width, unsigned int height, const std::uint8_t* pixels);

    // Loading accepts whatever the decoder reads; the result always has four
    // channels. A failed load leaves the image empty with size 0 x 0, except
    // a memory load given no data at all, which leaves the image as it was.
    //
    // Any file name opens through a path (wide text, u8path). Narrow names are
    // in the ANSI code page, as the system's narrow file functions read them;
    // messages print every name as UTF-8.
    bool loadFromFile(const std::filesystem::path& filename);
    bool loadFromFile(const std::string& filename);
    bool loadFromFile(const char* filename);
    bool loadFromMemory(const void* data, std::uint64_t size);
    bool loadFromStream(InputStream& stream);

    // The last three characters of the name pick the format, in any case:
    // bmp, tga, png or jpg (quality 90, alpha dropped).
    bool saveToFile(const std::filesystem::path& filename) const;
    bool saveToFile(const std::string& filename) const;
    bool saveToFile(const char* filename) const;

    Vector2u getSize() const;

    // Sets the alpha of every pixel equal to color in all four components.
    void createMaskFromColor(const Color& color, std::uint8_t alpha = 0);

    // Copies sourceRect of source to (destX, destY) of this image, clipped to
    // both images. A rectangle of width or height 0 means the whole source.
    // With applyAlpha the source is blended over this image by its alpha.
    // source may be this image, with overlapping areas.
    void copy(const Image& source, unsigned int destX, unsigned int destY,
              const IntRect& sourceRect = IntRect(0, 0, 0, 0), bool applyAlpha = false);

    // No bounds check: (x, y) must lie inside the image.
    void setPixel(unsigned int x, unsigned int y, const Color& color);
    Color getPixel(unsigned int x, unsigned int y) const;

    // Null, with a message, when the image is empty.
    const std::uint8_t* getPixelsPtr() const;

    void flipHorizontally();
    void flipVertically();

private:
    // Keeps size and buffer consistent after a load that failed.
    bool loaded(bool success);

    Vector2u size;
    // Grown without a zero-fill: whatever grows it writes every byte.
    std::vector<std::uint8_t, priv::DefaultInitAllocator<std::uint8_t>> pixels;
};

} // namespace hx
