#pragma once

#include <windows.h>

namespace hx::priv
{

class WindowImplWin32;

// Which object answers for a native window of the library's class. The window
// procedure asks on every message, so the answer is remembered per thread.
//
// NOTE: GetWindowLongPtrW costs about a third of a bare SendMessageW under
// Wine, so each thread remembers the object it last found for a window. Any
// object starting or ceasing to answer for a native window bumps the
// generation, which retires every remembered pair; a dying native window
// retires its own, since its handle value may come back. Adopted windows carry
// their object in their subclass entry instead and never come here.
namespace windowLookup
{

// The object stored in the window's user data, or null.
WindowImplWin32* find(HWND handle);

// Some object started or ceased to answer for a native window.
void changed();

// Bumped by every change; equal values mean that no object came or went.
unsigned int generation();

// Called as the window dies, while its handle value is still its own.
void forget(HWND handle);

} // namespace windowLookup

} // namespace hx::priv
