#include <halvex/graphics/RenderStates.hpp>

namespace hx
{

// Built from the six values rather than copied from BlendAlpha, and constexpr
// so that it is constant-initialised: nothing here depends on the order in
// which files are initialised.
constexpr RenderStates RenderStates::Default(BlendMode(BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha,
                                                       BlendMode::Add, BlendMode::One,
                                                       BlendMode::OneMinusSrcAlpha, BlendMode::Add),
                                             Transform(), nullptr, nullptr);

} // namespace hx
