#include "graphics/GLExtensions.hpp"

#include "graphics/GLLoader.hpp"

#include <halvex/system/Err.hpp>

namespace hx::priv
{

void ensureExtensionsInit()
{
    // Once, by whichever thread comes first, the others waiting until it is
    // done: the loader clears every flag before it sets those the context has,
    // so a second load beside a reader makes it see none. Also after a failed
    // check: the loader and the warning run at most once.
    static const bool loaded = [] {
        hxogl_LoadFunctions();
        if (!hxogl_IsVersionGEQ(1, 1))
        {
            err() << "halvex-graphics requires support for OpenGL 1.1 or greater" << std::endl;
            err() << "Ensure that hardware acceleration is enabled if available" << std::endl;
        }
        return true;
    }();
    static_cast<void>(loaded);
}

} // namespace hx::priv
