/*
 * Pins down the values that drawing relies on when a caller leaves some out, and the memory layout
 * of a vertex array. The vertex tests compare fields after each constructor, then look at the same
 * data as raw bytes. The render state tests send every constructor through one helper that checks
 * all four members, so a constructor that sets the right member but disturbs another one also
 * fails.
 */
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/Vertex.hpp>

#include "graphics/GeometryCheck.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

using geometry::matrixNear;
using hx::Color;
using hx::Vector2f;
using hx::Vertex;

TEST(Vertex, ConstructorsFillTheMissingFieldsWithDefaults)
{
    struct Case
    {
        const char* what;
        Vertex vertex;
        Vector2f position;
        Color color;
        Vector2f texCoords;
    };
    const Vector2f p(1.f, 2.f);
    const Vector2f uv(3.f, 4.f);
    const Color red = Color::Red;
    const Case cases[] = {
        {"none, untextured draws white", Vertex(), {0.f, 0.f}, Color::White, {0.f, 0.f}},
        {"position", Vertex(p), p, Color::White, {0.f, 0.f}},
        {"position, colour", Vertex(p, red), p, red, {0.f, 0.f}},
        {"position, texture coordinates", Vertex(p, uv), p, Color::White, uv},
        {"all three", Vertex(p, red, uv), p, red, uv},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.vertex.position, c.position) << c.what;
        EXPECT_TRUE(c.vertex.color == c.color) << c.what;
        EXPECT_EQ(c.vertex.texCoords, c.texCoords) << c.what;
    }
}

// OpenGL reads the array as raw bytes with a 20-byte stride: check the bytes,
// not just the offsets, so the colour's byte order is covered too.
TEST(Vertex, InterleavedArrayLayout)
{
    const Vertex vertices[2] = {Vertex({1.5f, -2.f}, Color(10, 20, 30, 40), {7.f, 8.f}),
                                Vertex({3.f, 4.f}, Color(50, 60, 70, 80), {9.f, 10.f})};
    // Room for exactly two vertices of 20 bytes: 8 for the position, 4 for the colour and 8 for
    // the texture coordinates. With padding or an extra field in the vertex, the second one would
    // not start at byte 20 and its checks would fail.
    std::uint8_t bytes[40];
    std::memcpy(bytes, vertices, sizeof(bytes));
    for (int v = 0; v < 2; ++v)
    {
        const std::uint8_t* base = bytes + 20 * v;
        float floats[4];
        // The floats are copied out rather than read through a cast pointer, which keeps clear of
        // the aliasing and alignment rules for a byte buffer.
        std::memcpy(&floats[0], base, 8);
        std::memcpy(&floats[2], base + 12, 8);
        EXPECT_EQ(floats[0], vertices[v].position.x);
        EXPECT_EQ(floats[1], vertices[v].position.y);
        EXPECT_EQ(floats[2], vertices[v].texCoords.x);
        EXPECT_EQ(floats[3], vertices[v].texCoords.y);
        EXPECT_EQ(base[8], vertices[v].color.r);
        EXPECT_EQ(base[9], vertices[v].color.g);
        EXPECT_EQ(base[10], vertices[v].color.b);
        EXPECT_EQ(base[11], vertices[v].color.a);
    }
    // Uses literal numbers, so it holds the stride down without going through the loop's own
    // arithmetic.
    EXPECT_EQ(bytes[20 + 8], 50) << "second vertex starts 20 bytes in";
}

} // namespace

namespace
{

using hx::BlendMode;
using hx::RenderStates;
using hx::Transform;

// The tolerance of 0 asks for an identical matrix, and the texture and shader are compared by
// address only. The label tells the calls apart, since a failure is reported at a line in here.
void expectStates(const RenderStates& states, const BlendMode& blendMode, const Transform& transform,
                  const hx::Texture* texture, const hx::Shader* shader, const char* what)
{
    EXPECT_TRUE(states.blendMode == blendMode) << what;
    EXPECT_TRUE(matrixNear(states.transform, transform, 0.f)) << what;
    EXPECT_EQ(states.texture, texture) << what;
    EXPECT_EQ(states.shader, shader) << what;
}

TEST(RenderStates, ConstructorsAndDefault)
{
    // The states never dereference these, so distinct addresses are enough and
    // the test does not depend on the texture and shader classes.
    const char storage[2] = {};
    const hx::Texture* const texture = reinterpret_cast<const hx::Texture*>(&storage[0]);
    const hx::Shader* const shader = reinterpret_cast<const hx::Shader*>(&storage[1]);
    const Transform moved = Transform().translate(3.f, 4.f);

    expectStates(RenderStates(), hx::BlendAlpha, Transform::Identity, nullptr, nullptr, "none");
    expectStates(RenderStates::Default, hx::BlendAlpha, Transform::Identity, nullptr, nullptr, "Default");
    expectStates(RenderStates(moved), hx::BlendAlpha, moved, nullptr, nullptr, "transform");
    expectStates(RenderStates(hx::BlendAdd), hx::BlendAdd, Transform::Identity, nullptr, nullptr,
                 "blend mode");
    // Texture and shader pointers select different constructors. Each call expects the other
    // pointer to stay null, which catches one stored in the wrong member.
    expectStates(RenderStates(texture), hx::BlendAlpha, Transform::Identity, texture, nullptr, "texture");
    expectStates(RenderStates(shader), hx::BlendAlpha, Transform::Identity, nullptr, shader, "shader");
    // None of the four arguments equals its default, so one that is dropped shows up.
    expectStates(RenderStates(hx::BlendMultiply, moved, texture, shader), hx::BlendMultiply, moved, texture,
                 shader, "all four");
}

} // namespace
