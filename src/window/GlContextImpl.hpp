#pragma once

// The platform's context, which the bookkeeping of GlContext creates: its
// constructors for a hidden window, a window and an off-screen surface, and its
// static hooks getFunction, watchThreadEnd, releaseThread and deleteDeferred.
#include "window/win32/WglContext.hpp"

namespace hx::priv
{

using GlContextImpl = WglContext;

} // namespace hx::priv
