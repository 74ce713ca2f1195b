#pragma once

#include <halvex/graphics/RenderStates.hpp>

namespace hx
{

class RenderTarget;

// An object that knows how to draw itself into a render target.
class Drawable
{
public:
    virtual ~Drawable() = default;

protected:
    friend class RenderTarget;

    virtual void draw(RenderTarget& target, RenderStates states) const = 0;
};

} // namespace hx
