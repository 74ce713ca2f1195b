#pragma once

#include <halvex/system/NonCopyable.hpp>
#include <halvex/window/ContextSettings.hpp>
#include <halvex/window/GlResource.hpp>

#include <memory>

namespace hx
{

namespace priv
{
class GlContext;
}

// The generic function pointer type: every OpenGL entry point is cast to it and
// back to its own type by the caller.
using GlFunctionPointer = void (*)();

// A standalone OpenGL context, sharing its objects with every other context;
// for OpenGL work on a thread or without a window.
//
// A context may be destroyed while another thread has it current: that thread
// stops counting it as current (its next activation, or the library's next need
// of a context there, makes another one current), and the driver's handle is
// deleted once the thread has let go of it.
class Context : GlResource, NonCopyable
{
public:
    // A context on a hidden 1x1 window with default settings, made current.
    Context();

    // An off-screen context of the given size, made current; a result that
    // falls short of settings is reported as a warning.
    Context(const ContextSettings& settings, unsigned int width, unsigned int height);

    ~Context();

    // Deactivating makes the thread's internal context current, so the thread
    // is never left without one. Returns whether the requested state holds.
    bool setActive(bool active);

    // The address of an OpenGL or WGL entry point, or null when it is unknown.
    static GlFunctionPointer getFunction(const char* name);

private:
    std::unique_ptr<priv::GlContext> context;
};

} // namespace hx
