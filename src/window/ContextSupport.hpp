#pragma once

// What the graphics module needs of the context machinery beyond the window
// module's public headers; the only private window header it includes.
#include <halvex/system/NonCopyable.hpp>
#include <halvex/window/ContextSettings.hpp>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>

namespace hx::priv
{

// What the graphics module keeps with one context (the state its render
// targets set there), deleted with the context; it must not call OpenGL then,
// as the context may be gone already.
class ContextAttachment : NonCopyable
{
public:
    virtual ~ContextAttachment() = default;
    // The context's window made it current for itself.
    virtual void onWindowActivation() = 0;
};

// The attachment of the context current on the calling thread; null when it
// has none, or no context is current.
ContextAttachment* getActiveContextAttachment();
// Gives the current context its attachment; false when no context is current.
bool setActiveContextAttachment(std::unique_ptr<ContextAttachment> attachment);

// Makes the thread's internal context current if no context is.
void ensureActiveContext();

// What the context current on the calling thread really has; the defaults
// when none is.
ContextSettings getActiveContextSettings();

// The warning a context's creation writes when it falls short of the request.
void writeSettingsShortfall(const ContextSettings& requested, const ContextSettings& obtained);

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
