#include "graphics/ImageLoader.hpp"

#include "graphics/BmpCodec.hpp"
#include "graphics/ByteReader.hpp"
#include "graphics/GifBlocks.hpp"
#include "graphics/JpegCodec.hpp"
#include "graphics/PngChunks.hpp"
#include "graphics/StbCodec.hpp"
#include "system/FileName.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace
{

using hx::priv::PixelBuffer;

// Pixel offsets are 32-bit signed everywhere downstream.
std::uint64_t maximumPixels = static_cast<std::uint64_t>(INT_MAX) / 4;

thread_local std::uint64_t declaredPixels = 0;

bool startsLikeJpeg(const std::uint8_t* head, std::size_t count)
{
    return (count >= 2) && (head[0] == 0xFF) && (head[1] == 0xD8);
}

// Decodes a whole file held in memory; null on success, else the reason.
const char* decodeMemory(const std::uint8_t* bytes, std::uint64_t byteCount, PixelBuffer& pixels,
                         hx::Vector2u& size)
{
    declaredPixels = 0;
    // The decoders count bytes in 32 bits; a larger count would be silently
    // cut, and might even decode a prefix as if it were the image.
    if (byteCount > static_cast<std::uint64_t>(INT_MAX))
        return "Data too large (more than 2147483647 bytes)";

    const std::size_t count = static_cast<std::size_t>(byteCount);
    if (startsLikeJpeg(bytes, count))
        return hx::priv::decodeJpeg(bytes, count, pixels, size);
    if (hx::priv::startsLikeBmp(bytes, count))
        return hx::priv::decodeBmp(bytes, count, pixels, size);
    std::uint64_t pngData = 0;
    if (hx::priv::startsLikePng(bytes, count))
    {
        hx::priv::ByteReader reader(bytes, byteCount);
        if (const char* refused = hx::priv::checkPngChunks(reader, &pngData))
            return refused;
    }
    if (hx::priv::startsLikeGif(bytes, count))
        if (const char* refused = hx::priv::checkGifBlocks(bytes, count))
            return refused;
    return hx::priv::decodeWithStb(bytes, count, pngData, pixels, size);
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

// A PNG file, checked and then decoded by stb_image from the file itself.
// NOTE: the check refuses a PNG whose chunks do not all fit in the data, so
// the decoder never reaches the end of the file, where its file and memory
// readers differ; the picture is then exactly the memory path's. Not holding
// the file's bytes keeps the peak memory of a load at the decoder's own.
const char* decodePngFile(std::FILE* file, PixelBuffer& pixels, hx::Vector2u& size)
{
    declaredPixels = 0;
    hx::priv::ByteReader reader(file);
    if (reader.getSize() > static_cast<std::uint64_t>(INT_MAX))
        return "Data too large (more than 2147483647 bytes)";
    std::uint64_t pngData = 0;
    if (const char* refused = hx::priv::checkPngChunks(reader, &pngData))
        return refused;
    std::rewind(file);
    return hx::priv::decodePngFileWithStb(file, pngData, pixels, size);
}

// stb_image_write's sink cannot fail, so a short write is remembered here,
// with the system's reason.
struct FileSink
{
    std::FILE* file;
    std::string error;
};

void writeToFile(void* context, void* data, int count)
{
    FileSink& sink = *static_cast<FileSink*>(context);
    if (sink.error.empty() &&
        std::fwrite(data, 1, static_cast<std::size_t>(count), sink.file) != static_cast<std::size_t>(count))
        sink.error = "Unable to write file: " + hx::priv::getLastFileError();
}

} // namespace

namespace hx::priv
{

const char* refuseDeclaredSize(std::uint64_t width, std::uint64_t height)
{
    declaredPixels = width * height;
    // width x height of 32-bit values fits 64 bits; times 4 it may not.
    if (width * height > static_cast<std::uint64_t>(INT_MAX) / 4)
        return "Image too large (width x height x 4 must stay below 2^31 bytes)";
    if (width * height > maximumPixels)
        return "Image too large (more pixels than allowed)";
    return nullptr;
}

ImageLoader::ImageLoader() = default;

ImageLoader::~ImageLoader() = default;

void ImageLoader::setMaximumPixels(std::uint64_t pixels)
{
    maximumPixels = pixels;
}

std::uint64_t ImageLoader::getDeclaredPixels()
{
    return declaredPixels;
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
    // then reads its file without new memory. libjpeg and the BMP decoder
    // write their rows into the pixel buffer as they decode, so the bytes of
    // a JPEG or a BMP go elsewhere.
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
            PixelBuffer ownBytes;
            const bool decodesInPlace = startsLikeJpeg(head, headBytes) || startsLikeBmp(head, headBytes);
            PixelBuffer& bytes = decodesInPlace ? ownBytes : pixels;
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
    const auto fail = [&filename](const std::string& reason) {
        err() << "Failed to save image \"" << filename << "\". Reason: " << reason << std::endl;
        return false;
    };

    if (pixels.empty() || size.x == 0 || size.y == 0)
        return fail("The image is empty");
    // The encoders take int sizes and read width x height x 4 bytes.
    const std::uint64_t pixelCount = static_cast<std::uint64_t>(size.x) * size.y;
    if (pixelCount > static_cast<std::uint64_t>(INT_MAX) / 4 || pixels.size() < pixelCount * 4)
        return fail("Image too large (width x height x 4 must stay below 2^31 bytes)");

    std::string extension = filename.size() > 3 ? filename.substr(filename.size() - 3) : std::string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    StbFormat format;
    if (extension == "bmp")
        format = StbFormat::Bmp;
    else if (extension == "tga")
        format = StbFormat::Tga;
    else if (extension == "png")
        format = StbFormat::Png;
    else if (extension == "jpg")
    {
        std::string reason;
        return writeJpg(path, pixels, size.x, size.y, reason) || fail(reason);
    }
    else
        return fail("Unsupported extension (the name must end in bmp, tga, png or jpg)");

    std::FILE* file = openFile(path, "wb");
    if (!file)
        return fail("Unable to open file: " + getLastFileError());
    FileSink sink{file, std::string()};
    const bool encoded = encodeWithStb(format, &writeToFile, &sink, static_cast<int>(size.x),
                                       static_cast<int>(size.y), pixels.data());
    if (std::fclose(file) != 0 && sink.error.empty())
        sink.error = "Unable to write file: " + getLastFileError();
    if (!encoded || !sink.error.empty())
    {
        // A truncated file would pass for an image until someone decodes it.
        removeFile(path);
        return fail(encoded ? sink.error : "The encoder failed");
    }
    return true;
}

bool ImageLoader::writeJpg(const std::filesystem::path& filename, const PixelBuffer& pixels,
                           unsigned int width, unsigned int height, std::string& reason)
{
    std::FILE* file = openFile(filename, "wb");
    if (!file)
    {
        reason = "Unable to open file: " + getLastFileError();
        return false;
    }
    const char* refused = encodeJpeg(file, pixels.data(), width, height);
    // libjpeg reports a failed write as a fatal error of its own; the system says why.
    if (refused && std::ferror(file))
        reason = "Unable to write file: " + getLastFileError();
    else if (refused)
        reason = refused;
    if (std::fclose(file) != 0 && !refused)
        reason = "Unable to write file: " + getLastFileError();
    if (!reason.empty())
    {
        removeFile(filename);
        return false;
    }
    return true;
}

} // namespace hx::priv
