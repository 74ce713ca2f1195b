#pragma once

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/Transform.hpp>

// Copies of the library's named constants taken during static initialisation.
struct StaticInitProbe
{
    StaticInitProbe();

    hx::Color red;
    hx::Color transparent;
    hx::BlendMode blendAdd;
    hx::BlendMode blendNone;
    hx::RenderStates states;
    hx::Transform identity;
};

extern const StaticInitProbe staticInitProbe;
