#include "graphics/GLExtensions.hpp"

#include "graphics/GLLoader.hpp"

#include <halvex/system/Err.hpp>

namespace hx::priv
{

void ensureExtensionsInit()
{
    static bool initialized = false;
    if (initialized)
        return;

    hxogl_LoadFunctions();

    if (!hxogl_IsVersionGEQ(1, 1))
    {
        err() << "halvex-graphics requires support for OpenGL 1.1 or greater" << std::endl;
        err() << "Ensure that hardware acceleration is enabled if available" << std::endl;
    }

    // Also after a failed check: the loader and the warning run at most once.
    initialized = true;
}

} // namespace hx::priv
