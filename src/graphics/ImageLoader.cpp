#include "graphics/ImageLoader.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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
// NOTE: this stb_image decodes a truncated PNM without noticing the missing
// bytes, leaving whatever its allocation held in the picture. Zeroed
// allocations make such a picture black instead of leaking heap contents.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(pointer, size) std::realloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
// JPEG goes to libjpeg (see decodeJpeg); stb_image never sees one.
#define STBI_NO_JPEG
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

#include <jpeglib.h>

#include <jerror.h>

namespace
{

const char* lastFailureReason()
{
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown error";
}

// Moves the decoder's output into the caller's buffer and releases it.
// Returns null on success, else the reason of the failure.
const char* takeDecoded(stbi_uc* decoded, int width, int height, std::vector<std::uint8_t>& pixels,
                        hx::Vector2u& size)
{
    if (!decoded || width <= 0 || height <= 0)
    {
        stbi_image_free(decoded);
        return lastFailureReason();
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

const char* const wideNetpbm = "16-bit PNM is not supported";

// Pixel offsets are 32-bit signed everywhere downstream.
std::uint64_t maximumPixels = static_cast<std::uint64_t>(INT_MAX) / 4;

// Checks the size a file declares, before anything of that size is allocated.
const char* refuseDeclaredSize(std::uint64_t width, std::uint64_t height)
{
    // width x height of 32-bit values fits 64 bits; times 4 it may not.
    if (width * height > static_cast<std::uint64_t>(INT_MAX) / 4)
        return "Image too large (width x height x 4 must stay below 2^31 bytes)";
    if (width * height > maximumPixels)
        return "Image too large (more pixels than allowed)";
    return nullptr;
}

// stb_image_write callbacks cannot fail, so a short write is remembered here.
struct FileSink
{
    std::FILE* file;
    bool failed;
};

void writeToFile(void* context, void* data, int count)
{
    FileSink& sink = *static_cast<FileSink*>(context);
    if (!sink.failed &&
        std::fwrite(data, 1, static_cast<std::size_t>(count), sink.file) != static_cast<std::size_t>(count))
        sink.failed = true;
}

int encodePng(stbi_write_func* func, void* context, int width, int height, int channels, const void* data)
{
    return stbi_write_png_to_func(func, context, width, height, channels, data, 0);
}

// libjpeg reports fatal errors by calling error_exit, which by default ends
// the process; ours keeps the message and jumps back to the caller instead.
struct JpegErrorManager
{
    jpeg_error_mgr base; // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void onJpegError(j_common_ptr info)
{
    JpegErrorManager& errors = *reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.jump, 1);
}

// Warnings are not printed; a file that ends before its image data does makes
// the load fail instead of yielding a picture padded with grey.
void onJpegMessage(j_common_ptr info, int level)
{
    if ((level < 0) && (info->err->msg_code == JWRN_JPEG_EOF))
        reinterpret_cast<JpegErrorManager*>(info->err)->truncated = true;
}

void installErrorManager(JpegErrorManager& errors, jpeg_error_mgr*& slot)
{
    slot = jpeg_std_error(&errors.base);
    errors.base.error_exit = &onJpegError;
    errors.base.emit_message = &onJpegMessage;
    errors.message[0] = '\0';
    errors.truncated = false;
}

bool startsLikeJpeg(const std::uint8_t* head, std::size_t count)
{
    return (count >= 2) && (head[0] == 0xFF) && (head[1] == 0xD8);
}

bool startsLikeBinaryPnm(const std::uint8_t* head, std::size_t count)
{
    return (count >= 2) && (head[0] == 'P') && ((head[1] == '5') || (head[1] == '6'));
}

// NOTE: this stb_image reads the numbers of a PNM header into an int without a
// bound, and a long digit run overflows it (undefined behaviour). This reads
// the header the same way and refuses numbers that no valid file has: sizes
// are below 2^24 and the maximum sample value below 2^16.
bool pnmHeaderIsSane(const std::uint8_t* bytes, std::size_t count)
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
                return false;
            ++at;
        }
    }
    return true;
}

bool startsLikePng(const std::uint8_t* head, std::size_t count)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return (count >= 8) && std::equal(signature, signature + 8, head);
}

// NOTE: this stb_image grows its buffer to a PNG data chunk's declared length
// before it reads the chunk, so a file of a few bytes can make it ask for
// gigabytes. Every chunk must fit in the data before the decoder sees it.
// readAt(offset, buffer, count) reads count bytes at offset, false past the end.
template <typename ReadAt>
bool pngChunksFit(std::uint64_t total, ReadAt readAt)
{
    std::uint64_t at = 8;
    std::uint8_t header[8];
    while (at + 8 <= total)
    {
        if (!readAt(at, header, 8))
            return false;
        const std::uint64_t length = (static_cast<std::uint64_t>(header[0]) << 24) |
                                     (static_cast<std::uint64_t>(header[1]) << 16) |
                                     (static_cast<std::uint64_t>(header[2]) << 8) | header[3];
        // Type and length (8 bytes), the data, and its CRC (4 bytes).
        if (length + 12 > total - at)
            return false;
        if (std::equal(header + 4, header + 8, "IEND"))
            return true;
        at += length + 12;
    }
    return true; // what is left is shorter than a chunk header: the decoder says so
}

const char* const badPngChunk = "Corrupt PNG (a chunk runs past the end of the data)";

struct JpegDecodeState
{
    jpeg_decompress_struct decompressor;
    JpegErrorManager errors;
};

// Where the decompressor gets its bytes: a file, or else memory.
struct JpegInput
{
    std::FILE* file;
    const unsigned char* data;
    unsigned long size;
};

// Decodes into RGBA; null on success, else the reason. Kept apart from its
// caller for the same reasons as compressJpeg below.
const char* decompressJpeg(JpegDecodeState& state, const JpegInput& input, std::vector<std::uint8_t>& pixels,
                           hx::Vector2u& size)
{
    if (setjmp(state.errors.jump))
        return state.errors.message;

    jpeg_decompress_struct& decompressor = state.decompressor;
    jpeg_CreateDecompress(&decompressor, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    // Progressive files keep whole-image coefficient buffers; a forged header
    // must not make them arbitrarily large.
    decompressor.mem->max_memory_to_use = 1024L * 1024L * 1024L;
    if (input.file)
        jpeg_stdio_src(&decompressor, input.file);
    else
        jpeg_mem_src(&decompressor, input.data, input.size);

    jpeg_read_header(&decompressor, TRUE);
    const bool cmyk =
        (decompressor.jpeg_color_space == JCS_CMYK) || (decompressor.jpeg_color_space == JCS_YCCK);
    decompressor.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;

    const std::uint64_t width = decompressor.image_width;
    const std::uint64_t height = decompressor.image_height;
    if (const char* refused = refuseDeclaredSize(width, height))
        return refused;

    jpeg_start_decompress(&decompressor);
    pixels.resize(static_cast<std::size_t>(width * height * 4));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    while (decompressor.output_scanline < decompressor.output_height)
    {
        JSAMPROW row = &pixels[decompressor.output_scanline * rowBytes];
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    if (state.errors.truncated)
        return "Corrupt JPEG (the data ends before the image does)";
    jpeg_finish_decompress(&decompressor);

    // CMYK files store inverted ink (the Adobe convention): multiplying each
    // channel by K gives the RGB value.
    if (cmyk)
    {
        for (std::size_t i = 0; i < pixels.size(); i += 4)
        {
            const unsigned int k = pixels[i + 3];
            pixels[i + 0] = static_cast<std::uint8_t>(pixels[i + 0] * k / 255);
            pixels[i + 1] = static_cast<std::uint8_t>(pixels[i + 1] * k / 255);
            pixels[i + 2] = static_cast<std::uint8_t>(pixels[i + 2] * k / 255);
            pixels[i + 3] = 255;
        }
    }
    size = hx::Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    return nullptr;
}

// NOTE: JPEG files are decoded by libjpeg, not stb_image: the stb_image that
// Debian ships writes past a Huffman table on crafted files and can spin in
// its marker search, while libjpeg checks its input and reports every fault.
const char* decodeJpeg(const JpegInput& input, std::vector<std::uint8_t>& pixels, hx::Vector2u& size)
{
    JpegDecodeState state{};
    installErrorManager(state.errors, state.decompressor.err);
    const char* reason = decompressJpeg(state, input, pixels, size);
    // Safe whether or not the decompressor got created: it only frees what exists.
    jpeg_destroy_decompress(&state.decompressor);
    if (!reason)
        return nullptr;
    pixels.clear();
    // libjpeg's own message lives in the state, which ends here.
    if (reason == state.errors.message)
    {
        thread_local char message[JMSG_LENGTH_MAX];
        std::memcpy(message, state.errors.message, sizeof(message));
        return message;
    }
    return reason;
}

struct JpegState
{
    jpeg_compress_struct compressor;
    JpegErrorManager errors;
};

// Kept apart from the caller so that the state libjpeg changes lives outside
// the function that calls setjmp, and no object with a destructor is skipped
// by the jump. Returns false when libjpeg reported a fatal error.
bool compressJpeg(JpegState& state, std::FILE* file, const std::uint8_t* rgb, unsigned int width,
                  unsigned int height)
{
    if (setjmp(state.errors.jump))
        return false;

    jpeg_compress_struct& compressor = state.compressor;
    jpeg_CreateCompress(&compressor, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_stdio_dest(&compressor, file);
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);

    jpeg_start_compress(&compressor, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    while (compressor.next_scanline < compressor.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + compressor.next_scanline * rowBytes);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Flushes the last buffer and checks the stream, so write errors surface here.
    jpeg_finish_compress(&compressor);
    return true;
}

// Decodes a whole file held in memory; null on success, else the reason.
const char* decodeMemory(const std::uint8_t* bytes, std::uint64_t byteCount,
                         std::vector<std::uint8_t>& pixels, hx::Vector2u& size)
{
    // The decoders count bytes in 32 bits; a larger count would be silently
    // cut, and might even decode a prefix as if it were the image.
    if (byteCount > static_cast<std::uint64_t>(INT_MAX))
        return "Data too large (more than 2147483647 bytes)";

    const int count = static_cast<int>(byteCount);
    if (startsLikeJpeg(bytes, byteCount))
        return decodeJpeg(JpegInput{nullptr, bytes, static_cast<unsigned long>(count)}, pixels, size);
    if (startsLikeBinaryPnm(bytes, byteCount))
    {
        if (!pnmHeaderIsSane(bytes, static_cast<std::size_t>(byteCount)))
            return "Corrupt PNM header";
        if (stbi_is_16_bit_from_memory(bytes, count))
            return wideNetpbm;
    }

    if (startsLikePng(bytes, byteCount) &&
        !pngChunksFit(byteCount, [bytes](std::uint64_t at, std::uint8_t* buffer, std::size_t n) {
            std::memcpy(buffer, bytes + at, n);
            return true;
        }))
        return badPngChunk;

    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes, count, &width, &height, &channels))
        if (const char* refused =
                refuseDeclaredSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
            return refused;
    stbi_uc* decoded = stbi_load_from_memory(bytes, count, &width, &height, &channels, STBI_rgb_alpha);
    return takeDecoded(decoded, width, height, pixels, size);
}

} // namespace

namespace hx::priv
{

ImageLoader::ImageLoader() = default;

ImageLoader::~ImageLoader() = default;

void ImageLoader::setMaximumPixels(std::uint64_t pixels)
{
    maximumPixels = pixels;
}

ImageLoader& ImageLoader::getInstance()
{
    static ImageLoader Instance;
    return Instance;
}

bool ImageLoader::loadImageFromFile(const std::string& filename, std::vector<std::uint8_t>& pixels,
                                    Vector2u& size)
{
    pixels.clear();

    const char* reason = "Unable to open file";
    if (std::FILE* file = std::fopen(filename.c_str(), "rb"))
    {
        std::uint8_t head[2] = {0, 0};
        const std::size_t got = std::fread(head, 1, sizeof(head), file);
        std::rewind(file);
        if (startsLikeJpeg(head, got))
        {
            reason = decodeJpeg(JpegInput{file, nullptr, 0}, pixels, size);
        }
        else if (startsLikeBinaryPnm(head, got))
        {
            // Its header must be checked before the decoder reads it, which
            // is simplest on the whole file in memory (such files are rare).
            std::vector<std::uint8_t> bytes;
            std::uint8_t chunk[65536];
            std::size_t read = 0;
            while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && bytes.size() <= INT_MAX)
                bytes.insert(bytes.end(), chunk, chunk + read);
            reason = decodeMemory(bytes.data(), bytes.size(), pixels, size);
        }
        else
        {
            int width = 0;
            int height = 0;
            int channels = 0;
            std::uint8_t signature[8] = {};
            const std::size_t signatureBytes = std::fread(signature, 1, sizeof(signature), file);
            const bool png = startsLikePng(signature, signatureBytes);
            std::fseek(file, 0, SEEK_END);
            const long fileSize = std::ftell(file);
            const bool chunksFit =
                !png || pngChunksFit(fileSize > 0 ? static_cast<std::uint64_t>(fileSize) : 0,
                                     [file](std::uint64_t at, std::uint8_t* buffer, std::size_t n) {
                                         return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 &&
                                                std::fread(buffer, 1, n, file) == n;
                                     });
            std::rewind(file);
            // The size query puts the file position back where it was.
            reason = !chunksFit ? badPngChunk
                     : stbi_info_from_file(file, &width, &height, &channels)
                         ? refuseDeclaredSize(static_cast<std::uint64_t>(width),
                                              static_cast<std::uint64_t>(height))
                         : nullptr;
            if (!reason)
            {
                stbi_uc* decoded = stbi_load_from_file(file, &width, &height, &channels, STBI_rgb_alpha);
                reason = takeDecoded(decoded, width, height, pixels, size);
            }
        }
        std::fclose(file);
        if (!reason)
            return true;
    }
    err() << "Failed to load image \"" << filename << "\". Reason: " << reason << std::endl;
    return false;
}

bool ImageLoader::loadImageFromMemory(const void* data, std::uint64_t dataSize,
                                      std::vector<std::uint8_t>& pixels, Vector2u& size)
{
    if (!data || dataSize == 0)
    {
        err() << "Failed to load image from memory, no data provided" << std::endl;
        return false;
    }

    pixels.clear();
    const char* reason = decodeMemory(static_cast<const std::uint8_t*>(data), dataSize, pixels, size);
    if (!reason)
        return true;
    err() << "Failed to load image from memory. Reason: " << reason << std::endl;
    return false;
}

bool ImageLoader::loadImageFromStream(InputStream& stream, std::vector<std::uint8_t>& pixels, Vector2u& size)
{
    pixels.clear();

    // The stream is read whole first and decoded like memory: the decoders then
    // never see a stream that misreports its size or position, and a stream
    // decodes exactly as the same bytes in memory would.
    std::vector<std::uint8_t> bytes;
    const std::int64_t reported = stream.getSize();
    const std::int64_t limit = (reported >= 0) ? std::min<std::int64_t>(reported, INT_MAX) : INT_MAX;
    if (stream.seek(0) == 0)
    {
        // The reported size may be a lie: reserve no more than a plausible file.
        if (reported > 0)
            bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(limit, 1 << 26)));
        std::uint8_t chunk[65536];
        while (static_cast<std::int64_t>(bytes.size()) < limit)
        {
            const std::int64_t wanted =
                std::min<std::int64_t>(sizeof(chunk), limit - static_cast<std::int64_t>(bytes.size()));
            const std::int64_t got = stream.read(chunk, wanted);
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + std::min(got, wanted));
        }
    }

    const char* reason = bytes.empty() ? "No data could be read from the stream"
                                       : decodeMemory(bytes.data(), bytes.size(), pixels, size);
    if (!reason)
        return true;
    err() << "Failed to load image from stream. Reason: " << reason << std::endl;
    return false;
}

bool ImageLoader::saveImageToFile(const std::string& filename, const std::vector<std::uint8_t>& pixels,
                                  const Vector2u& size)
{
    const auto fail = [&filename] {
        err() << "Failed to save image \"" << filename << "\"" << std::endl;
        return false;
    };

    if (pixels.empty() || size.x == 0 || size.y == 0)
        return fail();
    // The encoders take int sizes and read width x height x 4 bytes.
    const std::uint64_t pixelCount = static_cast<std::uint64_t>(size.x) * size.y;
    if (pixelCount > static_cast<std::uint64_t>(INT_MAX) / 4 || pixels.size() < pixelCount * 4)
        return fail();
    if (filename.size() <= 3)
        return fail();

    std::string extension = filename.substr(filename.size() - 3);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    int (*encode)(stbi_write_func*, void*, int, int, int, const void*) = nullptr;
    if (extension == "bmp")
        encode = &stbi_write_bmp_to_func;
    else if (extension == "tga")
        encode = &stbi_write_tga_to_func;
    else if (extension == "png")
        encode = &encodePng;
    else if (extension == "jpg")
        return writeJpg(filename, pixels, size.x, size.y) ? true : fail();
    else
        return fail();

    std::FILE* file = std::fopen(filename.c_str(), "wb");
    if (!file)
        return fail();
    FileSink sink{file, false};
    const bool encoded = encode(&writeToFile, &sink, static_cast<int>(size.x), static_cast<int>(size.y), 4,
                                pixels.data()) != 0;
    const bool closed = std::fclose(file) == 0;
    if (!encoded || sink.failed || !closed)
    {
        // A truncated file would pass for an image until someone decodes it.
        std::remove(filename.c_str());
        return fail();
    }
    return true;
}

bool ImageLoader::writeJpg(const std::string& filename, const std::vector<std::uint8_t>& pixels,
                           unsigned int width, unsigned int height)
{
    std::FILE* file = std::fopen(filename.c_str(), "wb");
    if (!file)
        return false;

    // Alpha is dropped, not blended with any background. Left uninitialised:
    // every byte is written below.
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    std::unique_ptr<std::uint8_t[]> rgb(new std::uint8_t[pixelCount * 3]);
    const std::uint8_t* source = pixels.data();
    std::uint8_t* destination = rgb.get();
    for (std::size_t i = 0; i < pixelCount; ++i)
    {
        destination[3 * i + 0] = source[4 * i + 0];
        destination[3 * i + 1] = source[4 * i + 1];
        destination[3 * i + 2] = source[4 * i + 2];
    }

    JpegState state{};
    installErrorManager(state.errors, state.compressor.err);
    const bool compressed = compressJpeg(state, file, rgb.get(), width, height);
    // Safe whether or not the compressor got created: it only frees what exists.
    jpeg_destroy_compress(&state.compressor);
    const bool closed = std::fclose(file) == 0;
    if (!compressed || !closed)
    {
        std::remove(filename.c_str());
        return false;
    }
    return true;
}

} // namespace hx::priv
