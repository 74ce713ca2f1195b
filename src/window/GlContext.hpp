#pragma once

#include "window/ContextSupport.hpp"

#include <halvex/system/NonCopyable.hpp>
#include <halvex/window/Context.hpp>
#include <halvex/window/ContextSettings.hpp>

#include <memory>
#include <utility>

namespace hx::priv
{

class WindowImpl;

// An OpenGL context, and the process-wide bookkeeping behind all of them: one
// hidden shared context whose objects every other context shares, one hidden
// internal context per thread that is current whenever no user context is, and
// a per-thread record of the context made current here. A thread's internal
// context is freed when the thread ends; one that outlives the last resource
// is freed by its thread, which alone can, when it next needs a context or ends.
class GlContext : NonCopyable
{
public:
    // Called by the first and the last living GlResource.
    static void globalInit();
    static void globalCleanup();

    // Makes the thread's internal context current if no context is.
    static void ensureContext();

    // A hidden 1x1 context with default settings; the caller owns it.
    static GlContext* create();

    // An off-screen context of the given size; the caller owns it.
    static GlContext* create(const ContextSettings& settings, unsigned int width, unsigned int height);

    // A context on the owner's window; the caller owns it.
    static GlContext* create(const ContextSettings& settings, const WindowImpl* owner,
                             unsigned int bitsPerPixel);

    static GlFunctionPointer getFunction(const char* name);

    // Writes the warning that what was obtained does not fully meet the request.
    static void writeShortfall(const ContextSettings& requested, const ContextSettings& obtained);

    // The context last made current on the calling thread by this class, or null.
    static GlContext* getActiveContext();

    // Test hook: the number of context objects alive in the process, the
    // bookkeeping's own contexts included.
    static unsigned int getLiveCount();

    // Frees what the ending thread's record holds; the platform calls it on
    // that thread with the record it was handed.
    static void threadEnded(void* record);

    virtual ~GlContext();

    // What a module above keeps with the context, deleted with it.
    ContextAttachment* getAttachment() const { return attachment.get(); }
    void setAttachment(std::unique_ptr<ContextAttachment> newAttachment)
    {
        attachment = std::move(newAttachment);
    }

    // What the context really has, read back after creation.
    const ContextSettings& getSettings() const;

    // Deactivating the current context makes the thread's internal context
    // current instead. Returns whether the requested state now holds.
    bool setActive(bool active);

    // Presents the back buffer.
    virtual void display() = 0;

    virtual void setVerticalSyncEnabled(bool enabled) = 0;

protected:
    GlContext();

    virtual bool makeCurrent() = 0;

    // Whether another thread made this context current here and still has it.
    bool isCurrentOnAnotherThread() const;

    // Activates the context and reads back its real version and profile.
    void initialize();

    // Warns when what was obtained falls short of what was requested.
    void checkSettings(const ContextSettings& requested);

    // Score of a candidate pixel format, lower is better: a missing bit always
    // weighs more than any surplus, and software rendering more than anything.
    static int evaluateFormat(unsigned int bitsPerPixel, const ContextSettings& settings, int colorBits,
                              int depthBits, int stencilBits, int antialiasing, bool accelerated);

    ContextSettings settings;

private:
    static GlContext* getInternalContext();

    std::unique_ptr<ContextAttachment> attachment;
};

} // namespace hx::priv
