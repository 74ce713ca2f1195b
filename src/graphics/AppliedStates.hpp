#pragma once

#include "window/ContextSupport.hpp"

#include <halvex/graphics/BlendMode.hpp>

#include <atomic>
#include <cstdint>
#include <vector>

namespace hx
{
class Vertex;
}

namespace hx::priv
{

// What the render targets have set in one OpenGL context, kept with the
// context. OpenGL state belongs to the context, not to a target: two targets
// drawing in one context (a window and a render texture borrowing its
// context) each find here what the other left, so a draw re-applies what
// differs from its own needs and nothing else.
class AppliedStates : public ContextAttachment
{
public:
    // The record of the context current on the calling thread, made on first
    // use; null when no context is current.
    static AppliedStates* ofActiveContext();

    // The record of the context current on the calling thread, if it has one.
    static AppliedStates* ofActiveContextIfMade();

    // Deletes a framebuffer name of the context whose record has the id: now
    // when that context is current here, otherwise the next time a render
    // target uses it; not at all when it is gone, its names with it.
    static void deleteFramebuffer(std::uint64_t contextId, unsigned int name);

    // Whether the context whose record had the id still exists.
    static bool exists(std::uint64_t contextId);

    ~AppliedStates() override;

    // The context's own framebuffer is what its window draws into.
    void onWindowActivation() override;

    // Never reused, unlike an address: what framebuffer names are kept by.
    std::uint64_t getId() const { return id; }

    // Binds the framebuffer (0, the context's own) unless it is bound already.
    void bindFramebuffer(unsigned int name);
    unsigned int getFramebuffer() const { return framebuffer; }

    // The state the render targets draw with has been set up here.
    bool statesInitialized = false;
    BlendMode blendMode;
    // The cache id of the texture bound, 0 for none.
    std::uint64_t textureId = 0;
    bool modelviewIsIdentity = false;
    // Where the client arrays point; null when unknown.
    const Vertex* arraysData = nullptr;
    // The view in force (a target's view id, 0 for none): it says which target
    // set the viewport and projection, and for which of its views.
    std::uint64_t viewId = 0;

    // The target that activated itself here last, until another framebuffer is
    // bound: while this context stays current, that target's next draw need not
    // activate it again. Compared, never followed.
    const void* activeTarget = nullptr;
    bool isStillActiveFor(const void* target) const
    {
        return (activeTarget == target) && !anyOrphans.load(std::memory_order_acquire);
    }

private:
    AppliedStates();
    void deleteOrphans();
    // What OpenGL binds when the bound framebuffer is deleted.
    void ownFramebufferBound();

    std::uint64_t id = 0;
    unsigned int framebuffer = 0;
    // Names that other threads asked to delete here; under the registry's lock.
    std::vector<unsigned int> orphans;
    std::atomic<bool> anyOrphans{false};
};

} // namespace hx::priv
