/*
 * Reads a binary file as a stream of bytes, its size measured once at opening.
 */
#include "audio/FileInputStream.hpp"

namespace hx::priv
{

bool FileInputStream::open(const std::filesystem::path& name)
{
    file.open(name, std::ios::binary);
    return measure();
}

bool FileInputStream::measure()
{
    if (!file.is_open())
        return false;
    // The offset of the end is the size; tellg gives -1 on failure, which the return rejects.
    // Seeking back lets reading start at byte 0.
    file.seekg(0, std::ios::end);
    size = static_cast<std::int64_t>(file.tellg());
    file.seekg(0);
    return size >= 0 && static_cast<bool>(file);
}

std::int64_t FileInputStream::read(void* data, std::int64_t count)
{
    if (count <= 0)
        return 0;
    file.read(static_cast<char*>(data), static_cast<std::streamsize>(count));
    const std::int64_t n = static_cast<std::int64_t>(file.gcount());
    // A short read sets the end and fail bits; later seeks must still work.
    if (!file)
        file.clear();
    return n;
}

std::int64_t FileInputStream::seek(std::int64_t position)
{
    // A stream still marked as failed would refuse to seek, so old errors go first and the result
    // reflects this seek alone.
    file.clear();
    file.seekg(static_cast<std::streamoff>(position));
    return file ? position : -1;
}

std::int64_t FileInputStream::tell()
{
    return static_cast<std::int64_t>(file.tellg());
}

std::int64_t FileInputStream::getSize()
{
    return size;
}

} // namespace hx::priv
