#include "graphics/StaticInitProbe.hpp"

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/Transform.hpp>

// Initialised dynamically, in a file of its own, so nothing orders it after
// the library's files: it reads the constants before or after their
// initialisation depending on the link, unless they are constant-initialised.
const StaticInitProbe staticInitProbe;

StaticInitProbe::StaticInitProbe()
    : red(hx::Color::Red), transparent(hx::Color::Transparent), blendAdd(hx::BlendAdd),
      blendNone(hx::BlendNone), states(hx::RenderStates::Default), identity(hx::Transform::Identity)
{
}
