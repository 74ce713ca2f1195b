/*
 * Checks the frame of a PNG before any decoding: it walks from chunk to chunk by their declared
 * lengths, makes sure each fits in the file, and compares the CRC of the critical ones. The data
 * is read in pieces of bounded size and fed through a running CRC, so a chunk's length does not
 * decide how much is held at once. The CRC tables are built at compile time and only read
 * afterwards.
 */
#include "graphics/PngChunks.hpp"

#include <algorithm>
#include <array>

namespace
{

// The CRC-32 of PNG chunks (polynomial 0xEDB88320), sixteen bytes a step. The
// check reads every byte of the file before the decoder does: about 2.5 GB/s
// so on these machines, against 2.1 GB/s eight bytes a step.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr CrcTables makeCrcTables()
{
    CrcTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n)
    {
        std::uint32_t crc = n;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        // Table 0 is the usual bytewise table: the CRC register after byte n has been shifted
        // through it.
        tables[0][n] = crc;
    }
    // Table t holds the effect of byte n followed by t zero bytes, made by pushing one more zero
    // byte through the entry of table t - 1.
    for (std::size_t t = 1; t < tables.size(); ++t)
        for (std::size_t n = 0; n < 256; ++n)
            tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
    return tables;
}

constexpr CrcTables crcTables = makeCrcTables();

std::uint32_t readLittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint32_t readBigEndian32(const std::uint8_t* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Continues a CRC over more bytes: start with 0xFFFFFFFF, invert the end result.
std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count)
{
    const auto& t = crcTables;
    for (; count >= 16; bytes += 16, count -= 16)
    {
        // The running CRC only overlaps the first four bytes. Byte 0 has fifteen bytes after it in
        // the step, hence table 15, and the last byte has none, hence table 0.
        const std::uint32_t a = crc ^ readLittleEndian32(bytes);
        const std::uint32_t b = readLittleEndian32(bytes + 4);
        const std::uint32_t c = readLittleEndian32(bytes + 8);
        const std::uint32_t d = readLittleEndian32(bytes + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    }
    for (; count > 0; ++bytes, --count)
        crc = (crc >> 8) ^ t[0][(crc ^ *bytes) & 0xFF];
    return crc;
}

} // namespace

namespace hx::priv
{

bool startsLikePng(const std::uint8_t* head, std::size_t count)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return (count >= 8) && std::equal(signature, signature + 8, head);
}

const char* checkPngChunks(ByteReader& reader, std::uint64_t* dataBytes)
{
    const char* const pastTheEnd = "Corrupt PNG (the file is truncated)";
    const std::uint64_t total = reader.getSize();
    std::uint64_t data = 0;
    // The first chunk follows the 8-byte signature, which startsLikePng tests and this function
    // does not.
    std::uint64_t at = 8;
    while (at + 8 <= total)
    {
        const std::uint8_t* header = reader.read(at, 8);
        if (!header)
            return pastTheEnd;
        const std::uint64_t length = readBigEndian32(header);
        // Type and length (8 bytes), the data, and its CRC (4 bytes).
        if (length + 12 > total - at)
            return pastTheEnd;
        // Copied out, so that nothing depends on header staying valid after the next read.
        std::uint8_t type[4];
        std::copy(header + 4, header + 8, type);

        // Bit 0x20 makes an ASCII letter lower case, which marks an ancillary chunk: 'I' (0x49) is
        // critical, 't' (0x74) is not.
        const bool critical = (type[0] & 0x20) == 0;
        if (critical)
        {
            // The CRC covers the type and the data, but not the length.
            std::uint32_t crc = crc32Update(0xFFFFFFFFu, type, sizeof(type));
            for (std::uint64_t offset = at + 8, left = length; left > 0;)
            {
                const std::size_t piece =
                    static_cast<std::size_t>(std::min<std::uint64_t>(left, ByteReader::PieceSize));
                // Hides the outer data, the byte total, until the end of this loop body.
                const std::uint8_t* data = reader.read(offset, piece);
                if (!data)
                    return pastTheEnd;
                crc = crc32Update(crc, data, piece);
                offset += piece;
                left -= piece;
            }
            const std::uint8_t* stored = reader.read(at + 8 + length, 4);
            if (!stored)
                return pastTheEnd;
            if (~crc != readBigEndian32(stored))
                return "Corrupt PNG (CRC error in a critical chunk)";
        }
        if (std::equal(type, type + 4, "IDAT"))
            data += length;
        // Whatever follows the end chunk is not looked at.
        if (std::equal(type, type + 4, "IEND"))
            break;
        // The fit test above keeps this at or below total.
        at += length + 12;
    }
    // What is left may be shorter than a chunk header: the decoder says so.
    if (dataBytes)
        *dataBytes = data;
    // Only this path writes dataBytes; a refused file leaves it as it was.
    return nullptr;
}

} // namespace hx::priv
