// Decodes from an input stream that misbehaves in the ways an application's
// stream can: short or failing reads, reads claiming more than they gave,
// seeks that fail or go past the end, and positions or sizes that lie.
// The first four input bytes choose the behaviour, the rest is the file.
#include <halvex/graphics/Image.hpp>
#include <halvex/system/InputStream.hpp>

#include "fuzz/FuzzSupport.hpp"
#include "graphics/ImageLoader.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

class UnrulyStream : public hx::InputStream
{
public:
    UnrulyStream(const std::uint8_t* control, const std::uint8_t* bytes, std::size_t count)
        : readMode(control[0] % 6), seekMode(control[1] % 4), tellMode(control[2] % 4),
          sizeMode(control[3] % 4), limit(control[3] / 4 + 1), data(bytes),
          size(static_cast<std::int64_t>(count))
    {
    }

    bool wellBehaved() const { return readMode == 0 && seekMode == 0 && tellMode == 0 && sizeMode == 0; }

    std::int64_t read(void* destination, std::int64_t count) override
    {
        ++reads;
        if (readMode == 4 || (readMode == 2 && reads > limit))
            return -1;
        // Only a position inside the data can be read from, whatever seek allowed.
        const std::int64_t available = position >= 0 && position < size ? size - position : 0;
        std::int64_t n = std::max<std::int64_t>(0, std::min(count, available));
        if (readMode == 1)
            n = std::min<std::int64_t>(n, limit);
        if (readMode == 5 && position >= limit)
            n = 0;
        if (n > 0)
            std::memcpy(destination, data + position, static_cast<std::size_t>(n));
        position += n;
        // The liar claims more than it gave, but not at the end: a stream that
        // never ends keeps any decoder reading for ever.
        return readMode == 3 && n > 0 ? n + limit : n;
    }

    std::int64_t seek(std::int64_t to) override
    {
        switch (seekMode)
        {
        case 1:
            return -1; // refuses and stays
        case 2:
            position = to; // anywhere, even before the start or past the end
            return position;
        case 3:
            position = std::min<std::int64_t>(std::max<std::int64_t>(to, 0), size / 2); // stops halfway
            return position;
        default:
            position = std::min<std::int64_t>(std::max<std::int64_t>(to, 0), size);
            return position;
        }
    }

    std::int64_t tell() override
    {
        switch (tellMode)
        {
        case 1:
            return -1;
        case 2:
            return std::numeric_limits<std::int64_t>::max();
        case 3:
            return std::numeric_limits<std::int64_t>::min();
        default:
            return position;
        }
    }

    std::int64_t getSize() override
    {
        switch (sizeMode)
        {
        case 1:
            return 0;
        case 2:
            return -1;
        case 3:
            return std::numeric_limits<std::int64_t>::max();
        default:
            return size;
        }
    }

private:
    const int readMode;
    const int seekMode;
    const int tellMode;
    const int sizeMode;
    const std::int64_t limit;
    const std::uint8_t* data;
    const std::int64_t size;
    std::int64_t position = 0;
    std::int64_t reads = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceErrors();
    fuzz::watchHeap();
    // A tiny file may declare a huge picture (an RLE TGA of 65000 x 255 pixels
    // takes 10 s under the sanitisers); 2048 x 2048 keeps every run short.
    hx::priv::ImageLoader::getInstance().setMaximumPixels(2048u * 2048u);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    UnrulyStream stream(data, data + 4, size - 4);
    hx::Image image;
    bool loaded = false;
    const long long peak = fuzz::heapPeakOf([&] { loaded = image.loadFromStream(stream); });
    const hx::Vector2u imageSize = image.getSize();
    // A stream that lies about its size may make the loader reserve for the
    // size it claims; one that behaves is held to the bound.
    if (stream.wellBehaved())
        fuzz::checkLoadMemory(peak,
                              4 * (loaded ? static_cast<std::uint64_t>(imageSize.x) * imageSize.y
                                          : hx::priv::ImageLoader::getDeclaredPixels()),
                              data + 4, size - 4);
    if (!loaded)
    {
        FUZZ_CHECK(imageSize == hx::Vector2u(0, 0) && image.getPixelsPtr() == nullptr);
    }
    else
    {
        FUZZ_CHECK(imageSize.x > 0 && imageSize.y > 0);
        const std::uint8_t* pixels = image.getPixelsPtr();
        const std::size_t last = (static_cast<std::size_t>(imageSize.x) * imageSize.y - 1) * 4;
        volatile std::uint8_t sink = pixels[0] ^ pixels[last + 3];
        (void)sink;
    }

    // A stream that behaves must decode exactly as the same bytes in memory.
    if (stream.wellBehaved() && size > 4)
    {
        hx::Image fromMemory;
        const bool memoryLoaded = fromMemory.loadFromMemory(data + 4, size - 4);
        FUZZ_CHECK(memoryLoaded == loaded);
        if (loaded)
        {
            FUZZ_CHECK(fromMemory.getSize() == imageSize);
            FUZZ_CHECK(std::memcmp(fromMemory.getPixelsPtr(), image.getPixelsPtr(),
                                   static_cast<std::size_t>(imageSize.x) * imageSize.y * 4) == 0);
        }
    }
    return 0;
}
