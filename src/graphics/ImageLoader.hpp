#pragma once

#include <halvex/system/DefaultInitAllocator.hpp>
#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Vector2.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hx
{
class InputStream;
}

namespace hx::priv
{

// The pixels of an Image, which the decoders fill whole.
using PixelBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

// Decodes image files into RGBA pixels and encodes them back. It works on a
// pixel buffer and a size, never on an Image, so that the Image stays free of
// the codecs' headers.
//
// Files and streams are read whole and decoded like the same bytes in memory,
// so the three give the same picture or the same failure. PNG files are
// decoded from the file, after a check that keeps the decoder from reaching
// the file's end, where it would differ from memory. BMP files are decoded by
// the library itself (BmpCodec.hpp says what it reads), JPEG by libjpeg, the
// rest by stb_image. Rules of the decoding that other decoders may round
// differently:
// - 16-bit samples (PNG, PSD) keep their high byte: v16 >> 8, not rounded.
// - CMYK and YCCK JPEGs (stored as inverted ink) become R = C * K / 255, and
//   likewise G from M and B from Y, rounded down, alpha 255.
// - A palette index past the palette (BMP, PNG) is opaque black.
// - A GIF is its first frame; canvas that frame leaves uncovered takes the
//   background colour, or stays transparent when that index is transparent.
// - A PNG whose critical chunk fails its CRC, or whose image data fails its
//   Adler-32 or inflates to more or less than its header implies, is refused;
//   ancillary chunks, damaged or not, are the decoder's to skip.
// - A GIF without any colour table shows index i as the grey (i, i, i).
//
// A load's memory and time are bounded by the file: no picture is allocated
// before the file has shown it can hold it (the data an uncompressed format
// needs is all there; compressed data is at least what its format's best
// ratio needs), and no decoder reads or writes past what the header declares.
// A file cut short is refused ("... (the file is truncated)") in every format,
// from a file, memory and a stream alike. Where a format cannot tell a short
// file from a short picture, the picture is what the data holds:
// - a GIF frame whose image data ends (with its terminator, and the file with
//   its trailer) before the frame is full leaves the rest of it undrawn;
// - an RLE BMP whose data ends (with its end-of-bitmap code) before the last
//   row shows palette entry 0 there, as for any pixel its data skips.
class ImageLoader : NonCopyable
{
public:
    static ImageLoader& getInstance();

    // On failure the buffer is left empty and the size unchanged.
    bool loadImageFromFile(const std::filesystem::path& filename, PixelBuffer& pixels, Vector2u& size);

    // Null data or 0 bytes fail without touching the buffer.
    bool loadImageFromMemory(const void* data, std::uint64_t dataSize, PixelBuffer& pixels, Vector2u& size);

    // Reads from position 0, whatever the stream's current position.
    bool loadImageFromStream(InputStream& stream, PixelBuffer& pixels, Vector2u& size);

    // The format is chosen by the last three characters of the name, in any
    // case: bmp, tga, png or jpg. A failed write removes the partial file; every
    // failure prints its reason.
    bool saveImageToFile(const std::filesystem::path& filename, const PixelBuffer& pixels,
                         const Vector2u& size);

    // Test hook: refuses files that declare more pixels than this, before
    // decoding them. By default only the 2^31-byte limit of the pixel buffer
    // applies; the fuzzers lower it to keep each run short.
    void setMaximumPixels(std::uint64_t pixels);

    // Test hook: the pixels the last load on this thread found declared in its
    // file (0 when it found none), for the fuzzers' memory bound.
    static std::uint64_t getDeclaredPixels();

private:
    ImageLoader();
    ~ImageLoader();

    // On failure, reason says why.
    bool writeJpg(const std::filesystem::path& filename, const PixelBuffer& pixels, unsigned int width,
                  unsigned int height, std::string& reason);
};

// For the codecs: null when a file may declare width x height pixels (before
// anything of that size is allocated), else the reason for refusing it.
const char* refuseDeclaredSize(std::uint64_t width, std::uint64_t height);

} // namespace hx::priv
