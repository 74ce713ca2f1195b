#include "graphics/StaticInitProbe.hpp"

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/Transform.hpp>

// Initialised dynamically and ahead of every ordinary dynamic initialiser, the
// library's included: it only sees the constants' values if they were
// constant-initialised, whatever order the linker gives the files.
#if defined(_MSC_VER)
#pragma warning(disable : 4073)
#pragma init_seg(lib)
const StaticInitProbe staticInitProbe;
#elif defined(__GNUC__)
const StaticInitProbe staticInitProbe __attribute__((init_priority(101)));
#else
const StaticInitProbe staticInitProbe;
#endif

StaticInitProbe::StaticInitProbe()
    : red(hx::Color::Red), transparent(hx::Color::Transparent), blendAdd(hx::BlendAdd),
      blendNone(hx::BlendNone), states(hx::RenderStates::Default), identity(hx::Transform::Identity)
{
}
