#pragma once

namespace hx::priv
{

// Looks name up with lookup (GetProcAddress, an OpenGL context's lookup) and
// stores the address in pointer, converted to the pointer's own function type.
// Returns 1 when the name is not found and 0 otherwise, so that a loader can
// sum what it missed.
template <typename Function, typename Lookup>
int loadFunction(Function& pointer, Lookup&& lookup, const char* name)
{
    // Through a generic function pointer, which converts to any other without
    // a cast-function-type warning.
    pointer = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(lookup(name)));
    return pointer ? 0 : 1;
}

} // namespace hx::priv
