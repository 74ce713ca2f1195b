#pragma once

#include <halvex/system/NonCopyable.hpp>

namespace hx::priv
{

// Saves the 2D texture binding and restores it at the end of the scope. It
// expects a current context and makes none.
class TextureSaver : NonCopyable
{
public:
    TextureSaver();
    ~TextureSaver();

private:
    int textureBinding;
};

} // namespace hx::priv
