#pragma once

#include "graphics/ImageLoader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace hx::priv
{

// JPEG through libjpeg, whose fatal errors come back here as failures instead
// of ending the process.

// Decodes a whole JPEG held in memory into RGBA; null on success, else the
// reason (valid until the next decode on this thread).
const char* decodeJpeg(const std::uint8_t* bytes, std::size_t count, PixelBuffer& pixels, Vector2u& size);

// Writes width x height RGBA pixels at quality 90, alpha dropped; null on
// success, else libjpeg's message (valid until the next encode on this thread).
// A failed write to the file is one of its errors.
const char* encodeJpeg(std::FILE* file, const std::uint8_t* pixels, unsigned int width, unsigned int height);

} // namespace hx::priv
