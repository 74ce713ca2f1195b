#include <halvex/graphics/Image.hpp>
#include <halvex/system/Err.hpp>

#include "graphics/ImageLoader.hpp"
#include "system/FileName.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace hx
{

Image::Image() = default;

namespace
{

// Pixel offsets are 32-bit signed downstream (loaders, textures), so a size
// whose buffer would reach 2^31 bytes cannot be represented; it makes the
// image empty like any other degenerate size, instead of attempting a
// multi-gigabyte allocation that fails by throwing.
bool isRepresentable(unsigned int width, unsigned int height)
{
    // width x height fits 64 bits; times 4 it may not, so the 4 goes on the other side.
    return width != 0 && height != 0 && static_cast<std::uint64_t>(width) * height <= INT_MAX / 4;
}

} // namespace

void Image::create(unsigned int width, unsigned int height, const Color& color)
{
    if (!isRepresentable(width, height))
    {
        size = Vector2u();
        pixels.clear();
        return;
    }
    size = Vector2u(width, height);
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    pixels.resize(pixelCount * 4);
    std::uint8_t* p = pixels.data();
    for (std::size_t i = 0; i < pixelCount; ++i, p += 4)
    {
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        p[3] = color.a;
    }
}

void Image::create(unsigned int width, unsigned int height, const std::uint8_t* source)
{
    if (!isRepresentable(width, height) || !source)
    {
        size = Vector2u();
        pixels.clear();
        return;
    }
    size = Vector2u(width, height);
    pixels.assign(source, source + static_cast<std::size_t>(width) * height * 4);
}

bool Image::loaded(bool success)
{
    // The loader empties the buffer but keeps the size; a memory load without
    // data touches neither, and then the image stays as it was.
    if (!success && pixels.empty())
        size = Vector2u();
    return success;
}

bool Image::loadFromFile(const std::filesystem::path& filename)
{
    return loaded(priv::ImageLoader::getInstance().loadImageFromFile(filename, pixels, size));
}

bool Image::loadFromFile(const std::string& filename)
{
    return loadFromFile(priv::ansiFileName(filename.c_str()));
}

bool Image::loadFromFile(const char* filename)
{
    return loadFromFile(priv::ansiFileName(filename));
}

bool Image::loadFromMemory(const void* data, std::uint64_t dataSize)
{
    return loaded(priv::ImageLoader::getInstance().loadImageFromMemory(data, dataSize, pixels, size));
}

bool Image::loadFromStream(InputStream& stream)
{
    return loaded(priv::ImageLoader::getInstance().loadImageFromStream(stream, pixels, size));
}

bool Image::saveToFile(const std::filesystem::path& filename) const
{
    return priv::ImageLoader::getInstance().saveImageToFile(filename, pixels, size);
}

bool Image::saveToFile(const std::string& filename) const
{
    return saveToFile(priv::ansiFileName(filename.c_str()));
}

bool Image::saveToFile(const char* filename) const
{
    return saveToFile(priv::ansiFileName(filename));
}

Vector2u Image::getSize() const
{
    return size;
}

void Image::createMaskFromColor(const Color& color, std::uint8_t alpha)
{
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        std::uint8_t* p = &pixels[i];
        if (p[0] == color.r && p[1] == color.g && p[2] == color.b && p[3] == color.a)
            p[3] = alpha;
    }
}

void Image::copy(const Image& source, unsigned int destX, unsigned int destY, const IntRect& sourceRect,
                 bool applyAlpha)
{
    if (source.size.x == 0 || source.size.y == 0 || size.x == 0 || size.y == 0)
        return;

    // 64-bit throughout: the rectangle's int fields and the unsigned positions
    // would otherwise overflow or wrap on extreme values.
    const long long sourceWidth = source.size.x;
    const long long sourceHeight = source.size.y;
    long long left = 0;
    long long top = 0;
    long long width = sourceWidth;
    long long height = sourceHeight;
    if (sourceRect.width != 0 && sourceRect.height != 0)
    {
        left = std::max(sourceRect.left, 0);
        top = std::max(sourceRect.top, 0);
        width = std::min<long long>(sourceRect.width, sourceWidth);
        height = std::min<long long>(sourceRect.height, sourceHeight);
    }

    // Clip to the source, then to the destination.
    width = std::min(width, sourceWidth - left);
    height = std::min(height, sourceHeight - top);
    width = std::min(width, static_cast<long long>(size.x) - destX);
    height = std::min(height, static_cast<long long>(size.y) - destY);
    if (width <= 0 || height <= 0)
        return;

    const std::ptrdiff_t sourceStride = static_cast<std::ptrdiff_t>(sourceWidth) * 4;
    const std::ptrdiff_t destStride = static_cast<std::ptrdiff_t>(size.x) * 4;
    const std::ptrdiff_t sourceStart = static_cast<std::ptrdiff_t>(left * 4 + top * sourceStride);
    const std::ptrdiff_t destStart = static_cast<std::ptrdiff_t>(destX) * 4 + destY * destStride;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;

    // Within one image the destination is the source shifted by a constant
    // offset. Walking away from the side it shifts towards reads every pixel
    // before it is overwritten, as a copy between two images would.
    const bool backwards = (&source == this) && destStart > sourceStart;
    const std::uint8_t* sourceBase = source.pixels.data() + sourceStart;
    std::uint8_t* destBase = pixels.data() + destStart;

    for (long long r = 0; r < height; ++r)
    {
        const long long row = backwards ? height - 1 - r : r;
        const std::uint8_t* sourceRow = sourceBase + row * sourceStride;
        std::uint8_t* destRow = destBase + row * destStride;
        if (!applyAlpha)
        {
            std::memmove(destRow, sourceRow, rowBytes);
            continue;
        }
        for (long long c = 0; c < width; ++c)
        {
            const long long column = backwards ? width - 1 - c : c;
            const std::uint8_t* s = sourceRow + column * 4;
            std::uint8_t* d = destRow + column * 4;
            const unsigned int a = s[3];
            const unsigned int inverse = 255 - a;
            d[0] = static_cast<std::uint8_t>((s[0] * a + d[0] * inverse) / 255);
            d[1] = static_cast<std::uint8_t>((s[1] * a + d[1] * inverse) / 255);
            d[2] = static_cast<std::uint8_t>((s[2] * a + d[2] * inverse) / 255);
            d[3] = static_cast<std::uint8_t>(a + (d[3] * inverse) / 255);
        }
    }
}

void Image::setPixel(unsigned int x, unsigned int y, const Color& color)
{
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * size.x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

Color Image::getPixel(unsigned int x, unsigned int y) const
{
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * size.x) * 4];
    return Color(p[0], p[1], p[2], p[3]);
}

const std::uint8_t* Image::getPixelsPtr() const
{
    if (pixels.empty())
    {
        err() << "Trying to access the pixels of an empty image" << std::endl;
        return nullptr;
    }
    return pixels.data();
}

void Image::flipHorizontally()
{
    if (pixels.empty())
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
    for (std::size_t y = 0; y < size.y; ++y)
    {
        std::uint8_t* left = pixels.data() + y * rowBytes;
        std::uint8_t* right = left + rowBytes - 4;
        for (; left < right; left += 4, right -= 4)
            std::swap_ranges(left, left + 4, right);
    }
}

void Image::flipVertically()
{
    if (pixels.empty())
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
    std::uint8_t* top = pixels.data();
    std::uint8_t* bottom = top + (static_cast<std::size_t>(size.y) - 1) * rowBytes;
    for (; top < bottom; top += rowBytes, bottom -= rowBytes)
        std::swap_ranges(top, top + rowBytes, bottom);
}

} // namespace hx
