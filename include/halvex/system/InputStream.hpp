#pragma once

#include <cstdint>

namespace hx
{

// A source of bytes with random access, implemented by the application (a
// file, an archive entry, a network buffer...). Every operation returns -1 on
// error.
class InputStream
{
public:
    virtual ~InputStream() = default;

    // Reads up to size bytes into data; returns the number of bytes read.
    virtual std::int64_t read(void* data, std::int64_t size) = 0;

    // Moves to an absolute position; returns the new position.
    virtual std::int64_t seek(std::int64_t position) = 0;

    virtual std::int64_t tell() = 0;

    // Total size in bytes.
    virtual std::int64_t getSize() = 0;
};

} // namespace hx
