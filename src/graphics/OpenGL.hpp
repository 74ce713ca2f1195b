#pragma once

// The GL headers of Windows need the calling-convention and export macros that
// <windows.h> defines, so it must come first.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>
