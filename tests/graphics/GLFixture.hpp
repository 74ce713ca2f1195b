#pragma once

// The shared fixture of the graphics tests that need OpenGL: a context of their
// own, current for the whole test, and a check that no OpenGL error is left
// behind. Suites that use it end in "GL", so a filter can run either side.
#include "graphics/OpenGL.hpp"
#include "system/ErrCapture.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/window/Context.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace hxtest
{

class GLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.setActive(true));
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    void TearDown() override
    {
        ASSERT_TRUE(context.setActive(true));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    hx::Context context;
};

inline GLint boundTexture()
{
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    return binding;
}

} // namespace hxtest
