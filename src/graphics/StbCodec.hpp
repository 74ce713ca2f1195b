#pragma once

#include "graphics/ImageLoader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace hx::priv
{

// The library's use of stb_image and stb_image_write. Both are compiled in
// StbCodec.cpp alone, with internal linkage, so that a program may compile its
// own stb beside the library; everything else reaches them through these calls.
// Each decode returns null on success, else the reason of the failure.

// Any format stb_image reads, held whole in memory (count < 2^31). For a PNG,
// pngData is the total length of its image data chunks (from checkPngChunks).
// A decoder that reads past the end of the data refuses the file as truncated.
const char* decodeWithStb(const std::uint8_t* bytes, std::size_t count, std::uint64_t pngData,
                          PixelBuffer& pixels, Vector2u& size);

// A PNG read straight from the open file, from its current position.
const char* decodePngFileWithStb(std::FILE* file, std::uint64_t pngData, PixelBuffer& pixels, Vector2u& size);

enum class StbFormat
{
    Bmp,
    Tga,
    Png
};

// Receives the encoded bytes, piece by piece.
using EncodedSink = void(void* context, void* data, int count);

// Encodes width x height RGBA pixels; false when the encoder fails.
bool encodeWithStb(StbFormat format, EncodedSink* sink, void* context, int width, int height,
                   const std::uint8_t* pixels);

} // namespace hx::priv
