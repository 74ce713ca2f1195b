#include <halvex/graphics/BlendMode.hpp>

namespace hx
{

// constexpr so that they are constant-initialised: static initialisers of
// other files may read them whatever the order of initialisation.
constexpr BlendMode BlendAlpha(BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, BlendMode::Add,
                               BlendMode::One, BlendMode::OneMinusSrcAlpha, BlendMode::Add);
constexpr BlendMode BlendAdd(BlendMode::SrcAlpha, BlendMode::One, BlendMode::Add, BlendMode::One,
                             BlendMode::One, BlendMode::Add);
constexpr BlendMode BlendMultiply(BlendMode::DstColor, BlendMode::Zero);
constexpr BlendMode BlendNone(BlendMode::One, BlendMode::Zero);

bool operator==(const BlendMode& left, const BlendMode& right)
{
    return (left.colorSrcFactor == right.colorSrcFactor) && (left.colorDstFactor == right.colorDstFactor) &&
           (left.colorEquation == right.colorEquation) && (left.alphaSrcFactor == right.alphaSrcFactor) &&
           (left.alphaDstFactor == right.alphaDstFactor) && (left.alphaEquation == right.alphaEquation);
}

bool operator!=(const BlendMode& left, const BlendMode& right)
{
    return !(left == right);
}

} // namespace hx
