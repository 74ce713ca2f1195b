#pragma once

#include <cstdint>

namespace hx
{

// How a drawn pixel is combined with the one in the frame buffer, with
// separate factors and equations for the colour channels and for alpha.
class BlendMode
{
public:
    // The order is the library's own, not that of the OpenGL constants; the
    // render target translates each value through a table. A fixed 32-bit
    // type keeps any stored value well defined.
    enum Factor : std::uint32_t
    {
        Zero,
        One,
        SrcColor,
        OneMinusSrcColor,
        DstColor,
        OneMinusDstColor,
        SrcAlpha,
        OneMinusSrcAlpha,
        DstAlpha,
        OneMinusDstAlpha
    };

    enum Equation : std::uint32_t
    {
        Add,
        Subtract
    };

    // Alpha blending.
    constexpr BlendMode()
        : colorSrcFactor(SrcAlpha), colorDstFactor(OneMinusSrcAlpha), colorEquation(Add), alphaSrcFactor(One),
          alphaDstFactor(OneMinusSrcAlpha), alphaEquation(Add)
    {
    }

    // The same triple for colour and alpha.
    constexpr BlendMode(Factor sourceFactor, Factor destinationFactor, Equation blendEquation = Add)
        : colorSrcFactor(sourceFactor), colorDstFactor(destinationFactor), colorEquation(blendEquation),
          alphaSrcFactor(sourceFactor), alphaDstFactor(destinationFactor), alphaEquation(blendEquation)
    {
    }

    constexpr BlendMode(Factor colorSourceFactor, Factor colorDestinationFactor, Equation colorBlendEquation,
                        Factor alphaSourceFactor, Factor alphaDestinationFactor, Equation alphaBlendEquation)
        : colorSrcFactor(colorSourceFactor), colorDstFactor(colorDestinationFactor),
          colorEquation(colorBlendEquation), alphaSrcFactor(alphaSourceFactor),
          alphaDstFactor(alphaDestinationFactor), alphaEquation(alphaBlendEquation)
    {
    }

    Factor colorSrcFactor;
    Factor colorDstFactor;
    Equation colorEquation;
    Factor alphaSrcFactor;
    Factor alphaDstFactor;
    Equation alphaEquation;
};

bool operator==(const BlendMode& left, const BlendMode& right);
bool operator!=(const BlendMode& left, const BlendMode& right);

extern const BlendMode BlendAlpha;
extern const BlendMode BlendAdd;
extern const BlendMode BlendMultiply;
extern const BlendMode BlendNone;

} // namespace hx
