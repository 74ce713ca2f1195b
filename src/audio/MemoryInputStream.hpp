#pragma once

#include <halvex/system/InputStream.hpp>

#include <cstddef>

namespace hx::priv
{

// Reads a block of memory that the caller keeps alive.
class MemoryInputStream : public InputStream
{
public:
    MemoryInputStream(const void* data, std::size_t size);

    std::int64_t read(void* data, std::int64_t size) override;
    std::int64_t seek(std::int64_t position) override;
    std::int64_t tell() override;
    std::int64_t getSize() override;

private:
    const unsigned char* data;
    std::int64_t size;
    std::int64_t offset;
};

} // namespace hx::priv
