#pragma once

#include "window/GlContext.hpp"

#include <halvex/window/WindowHandle.hpp>

// Under STRICT these are the Win32 HDC and HGLRC; declaring them here keeps
// <windows.h> out of the portable code that creates contexts.
struct HDC__;
struct HGLRC__;
struct tagPIXELFORMATDESCRIPTOR;

namespace hx::priv
{

// An OpenGL context on WGL: on the window of a WindowImpl, or on a hidden
// window of its own (the shared context, the internal contexts, off-screen
// contexts). Every context except the first shares its objects with `shared`.
class WglContext : public GlContext
{
public:
    using DeviceContext = HDC__*;
    using RenderingContext = HGLRC__*;

    // Hidden 1x1 window, default settings.
    explicit WglContext(WglContext* shared);

    WglContext(WglContext* shared, const ContextSettings& settings, const WindowImpl* owner,
               unsigned int bitsPerPixel);

    // Off-screen: a hidden window of the given size.
    WglContext(WglContext* shared, const ContextSettings& settings, unsigned int width, unsigned int height);

    ~WglContext() override;

    void display() override;

    void setVerticalSyncEnabled(bool enabled) override;

    // The address of an entry point; OpenGL 1.1 functions, which WGL does not
    // hand out, come from opengl32 itself. Null when unknown.
    static GlFunctionPointer getFunction(const char* name);

    // The best pixel format of dc for the request, 0 if there is none.
    static int selectBestPixelFormat(DeviceContext dc, unsigned int bitsPerPixel,
                                     const ContextSettings& settings);

    // Has GlContext::threadEnded(record) called on this thread when it ends,
    // for std::thread and plain Win32 threads alike.
    static void watchThreadEnd(void* record);

    // Lets go of the calling thread's current WGL context, and deletes the
    // handles that waited for it; for a thread that ends.
    static void releaseThread();

    // Deletes the handles of destroyed contexts that another thread still had
    // current, once none has.
    static void deleteDeferred();

    // Test hook: the WGL rendering context; null if creation failed.
    RenderingContext getHandle() const { return context; }

protected:
    bool makeCurrent() override;

private:
    void createContext(WglContext* shared, unsigned int bitsPerPixel, const ContextSettings& requested);

    // Records in settings the depth, stencil and samples that format offers.
    void recordFormat(int format, const tagPIXELFORMATDESCRIPTOR& descriptor);

    // The newest way the driver offers, stepping down from the requested
    // version and flags until a context is made.
    void createRenderingContext(RenderingContext sharedHandle, const ContextSettings& requested);

    // The attribute list for the version and flags now in settings; drops the
    // flags, with a warning, where the driver cannot select a profile.
    void fillAttributes(int (&attributes)[9]);

    void createHiddenWindow(unsigned int width, unsigned int height);

    WindowHandle window = nullptr;
    DeviceContext deviceContext = nullptr;
    RenderingContext context = nullptr;
    bool ownsWindow = false;
};

// Runs the WGL extension loader once per process, on the first call.
void ensureExtensionsInit(WglContext::DeviceContext dc);

} // namespace hx::priv
