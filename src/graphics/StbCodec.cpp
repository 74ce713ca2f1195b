#include "graphics/StbCodec.hpp"

#include "graphics/PngChunks.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// The total length of a PNG's image data chunks, from the loader's chunk walk,
// so that the decoder gathers them in one allocation of that size.
thread_local unsigned int pngDataBytes = 0;

// The library's limits, for a picture a decoder is about to allocate.
const char* refuseToAllocate(unsigned int width, unsigned int height)
{
    return hx::priv::refuseDeclaredSize(width, height);
}

} // namespace

// The codecs are third-party C; their warnings are not ours to fix.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
// Internal linkage: a program that compiles its own stb must still link.
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_STATIC
// NOTE: this stb_image decodes a truncated PNM without noticing the missing
// bytes, leaving whatever its allocation held in the picture. Zeroed
// allocations make such a picture black instead of leaking heap contents.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
// JPEG goes to libjpeg (JpegCodec), BMP to the library's own decoder
// (BmpCodec); stb_image never sees either.
#define STBI_NO_JPEG
#define STBI_NO_BMP
#define STBI_HALVEX_IDAT_HINT pngDataBytes
#define STBI_HALVEX_DECLARE(width, height) refuseToAllocate(width, height)
// Debian installs the stb headers in a folder of their own, vcpkg flat.
#define STB_IMAGE_IMPLEMENTATION
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace
{

using hx::priv::PixelBuffer;

// NOTE: stb_image keeps its last failure reason until the next one, some of its
// failures set none, and its GIF header sets an empty one. Clearing it before
// each decode keeps a stale reason from being reported; an empty one is replaced.
void clearFailureReason()
{
    stbi__g_failure_reason = nullptr;
}

// The format stb_image takes the bytes for, as its own tests tell them apart.
const char* formatOf(const std::uint8_t* bytes, std::size_t count)
{
    const auto startsWith = [&](const char* text, std::size_t length) {
        return count >= length && std::memcmp(bytes, text, length) == 0;
    };
    if (hx::priv::startsLikePng(bytes, count))
        return "PNG";
    if (startsWith("GIF8", 4))
        return "GIF";
    if (startsWith("8BPS", 4))
        return "PSD";
    if (startsWith("\x53\x80\xF6\x34", 4))
        return "PIC";
    if (startsWith("P5", 2) || startsWith("P6", 2))
        return "PNM";
    if (startsWith("#?RADIANCE", 10) || startsWith("#?RGBE", 6))
        return "HDR";
    return "TGA";
}

const char* lastFailureReason(const char* format)
{
    const char* reason = stbi_failure_reason();
    if (reason && std::strcmp(reason, STBI__HALVEX_TRUNCATED) == 0)
    {
        thread_local char text[64];
        std::snprintf(text, sizeof(text), "Corrupt %s (%s)", format, reason);
        return text;
    }
    return (reason && *reason) ? reason : "Corrupt image data (the decoder gave no reason)";
}

// Moves the decoder's output into the caller's buffer and releases it.
const char* takeDecoded(stbi_uc* decoded, int width, int height, const char* format, PixelBuffer& pixels,
                        hx::Vector2u& size)
{
    if (!decoded || width <= 0 || height <= 0)
    {
        stbi_image_free(decoded);
        return lastFailureReason(format);
    }
    // Pixel offsets are 32-bit signed everywhere downstream; the decoder should
    // refuse such images itself, but truncating here would corrupt memory later.
    const std::uint64_t byteCount =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (byteCount > static_cast<std::uint64_t>(INT_MAX))
    {
        stbi_image_free(decoded);
        return "Image too large (width x height x 4 must stay below 2^31 bytes)";
    }
    size = hx::Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    // assign() copies once; resize() then a copy would also zero-fill first.
    pixels.assign(decoded, decoded + byteCount);
    stbi_image_free(decoded);
    return nullptr;
}

bool startsLikeBinaryPnm(const std::uint8_t* head, std::size_t count)
{
    return (count >= 2) && (head[0] == 'P') && ((head[1] == '5') || (head[1] == '6'));
}

// NOTE: this stb_image reads the numbers of a PNM header into an int without a
// bound, and a long digit run overflows it (undefined behaviour). This reads
// the header the same way and refuses numbers that no valid file has: sizes
// are below 2^24 and the maximum sample value below 2^16. A header that the
// data ends inside (the blank after the maximum value included) is a cut file.
const char* checkPnmHeader(const std::uint8_t* bytes, std::size_t count)
{
    std::size_t at = 2; // past "P5" or "P6"
    const auto more = [&] { return at < count; };
    for (int field = 0; field < 3; ++field)
    {
        // Blanks and '#' comments up to the end of their line.
        while (more() && (std::isspace(bytes[at]) || bytes[at] == '#'))
        {
            while (more() && std::isspace(bytes[at]))
                ++at;
            if (more() && bytes[at] == '#')
                while (more() && bytes[at] != '\n' && bytes[at] != '\r')
                    ++at;
        }
        std::uint32_t value = 0;
        while (more() && std::isdigit(bytes[at]))
        {
            value = value * 10 + static_cast<std::uint32_t>(bytes[at] - '0');
            if (value >= (1u << 24))
                return "Corrupt PNM header";
            ++at;
        }
    }
    return more() ? nullptr : "Corrupt PNM (the file is truncated)";
}

// The file as stb_image's callbacks read it. The decoder asks for a few bytes
// at a time wherever the chunks are small (up to 128, into a buffer of its
// own): they come from one large buffer here, not from a C library call each.
struct BufferedFile
{
    std::FILE* file;
    std::uint8_t buffer[65536];
    std::size_t at = 0;
    std::size_t end = 0;

    explicit BufferedFile(std::FILE* f) : file(f) {}

    static int read(void* user, char* data, int size)
    {
        BufferedFile& self = *static_cast<BufferedFile*>(user);
        const std::size_t wanted = static_cast<std::size_t>(size);
        std::size_t given = std::min(wanted, self.end - self.at);
        std::memcpy(data, self.buffer + self.at, given);
        self.at += given;
        if (given < wanted)
        {
            if (wanted - given >= sizeof(self.buffer))
                return static_cast<int>(given + std::fread(data + given, 1, wanted - given, self.file));
            self.end = std::fread(self.buffer, 1, sizeof(self.buffer), self.file);
            const std::size_t more = std::min(wanted - given, self.end);
            std::memcpy(data + given, self.buffer, more);
            self.at = more;
            given += more;
        }
        return static_cast<int>(given);
    }

    static void skip(void* user, int count)
    {
        BufferedFile& self = *static_cast<BufferedFile*>(user);
        const std::size_t buffered = self.end - self.at;
        if (count >= 0 && static_cast<std::size_t>(count) <= buffered)
        {
            self.at += static_cast<std::size_t>(count);
            return;
        }
        // Past the buffer, or back before it: from the file position, which is
        // the buffer's end.
        std::fseek(self.file, static_cast<long>(count) - static_cast<long>(buffered), SEEK_CUR);
        self.at = self.end = 0;
    }

    static int eof(void* user)
    {
        BufferedFile& self = *static_cast<BufferedFile*>(user);
        return self.at == self.end && (std::feof(self.file) || std::ferror(self.file));
    }
};

const char* refuseInfoSize(int width, int height)
{
    return hx::priv::refuseDeclaredSize(static_cast<std::uint64_t>(width),
                                        static_cast<std::uint64_t>(height));
}

} // namespace

namespace hx::priv
{

const char* decodeWithStb(const std::uint8_t* bytes, std::size_t byteCount, std::uint64_t pngData,
                          PixelBuffer& pixels, Vector2u& size)
{
    const int count = static_cast<int>(byteCount);
    if (startsLikeBinaryPnm(bytes, byteCount))
    {
        if (const char* refused = checkPnmHeader(bytes, byteCount))
            return refused;
        if (stbi_is_16_bit_from_memory(bytes, count))
            return "16-bit PNM is not supported";
    }

    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes, count, &width, &height, &channels))
        if (const char* refused = refuseInfoSize(width, height))
            return refused;
    clearFailureReason();
    pngDataBytes = static_cast<unsigned int>(pngData);
    stbi_uc* decoded = stbi_load_from_memory(bytes, count, &width, &height, &channels, STBI_rgb_alpha);
    pngDataBytes = 0;
    return takeDecoded(decoded, width, height, formatOf(bytes, byteCount), pixels, size);
}

const char* decodePngFileWithStb(std::FILE* file, std::uint64_t pngData, PixelBuffer& pixels, Vector2u& size)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    const long start = std::ftell(file);
    const stbi_io_callbacks callbacks = {&BufferedFile::read, &BufferedFile::skip, &BufferedFile::eof};
    auto reader = std::make_unique<BufferedFile>(file);
    if (stbi_info_from_callbacks(&callbacks, reader.get(), &width, &height, &channels))
        if (const char* refused = refuseInfoSize(width, height))
            return refused;
    std::fseek(file, start, SEEK_SET);
    reader = std::make_unique<BufferedFile>(file);
    clearFailureReason();
    pngDataBytes = static_cast<unsigned int>(pngData);
    stbi_uc* decoded =
        stbi_load_from_callbacks(&callbacks, reader.get(), &width, &height, &channels, STBI_rgb_alpha);
    pngDataBytes = 0;
    return takeDecoded(decoded, width, height, "PNG", pixels, size);
}

bool encodeWithStb(StbFormat format, EncodedSink* sink, void* context, int width, int height,
                   const std::uint8_t* pixels)
{
    switch (format)
    {
    case StbFormat::Bmp:
        return stbi_write_bmp_to_func(sink, context, width, height, 4, pixels) != 0;
    case StbFormat::Tga:
        return stbi_write_tga_to_func(sink, context, width, height, 4, pixels) != 0;
    case StbFormat::Png:
        return stbi_write_png_to_func(sink, context, width, height, 4, pixels, 0) != 0;
    }
    return false;
}

} // namespace hx::priv
