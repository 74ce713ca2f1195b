/*
 * Counts the living GlResource objects under a mutex, so that the first sets up the shared OpenGL
 * state and the last tears it down.
 */
#include <halvex/window/GlResource.hpp>

#include "window/GlContext.hpp"

#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>

namespace
{

hx::Mutex mutex;
unsigned int count = 0;

} // namespace

namespace hx
{

GlResource::GlResource()
{
    {
        Lock lock(mutex);
        if (count == 0)
            priv::GlContext::globalInit();
        ++count;
    }

    priv::GlContext::ensureContext();
}

// Delegates so that a copy is counted too, matching the decrement in its destructor.
GlResource::GlResource(const GlResource&) : GlResource() {}

GlResource::~GlResource()
{
    Lock lock(mutex);
    --count;
    if (count == 0)
        priv::GlContext::globalCleanup();
}

void GlResource::ensureGlContext()
{
    priv::GlContext::ensureContext();
}

} // namespace hx
