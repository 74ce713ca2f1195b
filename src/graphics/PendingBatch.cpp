/*
 * Keeps for each thread the one render target whose draws are still waiting, and counts the
 * threads that have one. While that count is zero, the flush functions return after a single
 * atomic load. Otherwise they look up the thread's record and have its target draw, which releases
 * the record and lowers the count.
 */
#include "graphics/PendingBatch.hpp"

#include "window/ContextSupport.hpp"

#include <halvex/graphics/RenderTarget.hpp>

namespace hx::priv
{

namespace
{

std::atomic<int> collecting{0};

} // namespace

bool PendingBatch::anyCollecting()
{
    // Relaxed order is enough: a thread asks about its own target, and it sees its own increment.
    return collecting.load(std::memory_order_relaxed) != 0;
}

void PendingBatch::collect(RenderTarget* newTarget)
{
    // Replacing one target by another leaves the count alone, so a single release balances it.
    if (!target)
        collecting.fetch_add(1, std::memory_order_relaxed);
    target = newTarget;
}

void PendingBatch::release(const RenderTarget* oldTarget)
{
    if (target && (target == oldTarget))
    {
        target = nullptr;
        collecting.fetch_sub(1, std::memory_order_relaxed);
    }
}

PendingBatch& PendingBatch::get()
{
    thread_local PendingBatch record;
    return record;
}

void PendingBatch::flush()
{
    if (!anyCollecting())
        return;
    PendingBatch& record = get();
    if (!record.target)
        return;

    RenderTarget* target = record.target;
    keepingCurrentContext([target] { target->flushBatch(); });
}

void PendingBatch::flushIfUses(const Texture& texture)
{
    if (!anyCollecting())
        return;
    const RenderTarget* target = get().target;
    if (target && ((target->batch.texture == &texture) || target->batch.shader))
        flush();
}

void PendingBatch::flushIfUses(const Shader& shader)
{
    if (!anyCollecting())
        return;
    const RenderTarget* target = get().target;
    if (target && (target->batch.shader == &shader))
        flush();
}

PendingBatch::~PendingBatch()
{
    if (target)
    {
        // With a count of 0 a later flushBatch returns at once, and the owner pointer must not
        // outlive this record.
        target->batch.count = 0;
        target->batch.owner = nullptr;
        release(target);
    }
}

} // namespace hx::priv
