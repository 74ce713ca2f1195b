#include "graphics/GifBlocks.hpp"

#include <cstring>

namespace hx::priv
{

bool startsLikeGif(const std::uint8_t* head, std::size_t count)
{
    return (count >= 6) && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

const char* checkGifBlocks(const std::uint8_t* bytes, std::size_t count)
{
    const char* const truncated = "Corrupt GIF (the file is truncated)";
    std::size_t at = 0;
    // Skips n bytes; false when the data ends first.
    const auto skip = [&](std::size_t n) {
        if (count - at < n)
            return false;
        at += n;
        return true;
    };
    // A colour table of 2^(size + 1) entries when the flags announce one.
    const auto skipTable = [&](std::uint8_t flags) {
        return (flags & 0x80) == 0 || skip(3u << ((flags & 7) + 1));
    };
    // Data sub-blocks up to the empty one.
    const auto skipSubBlocks = [&] {
        for (;;)
        {
            if (at >= count)
                return false;
            const std::size_t length = bytes[at++];
            if (length == 0)
                return true;
            if (!skip(length))
                return false;
        }
    };

    // Signature and logical screen descriptor.
    if (!skip(13) || !skipTable(bytes[10]))
        return truncated;
    for (;;)
    {
        if (at >= count)
            return truncated;
        switch (bytes[at++])
        {
        case 0x3B: // trailer
            return nullptr;
        case 0x21: // extension: its label, then its data
            if (!skip(1) || !skipSubBlocks())
                return truncated;
            break;
        case 0x2C: // image descriptor, local table, LZW code size, data
            if (!skip(9) || !skipTable(bytes[at - 1]) || !skip(1) || !skipSubBlocks())
                return truncated;
            break;
        default:
            return nullptr;
        }
    }
}

} // namespace hx::priv
