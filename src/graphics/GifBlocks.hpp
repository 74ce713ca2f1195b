#pragma once

#include <cstddef>
#include <cstdint>

namespace hx::priv
{

bool startsLikeGif(const std::uint8_t* head, std::size_t count);

// Walks the blocks of a GIF to its trailer before the decoder sees it, which
// reads the first frame only and would take a file cut after it for whole;
// null when it may go on, else the reason. A block of an unknown kind ends the
// walk: what follows is not the decoder's either.
const char* checkGifBlocks(const std::uint8_t* bytes, std::size_t count);

} // namespace hx::priv
