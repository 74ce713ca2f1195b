#pragma once

// An input stream over bytes held in memory, for the loaders' stream paths;
// its switches make it misbehave the ways a user's stream may.
#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport
{

class BytesStream : public hx::InputStream
{
public:
    explicit BytesStream(std::string bytes) : data(std::move(bytes)) {}

    std::int64_t read(void* destination, std::int64_t count) override
    {
        ++reads;
        if (failReads)
            return -1;
        const std::int64_t available = static_cast<std::int64_t>(data.size()) - position;
        const std::int64_t n = std::max<std::int64_t>(0, std::min(count, available));
        std::memcpy(destination, data.data() + position, static_cast<std::size_t>(n));
        position += n;
        return n;
    }

    std::int64_t seek(std::int64_t to) override
    {
        position =
            std::min<std::int64_t>(std::max<std::int64_t>(to, 0), static_cast<std::int64_t>(data.size()));
        return seekResult ? *seekResult : position;
    }

    std::int64_t tell() override { return position; }
    std::int64_t getSize() override
    {
        return reportedSize ? *reportedSize : static_cast<std::int64_t>(data.size());
    }

    std::string data;
    std::int64_t position = 0;
    int reads = 0;
    // Every read fails.
    bool failReads = false;
    // What seek and getSize report instead of the truth, when set.
    const std::int64_t* seekResult = nullptr;
    const std::int64_t* reportedSize = nullptr;
};

} // namespace testsupport
