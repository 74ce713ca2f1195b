/*
 * Finds out which WGL extensions the driver offers and loads their functions into global pointers.
 * hxwgl_LoadFunctions fetches the driver's extension string and hands it to hxwgl_LoadFromString,
 * which looks up each name in ExtensionMap and runs the loader found there. The flag becomes 1
 * plus the number of functions missing, and names not in the string keep the 0 of the reset.
 */
#include "window/win32/WglExtensions.hpp"

#include <halvex/window/Context.hpp>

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

// Stores the entry point and counts it as missing when it is not found.
template <typename Function>
int load(Function& pointer, const char* name)
{
    pointer = reinterpret_cast<Function>(hx::Context::getFunction(name));
    return pointer ? 0 : 1;
}

// The sum evaluates both operands, so the second function is looked up even if the first is
// missing. With one of the two absent it returns 1 and the flag becomes 2.
int Load_EXT_swap_control()
{
    return load(hx_ptrc_wglGetSwapIntervalEXT, "wglGetSwapIntervalEXT") +
           load(hx_ptrc_wglSwapIntervalEXT, "wglSwapIntervalEXT");
}

int Load_ARB_pixel_format()
{
    return load(hx_ptrc_wglChoosePixelFormatARB, "wglChoosePixelFormatARB") +
           load(hx_ptrc_wglGetPixelFormatAttribfvARB, "wglGetPixelFormatAttribfvARB") +
           load(hx_ptrc_wglGetPixelFormatAttribivARB, "wglGetPixelFormatAttribivARB");
}

int Load_ARB_create_context()
{
    return load(hx_ptrc_wglCreateContextAttribsARB, "wglCreateContextAttribsARB");
}

struct ExtensionEntry
{
    const char* name;
    int* flag;
    // Null for an extension that adds only attributes and no functions; being named is then enough
    // for a flag of 1.
    int (*loader)();
};

const ExtensionEntry ExtensionMap[] = {
    {"WGL_EXT_swap_control", &hxwgl_ext_EXT_swap_control, Load_EXT_swap_control},
    {"WGL_ARB_multisample", &hxwgl_ext_ARB_multisample, nullptr},
    {"WGL_ARB_pixel_format", &hxwgl_ext_ARB_pixel_format, Load_ARB_pixel_format},
    {"WGL_ARB_create_context", &hxwgl_ext_ARB_create_context, Load_ARB_create_context},
    {"WGL_ARB_create_context_profile", &hxwgl_ext_ARB_create_context_profile, nullptr},
};

// The function pointers keep their values, so it is the flag, not the pointer, that tells whether
// an extension may be used.
void clearFlags()
{
    for (const ExtensionEntry& entry : ExtensionMap)
        *entry.flag = 0;
}

} // namespace

void hxwgl_LoadFromString(const char* extensions)
{
    clearFlags();
    if (!extensions)
        return;

    const char* position = extensions;
    while (*position != '\0')
    {
        const char* end = std::strchr(position, ' ');
        if (!end)
            end = position + std::strlen(position);

        const std::size_t length = static_cast<std::size_t>(end - position);
        // No real extension name comes near this; a longer token means the
        // string is not what it should be, so nothing after it is trusted.
        if (length > 255)
            break;

        char token[256];
        // At most 255 characters get here, which leaves room for the terminator.
        std::memcpy(token, position, length);
        token[length] = '\0';

        // Leading, doubled or trailing spaces produce empty tokens, which are skipped.
        if (length > 0)
        {
            for (const ExtensionEntry& entry : ExtensionMap)
            {
                if (std::strcmp(token, entry.name) == 0)
                {
                    const int missing = entry.loader ? entry.loader() : 0;
                    *entry.flag = 1 + missing;
                    break;
                }
            }
        }

        // Steps over the space, or stays on the terminator so that the loop ends.
        position = (*end == ' ') ? end + 1 : end;
    }
}

int hxwgl_LoadFunctions(HDC dc)
{
    clearFlags();

    hx_ptrc_wglGetExtensionsStringARB = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(
        hx::Context::getFunction("wglGetExtensionsStringARB"));
    // The flags are already 0 here, so the caller sees no extension as available.
    if (!hx_ptrc_wglGetExtensionsStringARB)
        return 0;

    hxwgl_LoadFromString(hx_ptrc_wglGetExtensionsStringARB(dc));
    return 1;
}
