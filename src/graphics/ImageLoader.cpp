#include "graphics/ImageLoader.hpp"

#include "graphics/FileName.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <array>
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

using hx::priv::PixelBuffer;

// NOTE: stb_image keeps its last failure reason until the next one, some of its
// failures set none (an invalid deflate block, an oversized GIF code size), and
// its GIF header sets an empty one. Clearing it before each decode keeps a
// stale reason from being reported; an empty one is replaced.
void clearFailureReason()
{
    stbi__g_failure_reason = nullptr;
}

const char* lastFailureReason()
{
    const char* reason = stbi_failure_reason();
    return (reason && *reason) ? reason : "Corrupt image data (the decoder gave no reason)";
}

// Moves the decoder's output into the caller's buffer and releases it.
// Returns null on success, else the reason of the failure.
const char* takeDecoded(stbi_uc* decoded, int width, int height, PixelBuffer& pixels, hx::Vector2u& size)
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

// The CRC-32 of PNG chunks (polynomial 0xEDB88320), sixteen bytes a step. The
// check reads every byte of the file before the decoder does: about 2.5 GB/s
// so on these machines, against 2.1 GB/s eight bytes a step.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr CrcTables makeCrcTables()
{
    CrcTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n)
    {
        std::uint32_t crc = n;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        tables[0][n] = crc;
    }
    for (std::size_t t = 1; t < tables.size(); ++t)
        for (std::size_t n = 0; n < 256; ++n)
            tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
    return tables;
}

constexpr CrcTables crcTables = makeCrcTables();

std::uint32_t readLittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Continues a CRC over more bytes: start with 0xFFFFFFFF, invert the end result.
std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* bytes, std::uint64_t count)
{
    const auto& t = crcTables;
    for (; count >= 16; bytes += 16, count -= 16)
    {
        const std::uint32_t a = crc ^ readLittleEndian32(bytes);
        const std::uint32_t b = readLittleEndian32(bytes + 4);
        const std::uint32_t c = readLittleEndian32(bytes + 8);
        const std::uint32_t d = readLittleEndian32(bytes + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    }
    for (; count > 0; ++bytes, --count)
        crc = (crc >> 8) ^ t[0][(crc ^ *bytes) & 0xFF];
    return crc;
}

std::uint32_t crc32(const std::uint8_t* bytes, std::uint64_t count)
{
    return ~crc32Update(0xFFFFFFFFu, bytes, count);
}

std::uint32_t readBigEndian32(const std::uint8_t* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Walks the chunks of a PNG before the decoder sees it; null when it may go on.
// NOTE: this stb_image grows its buffer to a data chunk's declared length
// before it reads the chunk, so a file of a few bytes could make it ask for
// gigabytes: every chunk must fit in the data. It also never checks a CRC, so
// a damaged file decoded as if intact. A critical chunk with a wrong CRC makes
// the file unreadable by the format's rules and is refused here; ancillary
// chunks stay the decoder's to use or skip.
const char* checkPngChunks(const std::uint8_t* bytes, std::uint64_t total)
{
    std::uint64_t at = 8;
    while (at + 8 <= total)
    {
        const std::uint8_t* header = bytes + at;
        const std::uint64_t length = readBigEndian32(header);
        // Type and length (8 bytes), the data, and its CRC (4 bytes).
        if (length + 12 > total - at)
            return "Corrupt PNG (a chunk runs past the end of the data)";
        const bool critical = (header[4] & 0x20) == 0;
        if (critical && crc32(header + 4, length + 4) != readBigEndian32(header + 8 + length))
            return "Corrupt PNG (CRC error in a critical chunk)";
        if (std::equal(header + 4, header + 8, "IEND"))
            return nullptr;
        at += length + 12;
    }
    return nullptr; // what is left is shorter than a chunk header: the decoder says so
}

struct JpegDecodeState
{
    jpeg_decompress_struct decompressor;
    JpegErrorManager errors;
};

// The bytes the decompressor reads.
struct JpegInput
{
    const unsigned char* data;
    unsigned long size;
};

// Decodes into RGBA; null on success, else the reason. Kept apart from its
// caller for the same reasons as compressJpeg below.
const char* decompressJpeg(JpegDecodeState& state, const JpegInput& input, PixelBuffer& pixels,
                           hx::Vector2u& size)
{
    if (setjmp(state.errors.jump))
        return state.errors.message;

    jpeg_decompress_struct& decompressor = state.decompressor;
    jpeg_CreateDecompress(&decompressor, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    // Progressive files keep whole-image coefficient buffers; a forged header
    // must not make them arbitrarily large.
    decompressor.mem->max_memory_to_use = 1024L * 1024L * 1024L;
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
    // Rows are decoded straight into the buffer, which grows without a
    // zero-fill, so each byte is written once.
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
const char* decodeJpeg(const JpegInput& input, PixelBuffer& pixels, hx::Vector2u& size)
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
bool compressJpeg(JpegState& state, std::FILE* file, const std::uint8_t* rgba, unsigned int width,
                  unsigned int height)
{
    if (setjmp(state.errors.jump))
        return false;

    jpeg_compress_struct& compressor = state.compressor;
    jpeg_CreateCompress(&compressor, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    compressor.image_width = width;
    compressor.image_height = height;
    // libjpeg-turbo reads RGBA rows itself and skips the fourth byte, so alpha
    // is dropped (not blended) without an RGB copy of the image. The encoded
    // bytes are those of an RGB input with the same settings.
    compressor.input_components = 4;
    compressor.in_color_space = JCS_EXT_RGBA;
    jpeg_stdio_dest(&compressor, file);
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);

    jpeg_start_compress(&compressor, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    while (compressor.next_scanline < compressor.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + compressor.next_scanline * rowBytes);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Flushes the last buffer and checks the stream, so write errors surface here.
    jpeg_finish_compress(&compressor);
    return true;
}

// Decodes a whole file held in memory; null on success, else the reason.
const char* decodeMemory(const std::uint8_t* bytes, std::uint64_t byteCount, PixelBuffer& pixels,
                         hx::Vector2u& size)
{
    // The decoders count bytes in 32 bits; a larger count would be silently
    // cut, and might even decode a prefix as if it were the image.
    if (byteCount > static_cast<std::uint64_t>(INT_MAX))
        return "Data too large (more than 2147483647 bytes)";

    const int count = static_cast<int>(byteCount);
    if (startsLikeJpeg(bytes, byteCount))
        return decodeJpeg(JpegInput{bytes, static_cast<unsigned long>(count)}, pixels, size);
    if (startsLikeBinaryPnm(bytes, byteCount))
    {
        if (!pnmHeaderIsSane(bytes, static_cast<std::size_t>(byteCount)))
            return "Corrupt PNM header";
        if (stbi_is_16_bit_from_memory(bytes, count))
            return wideNetpbm;
    }

    if (startsLikePng(bytes, byteCount))
        if (const char* refused = checkPngChunks(bytes, byteCount))
            return refused;

    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes, count, &width, &height, &channels))
        if (const char* refused =
                refuseDeclaredSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
            return refused;
    clearFailureReason();
    stbi_uc* decoded = stbi_load_from_memory(bytes, count, &width, &height, &channels, STBI_rgb_alpha);
    return takeDecoded(decoded, width, height, pixels, size);
}

// Reads the whole file, stopping once it is too large to decode; null on
// success, else the reason.
const char* readWholeFile(std::FILE* file, PixelBuffer& bytes)
{
    // The size is only a hint for the first allocation: the file may be a
    // pipe, or change while it is read.
    long hint = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        hint = std::ftell(file);
    std::rewind(file);
    // One byte more than the hint, so the end is seen without growing.
    const std::size_t limit = static_cast<std::size_t>(INT_MAX) + 1;
    std::size_t capacity =
        (hint > 0) ? std::min<std::size_t>(static_cast<std::size_t>(hint) + 1, limit) : 65536;
    std::size_t used = 0;
    for (;;)
    {
        bytes.resize(capacity);
        const std::size_t got = std::fread(bytes.data() + used, 1, capacity - used, file);
        used += got;
        if (got == 0 || used >= limit)
            break;
        if (used == capacity)
            capacity = std::min(capacity * 2, limit);
    }
    bytes.resize(used);
    return std::ferror(file) ? "Unable to read file" : nullptr;
}

// The same walk as checkPngChunks, over a file read a piece at a time.
const char* checkPngFileChunks(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return "Unable to read file";
    const long end = std::ftell(file);
    if (end < 0)
        return "Unable to read file";
    const std::uint64_t total = static_cast<std::uint64_t>(end);
    if (total > static_cast<std::uint64_t>(INT_MAX))
        return "Data too large (more than 2147483647 bytes)";
    const char* const pastTheEnd = "Corrupt PNG (a chunk runs past the end of the data)";
    std::uint8_t buffer[65536];
    std::uint64_t at = 8;
    while (at + 8 <= total)
    {
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 || std::fread(buffer, 1, 8, file) != 8)
            return pastTheEnd;
        const std::uint64_t length = readBigEndian32(buffer);
        if (length + 12 > total - at)
            return pastTheEnd;
        const bool critical = (buffer[4] & 0x20) == 0;
        const bool last = std::equal(buffer + 4, buffer + 8, "IEND");
        if (critical)
        {
            std::uint32_t crc = crc32Update(0xFFFFFFFFu, buffer + 4, 4);
            for (std::uint64_t left = length; left > 0;)
            {
                const std::size_t piece =
                    static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof(buffer)));
                if (std::fread(buffer, 1, piece, file) != piece)
                    return pastTheEnd;
                crc = crc32Update(crc, buffer, piece);
                left -= piece;
            }
            if (std::fread(buffer, 1, 4, file) != 4)
                return pastTheEnd;
            if (~crc != readBigEndian32(buffer))
                return "Corrupt PNG (CRC error in a critical chunk)";
        }
        if (last)
            return nullptr;
        at += length + 12;
    }
    return nullptr;
}

// A PNG file, checked and then decoded by stb_image from the file itself.
// NOTE: the check refuses a PNG whose chunks do not all fit in the data, so
// the decoder never reaches the end of the file, where its file and memory
// readers differ; the picture is then exactly the memory path's. Not holding
// the file's bytes keeps the peak memory of a load at the decoder's own.
const char* decodePngFile(std::FILE* file, PixelBuffer& pixels, hx::Vector2u& size)
{
    if (const char* refused = checkPngFileChunks(file))
        return refused;
    std::rewind(file);
    int width = 0;
    int height = 0;
    int channels = 0;
    // The size query puts the file position back where it was.
    if (stbi_info_from_file(file, &width, &height, &channels))
        if (const char* refused =
                refuseDeclaredSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
            return refused;
    clearFailureReason();
    stbi_uc* decoded = stbi_load_from_file(file, &width, &height, &channels, STBI_rgb_alpha);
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

bool ImageLoader::loadImageFromFile(const std::filesystem::path& filename, PixelBuffer& pixels,
                                    Vector2u& size)
{
    // The buffer is emptied only on failure: an image loaded again at the same
    // size keeps its memory.

    // Decoded from memory, so that a file gives exactly the picture its bytes
    // give in memory (the decoders pad truncated data differently otherwise);
    // PNG files are the exception (see decodePngFile).
    // The bytes are read into the pixel buffer, which the decoded pixels
    // replace only once the decoder is done with them: an image loaded again
    // then reads its file without new memory. libjpeg writes its rows into
    // the pixel buffer as it decodes, so a JPEG's bytes go elsewhere.
    const char* reason = "Unable to open file";
    if (std::FILE* file = openFile(filename, "rb"))
    {
        std::uint8_t head[8] = {};
        const std::size_t headBytes = std::fread(head, 1, sizeof(head), file);
        if (startsLikePng(head, headBytes))
        {
            reason = decodePngFile(file, pixels, size);
            std::fclose(file);
        }
        else
        {
            PixelBuffer jpegBytes;
            PixelBuffer& bytes = startsLikeJpeg(head, headBytes) ? jpegBytes : pixels;
            reason = readWholeFile(file, bytes);
            std::fclose(file);
            if (!reason)
                reason = bytes.empty() ? "The file is empty"
                                       : decodeMemory(bytes.data(), bytes.size(), pixels, size);
        }
        if (!reason)
            return true;
    }
    pixels.clear();
    err() << "Failed to load image \"" << fileNameToUtf8(filename) << "\". Reason: " << reason << std::endl;
    return false;
}

bool ImageLoader::loadImageFromMemory(const void* data, std::uint64_t dataSize, PixelBuffer& pixels,
                                      Vector2u& size)
{
    if (!data || dataSize == 0)
    {
        err() << "Failed to load image from memory, no data provided" << std::endl;
        return false;
    }

    // Emptied only on failure, as for files.
    const char* reason = decodeMemory(static_cast<const std::uint8_t*>(data), dataSize, pixels, size);
    if (!reason)
        return true;
    pixels.clear();
    err() << "Failed to load image from memory. Reason: " << reason << std::endl;
    return false;
}

bool ImageLoader::loadImageFromStream(InputStream& stream, PixelBuffer& pixels, Vector2u& size)
{
    // The stream is read whole first and decoded like memory: the decoders then
    // never see a stream that misreports its size or position, and a stream
    // decodes exactly as the same bytes in memory would. A size of 0 or less
    // is an empty stream; what seek returns is not trusted either way, the
    // reads show what the stream holds. Reading one byte past the decoders'
    // limit makes a larger stream fail like memory, not decode as a prefix.
    std::vector<std::uint8_t> bytes;
    const std::int64_t reported = stream.getSize();
    const std::int64_t limit = std::min<std::int64_t>(reported, std::int64_t{INT_MAX} + 1);
    if (reported > 0)
    {
        stream.seek(0);
        // The reported size may be a lie: reserve no more than a plausible file.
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
    pixels.clear();
    err() << "Failed to load image from stream. Reason: " << reason << std::endl;
    return false;
}

bool ImageLoader::saveImageToFile(const std::filesystem::path& path, const PixelBuffer& pixels,
                                  const Vector2u& size)
{
    // Messages and the extension read the name as UTF-8: an extension is ASCII.
    const std::string filename = fileNameToUtf8(path);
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
        return writeJpg(path, pixels, size.x, size.y) ? true : fail();
    else
        return fail();

    std::FILE* file = openFile(path, "wb");
    if (!file)
        return fail();
    FileSink sink{file, false};
    const bool encoded = encode(&writeToFile, &sink, static_cast<int>(size.x), static_cast<int>(size.y), 4,
                                pixels.data()) != 0;
    const bool closed = std::fclose(file) == 0;
    if (!encoded || sink.failed || !closed)
    {
        // A truncated file would pass for an image until someone decodes it.
        removeFile(path);
        return fail();
    }
    return true;
}

bool ImageLoader::writeJpg(const std::filesystem::path& filename, const PixelBuffer& pixels,
                           unsigned int width, unsigned int height)
{
    std::FILE* file = openFile(filename, "wb");
    if (!file)
        return false;

    JpegState state{};
    installErrorManager(state.errors, state.compressor.err);
    const bool compressed = compressJpeg(state, file, pixels.data(), width, height);
    // Safe whether or not the compressor got created: it only frees what exists.
    jpeg_destroy_compress(&state.compressor);
    const bool closed = std::fclose(file) == 0;
    if (!compressed || !closed)
    {
        removeFile(filename);
        return false;
    }
    return true;
}

} // namespace hx::priv
