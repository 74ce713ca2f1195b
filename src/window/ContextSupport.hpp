#pragma once

// What the graphics module needs of the context machinery beyond the window
// module's public headers; the only private window header it includes.
#include <cstddef>
#include <cstring>
#include <functional>

namespace hx::priv
{

// Runs work with a temporary context of its own current, so that the answer
// does not depend on the caller's context, then makes the caller's context
// current again: the temporary one's end alone would leave the thread on its
// internal context, moving the caller's drawing there.
void withOwnContext(const std::function<void()>& work);

// Runs work, then makes the caller's context current again if work left another
// one current (drawing collected for another target activates that target).
void keepingCurrentContext(const std::function<void()>& work);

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
