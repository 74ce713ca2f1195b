#pragma once

#include "graphics/ImageLoader.hpp"

#include <cstddef>
#include <cstdint>

namespace hx::priv
{

bool startsLikeBmp(const std::uint8_t* head, std::size_t count);

// Decodes a whole Windows or OS/2 bitmap held in memory into RGBA; null on
// success, else the reason. Read as the formats define them:
// - headers of 12 bytes (OS/2 1.x), 16 to 64 (OS/2 2.x) and 40 or more
//   (Windows, V2 to V5); fields a short OS/2 2.x header leaves out read as 0;
// - 1, 2, 4 and 8 bits per pixel through the palette, which follows the header
//   and holds as many entries as the header says, or as fit before the pixel
//   data; an index past it is opaque black;
// - 16, 24 and 32 bits per pixel, uncompressed (5-5-5 and BGRX, the fourth
//   byte ignored) or with bit-field masks of any width; a channel of n bits
//   becomes v * 255 / (2^n - 1), rounded down; a zero alpha mask is opaque;
// - RLE8 and RLE4, bottom-up only; pixels the data skips (delta, end of line,
//   end of bitmap) take palette entry 0, so a small RLE file may declare a
//   large bitmap and cost its decoded size. The data must end with its
//   end-of-bitmap code.
// Refused: embedded JPEG or PNG, OS/2 Huffman and RLE24 data, 64-bit pixels.
// Uncompressed pixel data must be all there, each row padded to 4 bytes,
// before the picture is allocated.
const char* decodeBmp(const std::uint8_t* bytes, std::size_t count, PixelBuffer& pixels, Vector2u& size);

} // namespace hx::priv
