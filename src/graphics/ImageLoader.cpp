#include "graphics/ImageLoader.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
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
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <jpeglib.h>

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

// NOTE: the stb_image that Debian ships (2.27) builds a JPEG Huffman table
// without checking that its 16 code counts add up to at most 256, and writes
// the excess past the table, inside its decoder state. This walks the marker
// segments the way the decoder does and refuses such a table before decoding.
class JpegTableCheck
{
public:
    // Feeds the next bytes of the file; returns false once the answer is known.
    bool feed(const std::uint8_t* data, std::size_t count)
    {
        for (std::size_t i = 0; i < count && seen < 2; ++i)
            head[seen++] = data[i];
        for (std::size_t i = 0; i < count && state != State::Done; ++i)
            step(data[i]);
        return state != State::Done || seen < 2;
    }

    bool rejected() const { return bad; }

    // Binary PNM, whose 16-bit variant the decoder converts to four channels
    // with its 8-bit routine and then reads twice the bytes it allocated.
    bool isBinaryPnm() const { return seen == 2 && head[0] == 'P' && (head[1] == '5' || head[1] == '6'); }

private:
    enum class State
    {
        Signature,
        SignatureFill,
        Scan,
        MarkerFill,
        Length1,
        Length2,
        Skip,
        TableClass,
        TableCounts,
        TableValues,
        Done
    };

    void step(std::uint8_t byte)
    {
        switch (state)
        {
        case State::Signature:
            state = byte == 0xFF ? State::SignatureFill : State::Done; // not a JPEG
            break;
        case State::SignatureFill:
            if (byte != 0xFF)
                state = byte == 0xD8 ? State::Scan : State::Done;
            break;
        case State::Scan:
            // Between segments and in entropy-coded data alike, only 0xFF matters.
            if (byte == 0xFF)
                state = State::MarkerFill;
            break;
        case State::MarkerFill:
            if (byte == 0xFF)
                break;
            marker = byte;
            if (byte == 0xD9)
                state = State::Done; // end of image
            else if (byte == 0x00 || byte == 0x01 || (byte >= 0xD0 && byte <= 0xD8))
                state = State::Scan; // stuffed byte or a marker without a length
            else
                state = State::Length1;
            break;
        case State::Length1:
            remaining = byte << 8;
            state = State::Length2;
            break;
        case State::Length2:
            remaining = (remaining | byte) - 2;
            if (remaining < 0)
                state = State::Done; // the decoder fails on it
            else if (remaining == 0)
                state = State::Scan;
            else
                state = marker == 0xC4 ? State::TableClass : State::Skip;
            break;
        case State::Skip:
            if (--remaining == 0)
                state = State::Scan;
            break;
        case State::TableClass:
            if ((byte >> 4) > 1 || (byte & 15) > 3)
            {
                state = State::Done; // the decoder refuses the table itself
                break;
            }
            counted = 0;
            codes = 0;
            state = State::TableCounts;
            break;
        case State::TableCounts:
            codes += byte;
            if (++counted < 16)
                break;
            if (codes > 256)
            {
                bad = true;
                state = State::Done;
                break;
            }
            // Like the decoder, the values are read even past the segment's end.
            remaining -= 17 + codes;
            values = codes;
            if (values == 0)
                endTable();
            else
                state = State::TableValues;
            break;
        case State::TableValues:
            if (--values == 0)
                endTable();
            break;
        case State::Done:
            break;
        }
    }

    void endTable()
    {
        if (remaining > 0)
            state = State::TableClass;
        else
            state = remaining == 0 ? State::Scan : State::Done;
    }

    State state = State::Signature;
    std::uint8_t marker = 0;
    int remaining = 0;
    int counted = 0;
    int codes = 0;
    int values = 0;
    bool bad = false;
    std::uint8_t head[2] = {0, 0};
    std::size_t seen = 0;
};

const char* const badJpegTable = "Corrupt JPEG (a Huffman table with more than 256 codes)";
const char* const wideNetpbm = "16-bit PNM is not supported";

int streamRead(void* user, char* data, int count)
{
    const std::int64_t read = static_cast<hx::InputStream*>(user)->read(data, count);
    // The decoder moves its cursor by whatever we return: an error (-1) or an
    // overlong count would take it outside its buffer.
    if (read <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(read, count));
}

void streamSkip(void* user, int count)
{
    hx::InputStream& stream = *static_cast<hx::InputStream*>(user);
    stream.seek(stream.tell() + count);
}

int streamEof(void* user)
{
    hx::InputStream& stream = *static_cast<hx::InputStream*>(user);
    return stream.tell() >= stream.getSize() ? 1 : 0;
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
// the process; ours jumps back to the save instead.
struct JpegErrorManager
{
    jpeg_error_mgr base; // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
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
    jpeg_CreateCompress(&compressor, 80, sizeof(jpeg_compress_struct));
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

} // namespace

namespace hx::priv
{

ImageLoader::ImageLoader() = default;

ImageLoader::~ImageLoader() = default;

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
        JpegTableCheck check;
        std::uint8_t chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && check.feed(chunk, got))
            continue;
        std::rewind(file);
        if (check.rejected())
        {
            reason = badJpegTable;
        }
        else if (check.isBinaryPnm() && stbi_is_16_bit_from_file(file))
        {
            reason = wideNetpbm;
        }
        else
        {
            int width = 0;
            int height = 0;
            int channels = 0;
            stbi_uc* decoded = stbi_load_from_file(file, &width, &height, &channels, STBI_rgb_alpha);
            reason = takeDecoded(decoded, width, height, pixels, size);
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

    // The decoder counts bytes in a signed 32-bit int; a larger count would be
    // silently cut, and might even decode a prefix as if it were the image.
    const char* reason = "Data too large (more than 2147483647 bytes)";
    JpegTableCheck check;
    if (dataSize <= static_cast<std::uint64_t>(INT_MAX) &&
        (check.feed(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(dataSize)),
         check.rejected()))
        reason = badJpegTable;
    else if (dataSize <= static_cast<std::uint64_t>(INT_MAX) && check.isBinaryPnm() &&
             stbi_is_16_bit_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(dataSize)))
        reason = wideNetpbm;
    else if (dataSize <= static_cast<std::uint64_t>(INT_MAX))
    {
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* decoded =
            stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(dataSize), &width,
                                  &height, &channels, STBI_rgb_alpha);
        reason = takeDecoded(decoded, width, height, pixels, size);
        if (!reason)
            return true;
    }
    err() << "Failed to load image from memory. Reason: " << reason << std::endl;
    return false;
}

bool ImageLoader::loadImageFromStream(InputStream& stream, std::vector<std::uint8_t>& pixels, Vector2u& size)
{
    pixels.clear();

    // The table check reads what the decoder will, through the same callbacks,
    // and no more than the decoder's int can count.
    stream.seek(0);
    JpegTableCheck check;
    char chunk[4096];
    std::int64_t scanned = 0;
    while (scanned < INT_MAX && !streamEof(&stream))
    {
        const int got = streamRead(&stream, chunk, static_cast<int>(sizeof(chunk)));
        scanned += got;
        if (got <= 0 ||
            !check.feed(reinterpret_cast<const std::uint8_t*>(chunk), static_cast<std::size_t>(got)))
            break;
    }
    stream.seek(0);

    stbi_io_callbacks callbacks;
    callbacks.read = &streamRead;
    callbacks.skip = &streamSkip;
    callbacks.eof = &streamEof;

    const char* refused = check.rejected() ? badJpegTable : nullptr;
    if (!refused && check.isBinaryPnm())
    {
        if (stbi_is_16_bit_from_callbacks(&callbacks, &stream))
            refused = wideNetpbm;
        stream.seek(0);
    }
    if (refused)
    {
        err() << "Failed to load image from stream. Reason: " << refused << std::endl;
        return false;
    }

    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded =
        stbi_load_from_callbacks(&callbacks, &stream, &width, &height, &channels, STBI_rgb_alpha);
    const char* reason = takeDecoded(decoded, width, height, pixels, size);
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
    const std::uint64_t byteCount = static_cast<std::uint64_t>(size.x) * size.y * 4;
    if (byteCount > static_cast<std::uint64_t>(INT_MAX) || pixels.size() < byteCount)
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
    state.compressor.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = &onJpegError;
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
