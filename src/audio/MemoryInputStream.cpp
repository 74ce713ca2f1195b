/*
 * Serves a caller's memory block as a stream, with an offset that stays between 0 and the size.
 */
#include "audio/MemoryInputStream.hpp"

#include <algorithm>
#include <cstring>

namespace hx::priv
{

MemoryInputStream::MemoryInputStream(const void* data, std::size_t size)
    : data(static_cast<const unsigned char*>(data)), size(static_cast<std::int64_t>(size)), offset(0)
{
}

std::int64_t MemoryInputStream::read(void* target, std::int64_t count)
{
    // With size 10 and offset 8, asking for 5 bytes gives 2. A negative count gives 0.
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, size - offset));
    if (n > 0)
        std::memcpy(target, data + offset, static_cast<std::size_t>(n));
    offset += n;
    return n;
}

std::int64_t MemoryInputStream::seek(std::int64_t position)
{
    // The position just past the last byte is allowed; reading there returns 0.
    if (position < 0 || position > size)
        return -1;
    offset = position;
    return offset;
}

std::int64_t MemoryInputStream::tell()
{
    return offset;
}

std::int64_t MemoryInputStream::getSize()
{
    return size;
}

} // namespace hx::priv
