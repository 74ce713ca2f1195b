#pragma once

#include "graphics/ByteReader.hpp"

#include <cstddef>
#include <cstdint>

namespace hx::priv
{

bool startsLikePng(const std::uint8_t* head, std::size_t count);

// Walks the chunks of a PNG before the decoder sees it; null when it may go on,
// else the reason for refusing the file.
// NOTE: this stb_image grows its buffer to a data chunk's declared length
// before it reads the chunk, so a file of a few bytes could make it ask for
// gigabytes: every chunk must fit in the data. It also never checks a CRC, so
// a damaged file decoded as if intact. A critical chunk with a wrong CRC makes
// the file unreadable by the format's rules and is refused here; ancillary
// chunks stay the decoder's to use or skip. Adds up the lengths of the image
// data chunks into dataBytes, when given.
const char* checkPngChunks(ByteReader& reader, std::uint64_t* dataBytes = nullptr);

} // namespace hx::priv
