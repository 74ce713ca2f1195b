// Runs a sequence of create, copy, flip and mask operations with arbitrary
// arguments on images, and checks each result against a plain per-pixel model.
#include <halvex/graphics/Image.hpp>

#include "fuzz/FuzzSupport.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// What an image should hold, kept the simplest way.
struct Model
{
    // Width and height are both zero exactly when pixels is empty. They are signed 64-bit so that
    // sums and products with them do not wrap.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> pixels;

    // Rows lie from the top without padding, four bytes to a pixel: in a model 3 wide, (2, 1)
    // starts at byte (2 + 1 * 3) * 4 = 20. There is no bounds check, so callers must stay inside
    // the size.
    std::uint8_t* at(std::int64_t x, std::int64_t y)
    {
        return &pixels[static_cast<std::size_t>((x + y * width) * 4)];
    }
};

// Image and model must agree on the size and on every byte.
void compare(const hx::Image& image, const Model& model)
{
    const hx::Vector2u size = image.getSize();
    FUZZ_CHECK(size.x == model.width && size.y == model.height);
    if (model.pixels.empty())
    {
        // An empty image must give a null pointer, and there are no bytes left to compare.
        FUZZ_CHECK(image.getPixelsPtr() == nullptr);
        return;
    }
    const std::uint8_t* pixels = image.getPixelsPtr();
    FUZZ_CHECK(pixels != nullptr);
    FUZZ_CHECK(std::equal(model.pixels.begin(), model.pixels.end(), pixels));
}

// Small images keep each run fast; the arguments stay arbitrary.
void randomImage(FuzzedDataProvider& input, hx::Image& image, Model& model)
{
    const unsigned int width = input.ConsumeIntegralInRange<unsigned int>(0, 24);
    const unsigned int height = input.ConsumeIntegralInRange<unsigned int>(0, 24);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    // Once the input has run out, FuzzedDataProvider returns zero, so the rest of the picture is
    // filled with zeros.
    for (std::uint8_t& byte : bytes)
        byte = input.ConsumeIntegral<std::uint8_t>();
    image.create(width, height, bytes.data());
    // One zero side makes the whole image empty: 0 x 5 is expected to report 0 x 0.
    model.width = width && height ? width : 0;
    model.height = width && height ? height : 0;
    model.pixels = width && height ? bytes : std::vector<std::uint8_t>();
}

// Sizes too large for an image reach create unchanged, since refusing them is part of what is
// checked.
void createFilled(FuzzedDataProvider& input, hx::Image& image, Model& model)
{
    unsigned int width = input.ConsumeIntegral<unsigned int>();
    unsigned int height = input.ConsumeIntegral<unsigned int>();
    const hx::Color color(input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>(),
                          input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>());
    // Multiplied in 64 bits: in 32 bits, 65536 x 65536 would wrap to 0 and pass for a small size.
    const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
    // A valid but large size only exercises the allocator: shrink it.
    if (count > 0x4000 && count <= 0x7FFFFFFFu / 4)
    {
        // Each side ends up between 1 and 64: 1000 x 1000 becomes 41 x 41.
        width = width % 64 + 1;
        height = height % 64 + 1;
    }
    image.create(width, height, color);
    // Worked out again from the sizes actually passed to create. The limit keeps the byte count,
    // four to a pixel, within a signed 32-bit integer: 30000 x 30000 is 900 million pixels, above
    // 536870911, so the image must come out empty.
    const bool valid =
        width != 0 && height != 0 && static_cast<std::uint64_t>(width) * height <= 0x7FFFFFFFu / 4;
    model.width = valid ? width : 0;
    model.height = valid ? height : 0;
    model.pixels.clear();
    for (std::int64_t i = 0; valid && i < model.width * model.height; ++i)
        model.pixels.insert(model.pixels.end(), {color.r, color.g, color.b, color.a});
}

// Performs the copy on the real image, then repeats it pixel by pixel on the model. Source and
// destination may be the same object, so the model's result is computed from a snapshot.
void copy(FuzzedDataProvider& input, hx::Image& destination, Model& destinationModel, const hx::Image& source,
          const Model& sourceModel)
{
    // Mostly near the images, sometimes anywhere in the argument's range.
    const bool wild = input.ConsumeBool();
    const auto position = [&] {
        return wild ? input.ConsumeIntegral<unsigned int>()
                    : input.ConsumeIntegralInRange<unsigned int>(0, 30);
    };
    const auto coordinate = [&] {
        return wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange<int>(-30, 30);
    };
    const unsigned int destX = position();
    const unsigned int destY = position();
    const hx::IntRect rect(coordinate(), coordinate(), coordinate(), coordinate());
    const bool applyAlpha = input.ConsumeBool();

    // The source as it was: every pixel is read before any is overwritten.
    const Model before = sourceModel;
    destination.copy(source, destX, destY, rect, applyAlpha);

    // With either side empty the destination must stay as it was, which the caller's compare then
    // confirms.
    if (before.pixels.empty() || destinationModel.pixels.empty())
        return;
    std::int64_t left = 0, top = 0, width = before.width, height = before.height;
    // A rectangle with a zero side selects the whole source.
    if (rect.width != 0 && rect.height != 0)
    {
        // A negative corner moves to 0 but the size is not reduced: left -5 with width 10 reads
        // columns 0 to 9, not 0 to 4. A negative width or height stays negative, so the loops
        // below copy nothing.
        left = std::max(rect.left, 0);
        top = std::max(rect.top, 0);
        width = std::min<std::int64_t>(rect.width, before.width);
        height = std::min<std::int64_t>(rect.height, before.height);
    }
    Model& out = destinationModel;
    Model in = before; // at() is not const
    for (std::int64_t r = 0; r < height; ++r)
        for (std::int64_t c = 0; c < width; ++c)
        {
            // Sums are 64-bit, so a destination near the top of the unsigned range stays outside
            // the image instead of wrapping round to column 0.
            const std::int64_t sx = left + c, sy = top + r, dx = destX + c, dy = destY + r;
            // Clips both right and bottom edges. Nothing can be negative here, because left and
            // top were raised to 0 and the destination is unsigned.
            if (sx >= in.width || sy >= in.height || dx >= out.width || dy >= out.height)
                continue;
            const std::uint8_t* s = in.at(sx, sy);
            std::uint8_t* d = out.at(dx, dy);
            if (!applyAlpha)
            {
                std::copy(s, s + 4, d);
                continue;
            }
            // Integer blend, rounded down: source 200 with alpha 128 over 100 gives (200 * 128 +
            // 100 * 127) / 255 = 150.
            const unsigned int a = s[3];
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<std::uint8_t>((s[k] * a + d[k] * (255 - a)) / 255);
            // Only the destination's share is rounded down: alpha 128 over 100 gives 128 + 49 =
            // 177. The sum cannot exceed 255.
            d[3] = static_cast<std::uint8_t>(a + d[3] * (255 - a) / 255);
        }
}

} // namespace

// libFuzzer calls this once before the first input, so the diagnostics are already silenced when
// the operations start.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceErrors();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    hx::Image images[2];
    Model models[2];
    randomImage(input, images[0], models[0]);
    randomImage(input, images[1], models[1]);

    // At most 16 operations, fewer when the input is used up.
    for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step)
    {
        const int target = input.ConsumeIntegralInRange(0, 1);
        hx::Image& image = images[target];
        Model& model = models[target];
        switch (input.ConsumeIntegralInRange(0, 6))
        {
        case 0:
            createFilled(input, image, model);
            break;
        case 1:
            randomImage(input, image, model);
            break;
        case 2:
        {
            // From the other image or from itself, areas overlapping.
            const int from = input.ConsumeBool() ? target : 1 - target;
            copy(input, image, model, images[from], models[from]);
            break;
        }
        case 3:
            image.flipHorizontally();
            // Stops at half the width, or each pair would be swapped back. With width 5, columns 0
            // and 1 trade with 4 and 3, and column 2 stays.
            for (std::int64_t y = 0; y < model.height; ++y)
                for (std::int64_t x = 0; x < model.width / 2; ++x)
                    std::swap_ranges(model.at(x, y), model.at(x, y) + 4, model.at(model.width - 1 - x, y));
            break;
        case 4:
            image.flipVertically();
            // Swaps whole rows at once; the middle row of an odd height stays in place.
            for (std::int64_t y = 0; y < model.height / 2; ++y)
                std::swap_ranges(model.at(0, y), model.at(0, y) + model.width * 4,
                                 model.at(0, model.height - 1 - y));
            break;
        case 5:
        {
            const hx::Color key(input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>(),
                                input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>());
            const std::uint8_t alpha = input.ConsumeIntegral<std::uint8_t>();
            image.createMaskFromColor(key, alpha);
            // A pixel matches only if its alpha equals the key's too, and only its alpha is
            // replaced.
            for (std::size_t i = 0; i < model.pixels.size(); i += 4)
                if (model.pixels[i] == key.r && model.pixels[i + 1] == key.g &&
                    model.pixels[i + 2] == key.b && model.pixels[i + 3] == key.a)
                    model.pixels[i + 3] = alpha;
            break;
        }
        case 6:
            // Without this guard, width - 1 on an empty model would be -1 and turn into a huge
            // unsigned bound.
            if (!model.pixels.empty())
            {
                const unsigned int x =
                    input.ConsumeIntegralInRange<unsigned int>(0, static_cast<unsigned int>(model.width - 1));
                const unsigned int y = input.ConsumeIntegralInRange<unsigned int>(
                    0, static_cast<unsigned int>(model.height - 1));
                const hx::Color color(
                    input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>(),
                    input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>());
                image.setPixel(x, y, color);
                const std::uint8_t bytes[] = {color.r, color.g, color.b, color.a};
                std::copy(bytes, bytes + 4, model.at(x, y));
                // compare reads through getPixelsPtr, so getPixel needs its own check.
                FUZZ_CHECK(image.getPixel(x, y) == color);
            }
            break;
        }
        // Both images are checked after each step, so an operation that disturbs the one it was
        // not aimed at is caught as well.
        compare(images[0], models[0]);
        compare(images[1], models[1]);
    }
    return 0;
}
