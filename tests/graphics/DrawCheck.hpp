#pragma once

// Helpers of the drawing tests: known pictures, pixel comparisons and the
// OpenGL state that the render target's cache is judged by.
#include "graphics/OpenGL.hpp"

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/Transform.hpp>
#include <halvex/graphics/Vertex.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace hxtest
{

const hx::Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255), black(0, 0, 0);

// Four solid quadrants, so that position, rotation and mirroring each move a
// colour somewhere else: red top-left, green top-right, blue bottom-left,
// white bottom-right.
inline hx::Image quadrants(unsigned int width, unsigned int height)
{
    hx::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
        {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? white : blue) : (right ? green : red));
        }
    return image;
}

// A fragment shader that shows the drawn colours with their channels turned
// round (red as blue, green as red, blue as green), so its use shows.
const char* const swapChannels = "uniform sampler2D picture;\n"
                                 "void main() {\n"
                                 "  vec4 c = texture2D(picture, gl_TexCoord[0].xy) * gl_Color;\n"
                                 "  gl_FragColor = vec4(c.b, c.r, c.g, c.a);\n"
                                 "}\n";

// Red, green and blue only: the windows' pixel formats need not keep alpha.
inline ::testing::AssertionResult pixelNear(const hx::Image& image, unsigned int x, unsigned int y,
                                            const hx::Color& expected, int tolerance = 2)
{
    if (x >= image.getSize().x || y >= image.getSize().y)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                             << image.getSize().x << " x " << image.getSize().y << " image";
    const hx::Color actual = image.getPixel(x, y);
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is (" << int(actual.r) << ", " << int(actual.g) << ", "
           << int(actual.b) << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ")";
}

// An axis-aligned rectangle as a triangle strip in the sprite's vertex order.
inline std::array<hx::Vertex, 4> rectangle(float left, float top, float width, float height,
                                           const hx::Color& color)
{
    return {hx::Vertex({left, top}, color), hx::Vertex({left, top + height}, color),
            hx::Vertex({left + width, top}, color), hx::Vertex({left + width, top + height}, color)};
}

inline std::array<float, 16> modelview()
{
    std::array<float, 16> matrix{};
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
    return matrix;
}

inline std::array<float, 16> matrixOf(const hx::Transform& transform)
{
    std::array<float, 16> matrix{};
    for (int i = 0; i < 16; ++i)
        matrix[i] = transform.getMatrix()[i];
    return matrix;
}

inline std::array<GLint, 4> viewport()
{
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

inline const void* arrayPointer(GLenum which)
{
    void* pointer = nullptr;
    glGetPointerv(which, &pointer);
    return pointer;
}

// The three array pointers as the render target sets them for an array of
// vertices starting at data.
inline ::testing::AssertionResult arraysPointAt(const void* data)
{
    const char* base = static_cast<const char*>(data);
    const void* expected[3] = {base, base + 8, base + 12};
    const GLenum names[3] = {GL_VERTEX_ARRAY_POINTER, GL_COLOR_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_POINTER};
    for (int i = 0; i < 3; ++i)
        if (arrayPointer(names[i]) != expected[i])
            return ::testing::AssertionFailure() << "array " << i << " points at " << arrayPointer(names[i])
                                                 << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

} // namespace hxtest
