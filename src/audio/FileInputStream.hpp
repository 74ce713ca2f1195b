#pragma once

#include <halvex/system/InputStream.hpp>

#include <filesystem>
#include <fstream>

namespace hx::priv
{

// Reads a file; the path opens any name (narrow names are turned into paths by
// ansiFileName first).
class FileInputStream : public InputStream
{
public:
    bool open(const std::filesystem::path& name);

    std::int64_t read(void* data, std::int64_t size) override;
    std::int64_t seek(std::int64_t position) override;
    std::int64_t tell() override;
    std::int64_t getSize() override;

private:
    bool measure();

    std::ifstream file;
    std::int64_t size = 0;
};

} // namespace hx::priv
