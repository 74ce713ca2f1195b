#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace hx::priv
{

// The bytes of an encoded image, in memory or in an open file, read a piece at
// a time by the checks that walk a file's structure before a decoder sees it.
// From memory no byte is copied; from a file, pieces come from one buffer that
// is refilled only when a read leaves it.
class ByteReader
{
public:
    // The largest piece one read may ask for.
    static constexpr std::size_t PieceSize = 65536;

    ByteReader(const std::uint8_t* data, std::uint64_t size);

    // The file's size is taken once, here; a file that reports none reads as
    // empty. The file position is the reader's while it is used.
    explicit ByteReader(std::FILE* file);

    std::uint64_t getSize() const;

    // The count bytes (at most PieceSize) at offset, valid until the next read;
    // null when the data does not hold them all.
    const std::uint8_t* read(std::uint64_t offset, std::size_t count);

private:
    const std::uint8_t* m_data;
    std::uint64_t m_size;
    std::FILE* m_file;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_bufferOffset;
};

} // namespace hx::priv
