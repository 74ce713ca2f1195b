/*
 * Gives drawing code access to the calling thread's current context without exposing GlContext.
 * The queries look that context up anew and fall back to null, false or default settings when
 * there is none. The two functions that run work remember the current context first and reactivate
 * it afterwards, so work must not destroy it.
 */
#include "window/ContextSupport.hpp"

#include "window/GlContext.hpp"

#include <halvex/window/Context.hpp>

#include <utility>

namespace hx::priv
{

void withOwnContext(const std::function<void()>& work)
{
    GlContext* previous = GlContext::getActiveContext();
    {
        // The inner scope destroys this context before the previous one is reactivated, because
        // its destructor moves the thread to the internal context.
        Context context;
        work();
    }
    if (previous)
        previous->setActive(true);
}

void keepingCurrentContext(const std::function<void()>& work)
{
    GlContext* previous = GlContext::getActiveContext();
    work();
    // Skips a needless switch when work left the context alone; with none current beforehand,
    // whatever work activated stays.
    if (previous && (GlContext::getActiveContext() != previous))
        previous->setActive(true);
}

ContextAttachment* getActiveContextAttachment()
{
    GlContext* context = GlContext::getActiveContext();
    return context ? context->getAttachment() : nullptr;
}

bool setActiveContextAttachment(std::unique_ptr<ContextAttachment> attachment)
{
    GlContext* context = GlContext::getActiveContext();
    // With no context to take ownership, the attachment is destroyed along with the parameter.
    if (!context)
        return false;
    context->setAttachment(std::move(attachment));
    return true;
}

void ensureActiveContext()
{
    GlContext::ensureContext();
}

ContextSettings getActiveContextSettings()
{
    const GlContext* context = GlContext::getActiveContext();
    return context ? context->getSettings() : ContextSettings();
}

void writeSettingsShortfall(const ContextSettings& requested, const ContextSettings& obtained)
{
    GlContext::writeShortfall(requested, obtained);
}

} // namespace hx::priv
