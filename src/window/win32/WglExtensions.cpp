/*
 * Finds out which WGL extensions the driver offers and fetches their entry points.
 * hxwgl_LoadFunctions obtains the driver's extension string and passes it to hxwgl_LoadFromString,
 * which looks each name up in ExtensionMap, runs the loader found there and sets the flag. The
 * flags and pointers are globals without a lock, and the lookup goes through
 * WglContext::getFunction, so a context must be current on the calling thread.
 */
#include "window/win32/WglExtensions.hpp"

#include "system/FunctionLoader.hpp"
#include "window/ContextSupport.hpp"
#include "window/win32/WglContext.hpp"

#include <cstring>

int hxwgl_ext_EXT_swap_control = 0;
int hxwgl_ext_ARB_multisample = 0;
int hxwgl_ext_ARB_pixel_format = 0;
int hxwgl_ext_ARB_create_context = 0;
int hxwgl_ext_ARB_create_context_profile = 0;

PFNWGLCREATECONTEXTATTRIBSARBPROC hx_ptrc_wglCreateContextAttribsARB = nullptr;
PFNWGLCHOOSEPIXELFORMATARBPROC hx_ptrc_wglChoosePixelFormatARB = nullptr;
PFNWGLGETPIXELFORMATATTRIBFVARBPROC hx_ptrc_wglGetPixelFormatAttribfvARB = nullptr;
PFNWGLGETPIXELFORMATATTRIBIVARBPROC hx_ptrc_wglGetPixelFormatAttribivARB = nullptr;
PFNWGLGETSWAPINTERVALEXTPROC hx_ptrc_wglGetSwapIntervalEXT = nullptr;
PFNWGLSWAPINTERVALEXTPROC hx_ptrc_wglSwapIntervalEXT = nullptr;

namespace
{

PFNWGLGETEXTENSIONSSTRINGARBPROC hx_ptrc_wglGetExtensionsStringARB = nullptr;

using hx::priv::loadFunction;
using hx::priv::WglContext;

// Like the other loaders, returns how many of its entry points were not found, so 0 means
// complete.
int Load_EXT_swap_control()
{
    return loadFunction(hx_ptrc_wglGetSwapIntervalEXT, WglContext::getFunction, "wglGetSwapIntervalEXT") +
           loadFunction(hx_ptrc_wglSwapIntervalEXT, WglContext::getFunction, "wglSwapIntervalEXT");
}

int Load_ARB_pixel_format()
{
    return loadFunction(hx_ptrc_wglChoosePixelFormatARB, WglContext::getFunction, "wglChoosePixelFormatARB") +
           loadFunction(hx_ptrc_wglGetPixelFormatAttribfvARB, WglContext::getFunction,
                        "wglGetPixelFormatAttribfvARB") +
           loadFunction(hx_ptrc_wglGetPixelFormatAttribivARB, WglContext::getFunction,
                        "wglGetPixelFormatAttribivARB");
}

int Load_ARB_create_context()
{
    return loadFunction(hx_ptrc_wglCreateContextAttribsARB, WglContext::getFunction,
                        "wglCreateContextAttribsARB");
}

// Ties an extension's name to its flag and loader; a null loader means it has no entry points to
// fetch.
struct ExtensionEntry
{
    const char* name;
    int* flag;
    int (*loader)();
};

// To support another extension, add its row here; names not listed are ignored.
const ExtensionEntry ExtensionMap[] = {
    {"WGL_EXT_swap_control", &hxwgl_ext_EXT_swap_control, Load_EXT_swap_control},
    {"WGL_ARB_multisample", &hxwgl_ext_ARB_multisample, nullptr},
    {"WGL_ARB_pixel_format", &hxwgl_ext_ARB_pixel_format, Load_ARB_pixel_format},
    {"WGL_ARB_create_context", &hxwgl_ext_ARB_create_context, Load_ARB_create_context},
    {"WGL_ARB_create_context_profile", &hxwgl_ext_ARB_create_context_profile, nullptr},
};

void clearFlags()
{
    for (const ExtensionEntry& entry : ExtensionMap)
        *entry.flag = 0;
}

} // namespace

void hxwgl_LoadFromString(const char* extensions)
{
    clearFlags();
    hx::priv::forEachExtensionName(extensions, [](const char* name) {
        for (const ExtensionEntry& entry : ExtensionMap)
        {
            if (std::strcmp(name, entry.name) == 0)
            {
                // If one of the two swap control functions is missing, the flag becomes 1 + 1 = 2,
                // and a test for 1 fails.
                const int missing = entry.loader ? entry.loader() : 0;
                *entry.flag = 1 + missing;
                break;
            }
        }
    });
}

int hxwgl_LoadFunctions(HDC dc)
{
    // Needed although hxwgl_LoadFromString clears too: the early return below must not leave old
    // flags standing.
    clearFlags();

    // This function is itself an extension, so it has to be looked up before the string can be
    // read.
    if (loadFunction(hx_ptrc_wglGetExtensionsStringARB, WglContext::getFunction,
                     "wglGetExtensionsStringARB") != 0)
        return 0;

    hxwgl_LoadFromString(hx_ptrc_wglGetExtensionsStringARB(dc));
    return 1;
}
