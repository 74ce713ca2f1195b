/*
 * Compares the copies that staticInitProbe took of the library's constants, ahead of the ordinary
 * dynamic initialisers, with values built here at run time.
 */
#include "graphics/GeometryCheck.hpp"
#include "graphics/StaticInitProbe.hpp"

#include <gtest/gtest.h>

namespace
{

TEST(StaticInit, NamedConstantsAreReadyForOtherFilesInitialisers)
{
    const StaticInitProbe& probe = staticInitProbe;
    EXPECT_TRUE(probe.red == hx::Color(255, 0, 0, 255));
    // All zeros is also what static storage holds before any initialiser runs, so the other
    // constants are the stronger evidence.
    EXPECT_TRUE(probe.transparent == hx::Color(0, 0, 0, 0));
    EXPECT_TRUE(probe.blendAdd == hx::BlendMode(hx::BlendMode::SrcAlpha, hx::BlendMode::One,
                                                hx::BlendMode::Add, hx::BlendMode::One, hx::BlendMode::One,
                                                hx::BlendMode::Add));
    EXPECT_TRUE(probe.blendNone == hx::BlendMode(hx::BlendMode::One, hx::BlendMode::Zero));
    EXPECT_TRUE(probe.states.blendMode == hx::BlendMode());
    // Zero tolerance asks for exact matrix entries.
    EXPECT_TRUE(geometry::matrixNear(probe.states.transform, hx::Transform(), 0.f));
    EXPECT_EQ(probe.states.texture, nullptr);
    EXPECT_EQ(probe.states.shader, nullptr);
    EXPECT_TRUE(geometry::matrixNear(probe.identity, hx::Transform(), 0.f));
}

} // namespace
