#include "window/ContextSupport.hpp"

#include "window/GlContext.hpp"

#include <halvex/window/Context.hpp>

namespace hx::priv
{

void withOwnContext(const std::function<void()>& work)
{
    GlContext* previous = GlContext::getActiveContext();
    {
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
    if (previous && (GlContext::getActiveContext() != previous))
        previous->setActive(true);
}

} // namespace hx::priv
