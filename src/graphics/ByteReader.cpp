/*
 * Serves byte ranges of an encoded image, straight from memory or through one file buffer; a null
 * m_file selects memory, and both share one bounds check.
 */
#include "graphics/ByteReader.hpp"

#include <algorithm>
#include <climits>

namespace hx::priv
{

ByteReader::ByteReader(const std::uint8_t* data, std::uint64_t size)
    : m_data(data), m_size(size), m_file(nullptr), m_bufferOffset(0)
{
}

ByteReader::ByteReader(std::FILE* file) : m_data(nullptr), m_size(0), m_file(file), m_bufferOffset(0)
{
    // ftell's long is 32 bits on Windows; the decoders stop at 2^31 bytes anyway.
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long end = std::ftell(file);
        if (end > 0)
            m_size = static_cast<std::uint64_t>(end);
    }
}

std::uint64_t ByteReader::getSize() const
{
    return m_size;
}

const std::uint8_t* ByteReader::read(std::uint64_t offset, std::size_t count)
{
    // The offset is tested first so that m_size - offset cannot wrap; with 100 bytes, offset 90
    // and count 11 fail since 10 remain.
    if (count > PieceSize || offset > m_size || count > m_size - offset)
        return nullptr;
    if (!m_file)
        return m_data + offset;

    const bool buffered = (offset >= m_bufferOffset) && (offset + count <= m_bufferOffset + m_buffer.size());
    if (!buffered)
    {
        const std::uint64_t wanted = std::min<std::uint64_t>(PieceSize, m_size - offset);
        m_buffer.resize(static_cast<std::size_t>(wanted));
        m_bufferOffset = offset;
        if ((offset > static_cast<std::uint64_t>(LONG_MAX)) ||
            (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0))
        {
            // Emptied so that no later read takes the resized but unfilled bytes for file data.
            m_buffer.clear();
            return nullptr;
        }
        // Shrunk to what arrived, so after a short read the buffered test still covers real bytes
        // only.
        m_buffer.resize(std::fread(m_buffer.data(), 1, m_buffer.size(), m_file));
        if (count > m_buffer.size())
            return nullptr;
    }
    return m_buffer.data() + (offset - m_bufferOffset);
}

} // namespace hx::priv
