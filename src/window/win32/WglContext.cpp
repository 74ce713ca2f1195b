/*
 * Creates, uses and destroys OpenGL contexts through WGL. A constructor obtains a window and its
 * device context, then createContext picks a pixel format, records in settings what that format
 * offers, sets it and makes the rendering context; a failure on the way leaves the handle null,
 * which makeCurrent and display check for. The extension flags and pointers are process-wide and
 * are loaded once, when a context with a shared one is created or vertical sync is first set.
 * Handles that cannot be deleted yet wait in one locked list, which is tried again as threads
 * switch contexts or end.
 */
#include "window/win32/WglContext.hpp"

#include "system/win32/Win32Error.hpp"
#include "window/WindowImpl.hpp"
#include "window/win32/DpiAwareness.hpp"
#include "window/win32/WglExtensions.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>
#include <halvex/system/String.hpp>
#include <halvex/window/VideoMode.hpp>

#include <windows.h>

#include <GL/gl.h>
#include <GL/wglext.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <vector>

namespace
{

// Call this directly after the failed system call: the error code is read here, and another call
// in between could replace it.
void writeCannotCreate(const char* prefix)
{
    hx::priv::writeWin32Error(prefix, GetLastError());
    hx::err() << "Cannot create OpenGL context" << std::endl;
}

// Contexts on a hidden window get no depth from their creator, so they ask for the desktop's.
unsigned int desktopDepth()
{
    return hx::VideoMode::getDesktopMode().bitsPerPixel;
}

// WGL refuses to delete a context that another thread has current. Such a
// handle waits here until that thread makes another one current or ends.
hx::Mutex deferredMutex;
// Guarded by deferredMutex. The destructor adds handles and deleteDeferred removes them.
std::vector<HGLRC> deferred;
// Tells whether deferred holds anything, so that makeCurrent and releaseThread take the lock only
// when there is work. It is written with deferredMutex held, which keeps it in step with the list.
std::atomic<bool> anyDeferred(false);

// NOTE: a fiber-local slot, because its callback runs on the ending thread for
// std::thread and plain Win32 threads alike. A C++ thread_local destructor runs
// there too under MinGW, but after the runtime has freed the thread's other
// thread_local values.
void NTAPI onThreadEnd(void* record)
{
    // The record is whatever watchThreadEnd stored in the slot for this thread; null means there
    // is nothing to report.
    if (record)
        hx::priv::GlContext::threadEnded(record);
}

DWORD threadEndSlot()
{
    // One slot serves the whole process. A failed allocation is kept too, as FLS_OUT_OF_INDEXES,
    // and watchThreadEnd then does nothing.
    static const DWORD index = FlsAlloc(&onThreadEnd);
    return index;
}

} // namespace

namespace hx::priv
{

// The first call needs a context current on the calling thread, because wglGetProcAddress finds
// nothing without one.
void ensureExtensionsInit(WglContext::DeviceContext dc)
{
    static bool initialized = false;
    if (!initialized)
    {
        // A load that fails is not repeated: the flags stay 0 and the code that tests them takes
        // its paths without extensions.
        initialized = true;
        hxwgl_LoadFunctions(dc);
    }
}

// If the hidden window or its device context cannot be had, creation is skipped and the object
// lives on with a null handle. The other two constructors behave the same way.
WglContext::WglContext(WglContext* shared)
{
    ownsWindow = true;
    createHiddenWindow(1, 1);
    if (deviceContext)
        createContext(shared, desktopDepth(), ContextSettings());
}

WglContext::WglContext(WglContext* shared, const ContextSettings& requested, const WindowImpl* owner,
                       unsigned int bitsPerPixel)
{
    // The window belongs to owner. The destructor gives back the device context taken here but
    // does not destroy the window.
    ownsWindow = false;
    window = owner ? owner->getSystemHandle() : nullptr;
    // GetDC(NULL) would be the whole screen's device context: a window that
    // failed to open must not get a pixel format set on the desktop.
    if (window)
        deviceContext = GetDC(window);
    if (deviceContext)
        createContext(shared, bitsPerPixel, requested);
}

WglContext::WglContext(WglContext* shared, const ContextSettings& requested, unsigned int width,
                       unsigned int height)
{
    ownsWindow = true;
    createHiddenWindow(width, height);
    if (deviceContext)
        createContext(shared, desktopDepth(), requested);
}

// Tears down in the reverse order of creation: the rendering context, then the device context,
// then the window if it is this object's own.
WglContext::~WglContext()
{
    if (context)
    {
        // Only the calling thread's current context can be released from here; one that is current
        // elsewhere is handled below.
        if (wglGetCurrentContext() == context)
            wglMakeCurrent(nullptr, nullptr);
        // The second test singles out the failure that waiting can cure. A handle that failed to
        // delete for another reason is not queued.
        if (!wglDeleteContext(context) && isCurrentOnAnotherThread())
        {
            // The handle outlives this object in the list, and a later deleteDeferred on some
            // thread frees it.
            Lock lock(deferredMutex);
            deferred.push_back(context);
            anyDeferred.store(true);
        }
    }
    if (deviceContext)
        ReleaseDC(window, deviceContext);
    if (window && ownsWindow)
        DestroyWindow(window);
}

// Does nothing for a context whose creation failed.
void WglContext::display()
{
    if (deviceContext && context)
        SwapBuffers(deviceContext);
}

// The swap interval applies to the context current on the calling thread, so this one should be
// current when it is called.
void WglContext::setVerticalSyncEnabled(bool enabled)
{
    ensureExtensionsInit(deviceContext);

    if (hxwgl_ext_EXT_swap_control == 1)
    {
        // An interval of 1 waits for one vertical blank per swap, 0 does not wait.
        if (hx_ptrc_wglSwapIntervalEXT(enabled ? 1 : 0) == FALSE)
            err() << "Setting vertical sync failed" << std::endl;
    }
    else
    {
        // The missing extension is reported once per process, not at each call.
        static bool warned = false;
        if (!warned)
        {
            err() << "Setting vertical sync not supported" << std::endl;
            warned = true;
        }
    }
}

bool WglContext::makeCurrent()
{
    // A context whose creation failed reports false here instead of passing null to WGL, where a
    // null context would release the current one.
    if (!deviceContext || !context)
        return false;
    if (wglMakeCurrent(deviceContext, context) == FALSE)
        return false;
    // This thread may just have let go of a handle that waited for it.
    if (anyDeferred.load())
        deleteDeferred();
    return true;
}

// Setting the slot again on the same thread replaces the earlier record. Without a free slot the
// thread's end goes unnoticed.
void WglContext::watchThreadEnd(void* record)
{
    if (threadEndSlot() != FLS_OUT_OF_INDEXES)
        FlsSetValue(threadEndSlot(), record);
}

void WglContext::releaseThread()
{
    // The release must come before deleteDeferred, since a waiting handle that is still current on
    // this thread could not be deleted otherwise.
    if (wglGetCurrentContext())
        wglMakeCurrent(nullptr, nullptr);
    if (anyDeferred.load())
        deleteDeferred();
}

void WglContext::deleteDeferred()
{
    // The lock is held over the whole walk, so two threads cannot try to delete the same handle. A
    // successful deletion is what removes a handle from the list.
    Lock lock(deferredMutex);
    // Those still current on some thread stay for a later turn.
    deferred.erase(std::remove_if(deferred.begin(), deferred.end(),
                                  [](HGLRC handle) { return wglDeleteContext(handle) != FALSE; }),
                   deferred.end());
    anyDeferred.store(!deferred.empty());
}

GlFunctionPointer WglContext::getFunction(const char* name)
{
    // NOTE: some drivers return small integers or -1 instead of null on failure.
    const PROC address = wglGetProcAddress(name);
    // Compared as a signed integer so that the value -1 can be recognised along with 0 to 3.
    const std::intptr_t value = reinterpret_cast<std::intptr_t>(address);
    if (value != 0 && value != 1 && value != 2 && value != 3 && value != -1)
        return reinterpret_cast<GlFunctionPointer>(address);

    // wglGetProcAddress knows only extension functions; 1.1 lives in opengl32.
    static HMODULE module = nullptr;
    // A module that is not found stays null and is looked up again on the next call.
    // GetModuleHandleA adds no reference, so there is nothing to free.
    if (!module)
    {
        module = GetModuleHandleA("OpenGL32.dll");
        if (!module)
            return nullptr;
    }
    return reinterpret_cast<GlFunctionPointer>(GetProcAddress(module, name));
}

// Scores the formats that the ARB extension lists and takes the lowest score. Without that
// extension, or when it yields nothing, the choice is left to ChoosePixelFormat.
int WglContext::selectBestPixelFormat(DeviceContext dc, unsigned int bitsPerPixel,
                                      const ContextSettings& settings)
{
    int bestFormat = 0;

    if (hxwgl_ext_ARB_pixel_format == 1)
    {
        // Pairs of attribute and required value, ended by 0. Depth, stencil and samples are left
        // out, so that a format lacking them is scored lower in preference instead of being
        // excluded.
        const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                                  GL_TRUE,
                                  WGL_SUPPORT_OPENGL_ARB,
                                  GL_TRUE,
                                  WGL_DOUBLE_BUFFER_ARB,
                                  GL_TRUE,
                                  WGL_PIXEL_TYPE_ARB,
                                  WGL_TYPE_RGBA_ARB,
                                  0};
        int formats[512];
        UINT count = 0;
        const bool chosen =
            hx_ptrc_wglChoosePixelFormatARB(dc, attributes, nullptr, 512, formats, &count) != FALSE;

        if (chosen && count > 0)
        {
            int bestScore = INT_MAX;
            // The driver may count more matches than the array can hold, so the index is bounded
            // by both.
            for (UINT i = 0; i < count && i < 512; ++i)
            {
                const int names[] = {WGL_RED_BITS_ARB,    WGL_GREEN_BITS_ARB, WGL_BLUE_BITS_ARB,
                                     WGL_ALPHA_BITS_ARB,  WGL_DEPTH_BITS_ARB, WGL_STENCIL_BITS_ARB,
                                     WGL_ACCELERATION_ARB};
                int values[7] = {};
                if (hx_ptrc_wglGetPixelFormatAttribivARB(dc, formats[i], 0, 7, names, values) == FALSE)
                {
                    // A failed query ends the search, but the best format found so far still
                    // counts.
                    writeWin32Error("Failed to retrieve pixel format information: ", GetLastError());
                    break;
                }

                // Stays 0 when multisampling is unavailable, so a request for samples is scored
                // against none.
                int samples = 0;
                if (hxwgl_ext_ARB_multisample == 1)
                {
                    const int sampleNames[] = {WGL_SAMPLE_BUFFERS_ARB, WGL_SAMPLES_ARB};
                    int sampleValues[2] = {};
                    if (hx_ptrc_wglGetPixelFormatAttribivARB(dc, formats[i], 0, 2, sampleNames,
                                                             sampleValues) == FALSE)
                    {
                        writeWin32Error("Failed to retrieve pixel format multisampling information: ",
                                        GetLastError());
                        break;
                    }
                    // The sample count has meaning only if the format has a sample buffer.
                    samples = sampleValues[0] ? sampleValues[1] : 0;
                }

                // The colour depth passed is the sum of the four channels: 8 + 8 + 8 + 8 gives 32,
                // to set against bitsPerPixel.
                const int score =
                    evaluateFormat(bitsPerPixel, settings, values[0] + values[1] + values[2] + values[3],
                                   values[4], values[5], samples, values[6] == WGL_FULL_ACCELERATION_ARB);
                // The strict comparison keeps the earlier format when two score the same.
                if (score < bestScore)
                {
                    bestScore = score;
                    bestFormat = formats[i];
                }
            }
        }
    }

    if (bestFormat != 0)
        return bestFormat;

    // The descriptor has no field for samples, so antialiasing cannot be requested on this path.
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof(descriptor);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = static_cast<BYTE>(bitsPerPixel);
    // A depth of 32 is taken as 24 bits of colour and 8 of alpha; other depths ask for no alpha.
    descriptor.cAlphaBits = bitsPerPixel == 32 ? 8 : 0;
    descriptor.cDepthBits = static_cast<BYTE>(settings.depthBits);
    descriptor.cStencilBits = static_cast<BYTE>(settings.stencilBits);
    return ChoosePixelFormat(dc, &descriptor);
}

void WglContext::createHiddenWindow(unsigned int width, unsigned int height)
{
    // The first context comes before any window of the library's: the process
    // must be DPI-aware before it makes one.
    setProcessDpiAware();

    // Message-only: WGL accepts it, and unlike a hidden top-level window it gets
    // no broadcasts, which would otherwise wait for every thread that holds a
    // context but never pumps.
    window =
        CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_DISABLED, 0, 0, static_cast<int>(width),
                        static_cast<int>(height), HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    // deviceContext stays null, which tells the constructor to skip context creation.
    if (!window)
        return;
    ShowWindow(window, SW_HIDE);
    deviceContext = GetDC(window);
}

void WglContext::createContext(WglContext* shared, unsigned int bitsPerPixel,
                               const ContextSettings& requested)
{
    // Starts as the request and is corrected to what was obtained, first by recordFormat and then
    // by createRenderingContext.
    settings = requested;

    // The first shared context is made before any context is current, so the
    // extensions stay unknown for it and it takes the 1.1 paths.
    if (shared)
        ensureExtensionsInit(deviceContext);

    const int format = selectBestPixelFormat(deviceContext, bitsPerPixel, requested);
    if (format == 0)
    {
        writeCannotCreate("Failed to find a suitable pixel format for device context: ");
        return;
    }

    // SetPixelFormat wants a description of the chosen format, and recordFormat falls back on the
    // same one.
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof(descriptor);
    descriptor.nVersion = 1;
    DescribePixelFormat(deviceContext, format, sizeof(descriptor), &descriptor);
    recordFormat(format, descriptor);

    // Must come before the rendering context is made, which takes its format from the device
    // context. Windows lets a window's pixel format be set only once.
    if (SetPixelFormat(deviceContext, format, &descriptor) == FALSE)
    {
        writeCannotCreate("Failed to set pixel format for device context: ");
        return;
    }

    createRenderingContext(shared ? shared->context : nullptr, requested);
}

// Prefers the extension's answers, and takes depth and stencil from the descriptor if the query
// fails or the extension is absent.
void WglContext::recordFormat(int format, const PIXELFORMATDESCRIPTOR& descriptor)
{
    if (hxwgl_ext_ARB_pixel_format == 1)
    {
        const int names[] = {WGL_DEPTH_BITS_ARB, WGL_STENCIL_BITS_ARB};
        int values[2] = {};
        if (hx_ptrc_wglGetPixelFormatAttribivARB(deviceContext, format, 0, 2, names, values) != FALSE)
        {
            settings.depthBits = static_cast<unsigned int>(values[0]);
            settings.stencilBits = static_cast<unsigned int>(values[1]);
        }
        else
        {
            writeWin32Error("Failed to retrieve pixel format information: ", GetLastError());
            settings.depthBits = descriptor.cDepthBits;
            settings.stencilBits = descriptor.cStencilBits;
        }

        // Cleared first, so that a request for samples does not remain in settings when the format
        // has none or the query fails.
        settings.antialiasingLevel = 0;
        if (hxwgl_ext_ARB_multisample == 1)
        {
            const int sampleNames[] = {WGL_SAMPLE_BUFFERS_ARB, WGL_SAMPLES_ARB};
            int sampleValues[2] = {};
            if (hx_ptrc_wglGetPixelFormatAttribivARB(deviceContext, format, 0, 2, sampleNames,
                                                     sampleValues) != FALSE)
                settings.antialiasingLevel = sampleValues[0] ? static_cast<unsigned int>(sampleValues[1]) : 0;
            else
                writeWin32Error("Failed to retrieve pixel format multisampling information: ",
                                GetLastError());
        }
    }
    else
    {
        settings.depthBits = descriptor.cDepthBits;
        settings.stencilBits = descriptor.cStencilBits;
        settings.antialiasingLevel = 0;
    }
}

// Fills pairs of name and value ended by 0. The longer list uses all 9 elements; the shorter uses
// 5 and leaves the rest as the caller zeroed them.
void WglContext::fillAttributes(int (&attributes)[9])
{
    const bool core = (settings.attributeFlags & ContextSettings::CoreProfile) != 0;
    const bool debug = (settings.attributeFlags & ContextSettings::DebugContext) != 0;
    if (hxwgl_ext_ARB_create_context_profile == 1)
    {
        const int list[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                            static_cast<int>(settings.majorVersion),
                            WGL_CONTEXT_MINOR_VERSION_ARB,
                            static_cast<int>(settings.minorVersion),
                            WGL_CONTEXT_PROFILE_MASK_ARB,
                            core ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB
                                 : WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
                            WGL_CONTEXT_FLAGS_ARB,
                            debug ? WGL_CONTEXT_DEBUG_BIT_ARB : 0,
                            0};
        std::copy(std::begin(list), std::end(list), attributes);
    }
    else
    {
        if (core || debug)
        {
            err() << "Selecting a profile during context creation is not supported,"
                  << "disabling comptibility and debug" << std::endl;
            // Written back to settings, so that if creation fails the caller goes straight to the
            // next lower version instead of retrying the same one without flags.
            settings.attributeFlags = ContextSettings::Default;
        }
        const int list[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, static_cast<int>(settings.majorVersion),
                            WGL_CONTEXT_MINOR_VERSION_ARB, static_cast<int>(settings.minorVersion), 0};
        std::copy(std::begin(list), std::end(list), attributes);
    }
}

// With profiles available, a request for 3.2 core that keeps failing tries 3.2 core, 3.2 plain,
// 3.1 core, 3.1 plain, 3.0 core, 3.0 plain, then 2.9 core and so on. After 1.0 the major version
// becomes 0, which selects wglCreateContext and so ends the loop.
void WglContext::createRenderingContext(RenderingContext sharedHandle, const ContextSettings& requested)
{
    while (!context)
    {
        if (settings.majorVersion != 0 && hxwgl_ext_ARB_create_context == 1)
        {
            int attributes[9] = {};
            fillAttributes(attributes);
            context = hx_ptrc_wglCreateContextAttribsARB(deviceContext, sharedHandle, attributes);
            if (!context)
            {
                // Step down: the same version without flags first, then the
                // previous version with the requested flags again.
                if (settings.attributeFlags != ContextSettings::Default)
                {
                    settings.attributeFlags = ContextSettings::Default;
                }
                else if (settings.minorVersion != 0)
                {
                    --settings.minorVersion;
                    settings.attributeFlags = requested.attributeFlags;
                }
                else
                {
                    // The minor version restarts at 9 so that no existing release of the lower
                    // major version is passed over; numbers that do not exist simply fail.
                    settings.minorVersion = 9;
                    --settings.majorVersion;
                    settings.attributeFlags = requested.attributeFlags;
                }
            }
        }
        else
        {
            // This path cannot ask for a version, so settings no longer holds the requested one.
            settings.majorVersion = 1;
            settings.minorVersion = 1;
            settings.attributeFlags = ContextSettings::Default;

            context = wglCreateContext(deviceContext);
            if (!context)
            {
                // context stays null; this is the last resort, so there is nothing further to try.
                writeWin32Error("Failed to create an OpenGL context for this window: ", GetLastError());
                return;
            }

            if (sharedHandle)
            {
                // One mutex for all contexts, so that calls to wglShareLists do not overlap.
                // Sharing is done right after creation, while the new context has no objects of
                // its own.
                static Mutex mutex;
                Lock lock(mutex);
                // A failure here is only reported: the context is kept but shares nothing.
                if (wglShareLists(sharedHandle, context) == FALSE)
                    writeWin32Error("Failed to share the OpenGL context: ", GetLastError());
            }
            return;
        }
    }
}

} // namespace hx::priv
