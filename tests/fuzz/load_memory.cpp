// Decodes arbitrary bytes from memory.
#include <halvex/graphics/Image.hpp>

#include "fuzz/FuzzSupport.hpp"
#include "graphics/ImageLoader.hpp"

#include <cstddef>
#include <cstdint>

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
    hx::Image image;
    image.create(3, 2, hx::Color::Red);
    bool loaded = false;
    const long long peak = fuzz::heapPeakOf([&] { loaded = image.loadFromMemory(data, size); });
    const hx::Vector2u imageSize = image.getSize();
    const std::uint64_t pictureBytes = 4 * (loaded ? static_cast<std::uint64_t>(imageSize.x) * imageSize.y
                                                   : hx::priv::ImageLoader::getDeclaredPixels());
    fuzz::checkLoadMemory(peak, pictureBytes, data, size);
    if (!loaded)
    {
        // An empty input is refused before anything is touched.
        if (size == 0)
            FUZZ_CHECK(imageSize == hx::Vector2u(3, 2));
        else
            FUZZ_CHECK(imageSize == hx::Vector2u(0, 0) && image.getPixelsPtr() == nullptr);
        return 0;
    }
    FUZZ_CHECK(imageSize.x > 0 && imageSize.y > 0);
    FUZZ_CHECK(static_cast<std::uint64_t>(imageSize.x) * imageSize.y * 4 <= 0x7FFFFFFFu);
    // The buffer must hold every pixel the size claims; AddressSanitizer sees a short one.
    const std::uint8_t* pixels = image.getPixelsPtr();
    FUZZ_CHECK(pixels != nullptr);
    const std::size_t last = (static_cast<std::size_t>(imageSize.x) * imageSize.y - 1) * 4;
    volatile std::uint8_t sink = pixels[0] ^ pixels[last + 3];
    (void)sink;
    return 0;
}
