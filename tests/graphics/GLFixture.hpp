#pragma once

// The shared fixture of the graphics tests that need OpenGL: a context of their
// own, current for the whole test, and a check that no OpenGL error is left
// behind. Suites that use it end in "GL", so a filter can run either side.
#include "graphics/OpenGL.hpp"
#include "system/ErrCapture.hpp"

#include <halvex/graphics/Texture.hpp>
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

// Turns an extension flag off while it lives (when off is true), so that the
// library takes the road it takes on a driver without the extension; the
// driver here has every one.
class FlagOverride
{
public:
    explicit FlagOverride(int& flag, bool off = true) : flag(flag), saved(flag)
    {
        if (off)
            flag = 0;
    }
    ~FlagOverride() { flag = saved; }
    FlagOverride(const FlagOverride&) = delete;
    FlagOverride& operator=(const FlagOverride&) = delete;

private:
    int& flag;
    int saved;
};

inline GLint boundTexture()
{
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    return binding;
}

// A parameter of the texture, the caller's binding left as it was.
inline GLint textureParameter(const hx::Texture& texture, GLenum name)
{
    const GLint previous = boundTexture();
    glBindTexture(GL_TEXTURE_2D, texture.getNativeHandle());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return value;
}

} // namespace hxtest
