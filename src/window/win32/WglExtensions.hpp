#pragma once

#include <windows.h>

#include <GL/gl.h>
#include <GL/wglext.h>

// Availability of the WGL extensions the library uses: 0 when the driver does
// not advertise it, 1 when it does and every entry point was found, 1 + n with
// n entry points missing. Test for 1 exactly.
extern int hxwgl_ext_EXT_swap_control;
extern int hxwgl_ext_ARB_multisample;
extern int hxwgl_ext_ARB_pixel_format;
extern int hxwgl_ext_ARB_create_context;
extern int hxwgl_ext_ARB_create_context_profile;

extern PFNWGLCREATECONTEXTATTRIBSARBPROC hx_ptrc_wglCreateContextAttribsARB;
extern PFNWGLCHOOSEPIXELFORMATARBPROC hx_ptrc_wglChoosePixelFormatARB;
extern PFNWGLGETPIXELFORMATATTRIBFVARBPROC hx_ptrc_wglGetPixelFormatAttribfvARB;
extern PFNWGLGETPIXELFORMATATTRIBIVARBPROC hx_ptrc_wglGetPixelFormatAttribivARB;
extern PFNWGLGETSWAPINTERVALEXTPROC hx_ptrc_wglGetSwapIntervalEXT;
extern PFNWGLSWAPINTERVALEXTPROC hx_ptrc_wglSwapIntervalEXT;

// Resets every flag, then reads the driver's extension string for dc and loads
// what it names. Returns 0 when the string cannot be obtained, else 1.
int hxwgl_LoadFunctions(HDC dc);

// Resets every flag, then sets the flag and loads the entry points of each
// known extension named in a space-separated list. A token of 256 characters
// or more ends the walk.
void hxwgl_LoadFromString(const char* extensions);
