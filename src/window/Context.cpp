#include <halvex/window/Context.hpp>

#include "window/GlContext.hpp"

namespace hx
{

Context::Context() : context(priv::GlContext::create())
{
    context->setActive(true);
}

Context::Context(const ContextSettings& settings, unsigned int width, unsigned int height)
    : context(priv::GlContext::create(settings, width, height))
{
    context->setActive(true);
}

// The context goes first: its destructor hands the thread back to the internal
// context while the machinery that the base keeps alive still exists.
Context::~Context() = default;

bool Context::setActive(bool active)
{
    return context->setActive(active);
}

GlFunctionPointer Context::getFunction(const char* name)
{
    return priv::GlContext::getFunction(name);
}

} // namespace hx
