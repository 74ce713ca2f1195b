#pragma once

#include <cstddef>
#include <cstring>

namespace hx::priv
{

// Calls found(name) for each name of a space-separated OpenGL or WGL extension
// list, in order; null is an empty list and empty names (doubled spaces) are
// skipped. A name longer than 255 characters ends the walk: no real extension
// name comes near that, so nothing after it is trusted.
template <typename Found>
void forEachExtensionName(const char* list, Found found)
{
    if (!list)
        return;

    const char* current = list;
    while (*current)
    {
        const char* end = std::strchr(current, ' ');
        if (!end)
            end = current + std::strlen(current);
        const std::size_t length = static_cast<std::size_t>(end - current);
        if (length > 255)
            return;

        char name[256];
        std::memcpy(name, current, length);
        name[length] = '\0';
        if (length > 0)
            found(static_cast<const char*>(name));

        if (*end == '\0')
            return;
        current = end + 1;
    }
}

} // namespace hx::priv
