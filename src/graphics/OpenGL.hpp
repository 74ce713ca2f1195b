#pragma once

// The OpenGL headers of the platform: gl.h needs the Win32 calling-convention
// macros, glext.h brings the constants and typedefs past OpenGL 1.1.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>
