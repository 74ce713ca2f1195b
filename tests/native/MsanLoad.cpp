// The loader under MemorySanitizer: decodes the input from memory (or, built
// with HX_MSAN_STREAM, through a well-behaved stream after the four behaviour
// bytes of the stream target's inputs) and requires every byte of the picture
// to be initialised, and the stream's picture to equal the memory one.
//
// NOTE: Debian's libstdc++ is not built with MemorySanitizer, so whatever it
// computes looks uninitialised to the instrumented code. This harness keeps it
// out: no strings, no streams, no test framework. std::vector is a header
// template, compiled here with the instrumentation. The library's error
// stream is replaced by one without a buffer, so a failed load formats
// nothing (the message texts are the ordinary tests' business).
#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>

#include "graphics/ImageLoader.hpp"

#include <sanitizer/msan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hx
{

std::ostream& err()
{
    static std::ostream silent(nullptr);
    return silent;
}

} // namespace hx

namespace
{

class ByteStream : public hx::InputStream
{
public:
    ByteStream(const std::uint8_t* bytes, std::size_t count)
        : data(bytes), size(static_cast<std::int64_t>(count))
    {
    }

    std::int64_t read(void* destination, std::int64_t count) override
    {
        const std::int64_t n = count < size - position ? count : size - position;
        if (n <= 0)
            return 0;
        std::memcpy(destination, data + position, static_cast<std::size_t>(n));
        position += n;
        return n;
    }

    std::int64_t seek(std::int64_t to) override
    {
        position = to < 0 ? 0 : (to > size ? size : to);
        return position;
    }

    std::int64_t tell() override { return position; }
    std::int64_t getSize() override { return size; }

private:
    const std::uint8_t* data;
    std::int64_t size;
    std::int64_t position = 0;
};

void requireInitialised(const hx::priv::PixelBuffer& pixels, const hx::Vector2u& size)
{
    if (pixels.size() != static_cast<std::size_t>(size.x) * size.y * 4)
        std::abort();
    // Reports the first uninitialised byte with the origin of its value.
    __msan_check_mem_is_initialized(pixels.data(), pixels.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // As in the other loader targets: a tiny file may declare a huge picture.
    hx::priv::ImageLoader::getInstance().setMaximumPixels(2048u * 2048u);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hx::priv::ImageLoader& loader = hx::priv::ImageLoader::getInstance();
#ifdef HX_MSAN_STREAM
    if (size <= 4)
        return 0;
    data += 4;
    size -= 4;
#endif
    hx::priv::PixelBuffer pixels;
    hx::Vector2u pictureSize;
    const bool loaded = size > 0 && loader.loadImageFromMemory(data, size, pixels, pictureSize);
    if (loaded)
        requireInitialised(pixels, pictureSize);
#ifdef HX_MSAN_STREAM
    ByteStream stream(data, size);
    hx::priv::PixelBuffer streamed;
    hx::Vector2u streamedSize;
    if (loader.loadImageFromStream(stream, streamed, streamedSize) != loaded)
        std::abort();
    if (loaded)
    {
        requireInitialised(streamed, streamedSize);
        if (streamedSize != pictureSize || streamed != pixels)
            std::abort();
    }
#endif
    return 0;
}
