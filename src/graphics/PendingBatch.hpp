#pragma once

#include <atomic>

namespace hx
{

class RenderTarget;
class Shader;
class Texture;

namespace priv
{

// The render target that collects drawing on the calling thread, at most one
// per thread: a target starting to collect flushes the previous one first.
class PendingBatch
{
public:
    // The calling thread's record.
    static PendingBatch& get();

    // Draws what the thread's target has collected. The context current
    // before stays current, so a texture or shader call that flushes leaves
    // the caller's context as it found it.
    static void flush();

    // The same, only when what is collected samples the texture (any texture
    // may be sampled by a shader) or uses the shader.
    static void flushIfUses(const Texture& texture);
    static void flushIfUses(const Shader& shader);

    // Whether any thread has a target collecting: when none has, nothing
    // needs the thread's record, whose lookup costs a call with this runtime.
    static bool anyCollecting();

    // A thread that ends with drawing collected drops it: its context, and so
    // the drawing, is gone.
    ~PendingBatch();

    RenderTarget* getTarget() const { return target; }
    void collect(RenderTarget* collecting);
    // Forgets the target if it is the one collecting.
    void release(const RenderTarget* collecting);

private:
    RenderTarget* target = nullptr;
};

} // namespace priv
} // namespace hx
