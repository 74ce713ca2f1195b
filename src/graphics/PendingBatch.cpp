#include "graphics/PendingBatch.hpp"

#include "window/GlContext.hpp"

#include <halvex/graphics/RenderTarget.hpp>

namespace hx::priv
{

PendingBatch& PendingBatch::get()
{
    thread_local PendingBatch record;
    return record;
}

void PendingBatch::flush()
{
    PendingBatch& record = get();
    if (!record.target)
        return;

    GlContext* previous = GlContext::getActiveContext();
    record.target->flushBatch();
    if (previous && (GlContext::getActiveContext() != previous))
        previous->setActive(true);
}

void PendingBatch::flushIfUses(const Texture& texture)
{
    const RenderTarget* target = get().target;
    if (target && ((target->batch.texture == &texture) || target->batch.shader))
        flush();
}

void PendingBatch::flushIfUses(const Shader& shader)
{
    const RenderTarget* target = get().target;
    if (target && (target->batch.shader == &shader))
        flush();
}

PendingBatch::~PendingBatch()
{
    if (target)
    {
        target->batch.count = 0;
        target->batch.owner = nullptr;
    }
}

} // namespace hx::priv
