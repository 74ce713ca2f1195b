// Shapes and vertex arrays drawn into a window, judged pixel by pixel: exact
// where rasterisation makes it exact (axis-aligned edges on pixel borders),
// by area and extent where it cannot be.
#include "DrawCheck.hpp"

#include <halvex/graphics/CircleShape.hpp>
#include <halvex/graphics/ConvexShape.hpp>
#include <halvex/graphics/RectangleShape.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/VertexArray.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using hxtest::black;
using hxtest::blue;
using hxtest::green;
using hxtest::red;

// Each test gets its own fixture object, and so a fresh 200 x 200 window. The expected pixel
// positions below are plain world coordinates, which holds as long as one world unit covers one
// pixel.
class ShapeGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test draws into a
        // window that did not open.
        ASSERT_TRUE(window.isOpen());
        window.clear(black);
    }

    void TearDown() override
    {
        // The error flag belongs to the current context, so the window's context must be current
        // before the flag is read.
        ASSERT_TRUE(window.setActive(true));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    hx::RenderWindow window{hx::VideoMode(200, 200), "shapes", hx::Style::None};
};

// Every pixel of the image against the colour a rule gives it.
::testing::AssertionResult everyPixel(const hx::Image& image,
                                      const std::function<hx::Color(unsigned int, unsigned int)>& expected)
{
    // Counts every mismatch, but the short-circuit on wrong++ == 0 lets only the first one, in row
    // order, write its message. The rule is called once per pixel, and a second time for that
    // first mismatch.
    int wrong = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (unsigned int y = 0; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
            if (!hxtest::pixelNear(image, x, y, expected(x, y), 0) && wrong++ == 0)
                result = ::testing::AssertionFailure()
                         << hxtest::pixelNear(image, x, y, expected(x, y), 0).message();
    if (wrong)
        return result << " (" << wrong << " pixels wrong)";
    return result;
}

// The box is half open: left 50 and width 40 accept x from 50 to 89 and refuse 90. The casts keep
// the comparisons signed.
bool inside(unsigned int x, unsigned int y, int left, int top, int width, int height)
{
    return static_cast<int>(x) >= left && static_cast<int>(x) < left + width && static_cast<int>(y) >= top &&
           static_cast<int>(y) < top + height;
}

// Draws the same square with each outline thickness and checks the whole window, so a stray pixel
// anywhere fails too.
TEST_F(ShapeGL, RectanglesAndTheirOutlinesCoverExactlyTheirPixels)
{
    struct Case
    {
        const char* what;
        float thickness;
        // An outward outline widens this box on both sides: thickness 3 gives 50 - 3 = 47 and 40 +
        // 6 = 46.
        int ringLeft, ringTop, ringSize; // outer edge of everything drawn
        // An inward outline eats into the fill instead: thickness 5 gives 50 + 5 = 55 and 40 - 10
        // = 30.
        int fillLeft, fillTop, fillSize; // the part in the fill colour
    };
    // A 40 x 40 square at (50, 60).
    const Case cases[] = {
        {"no outline", 0.f, 50, 60, 40, 50, 60, 40},
        {"outward 3", 3.f, 47, 57, 46, 50, 60, 40},
        {"inward 5", -5.f, 50, 60, 40, 55, 65, 30},
        {"outward 1", 1.f, 49, 59, 42, 50, 60, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hx::RectangleShape square({40.f, 40.f});
        square.setPosition(50.f, 60.f);
        square.setFillColor(red);
        square.setOutlineColor(blue);
        square.setOutlineThickness(c.thickness);
        // Without this the wider ring of an earlier case would still surround the next square.
        window.clear(black);
        window.draw(square);
        EXPECT_TRUE(everyPixel(window.capture(), [&](unsigned int x, unsigned int y) {
            // The fill is tested first because its box lies within the ring's box; what remains of
            // the latter is outline. With no outline the boxes are equal and blue is never
            // expected.
            if (inside(x, y, c.fillLeft, c.fillTop, c.fillSize, c.fillSize))
                return red;
            if (inside(x, y, c.ringLeft, c.ringTop, c.ringSize, c.ringSize))
                return blue;
            return black;
        }));
    }
}

TEST_F(ShapeGL, TexturedRectangleSamplesItsTextureRectangle)
{
    // Every texel its own colour, so that a shifted or stretched sample shows.
    hx::Image picture;
    picture.create(64, 32);
    // The largest values are 63 * 4 = 252 and 31 * 8 = 248, so both fit in a byte and no two
    // texels share a colour.
    for (unsigned int y = 0; y < 32; ++y)
        for (unsigned int x = 0; x < 64; ++x)
            picture.setPixel(
                x, y, hx::Color(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 8), 77));
    hx::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(picture));

    hx::RectangleShape shape({20.f, 12.f});
    shape.setTexture(&texture);
    EXPECT_EQ(shape.getTextureRect(), hx::IntRect(0, 0, 64, 32)) << "the whole texture by default";
    // The rectangle is as large as the shape, 20 x 12, so each pixel shows exactly one texel and
    // can be compared without tolerance.
    shape.setTextureRect(hx::IntRect(30, 10, 20, 12));
    shape.setPosition(7.f, 9.f);
    window.draw(shape);
    EXPECT_TRUE(everyPixel(window.capture(), [&](unsigned int x, unsigned int y) {
        // Undoes the position and adds the texture offset: pixel (7, 9) must show texel (30, 10),
        // whose colour is (120, 80, 77).
        if (inside(x, y, 7, 9, 20, 12))
            return picture.getPixel(x - 7 + 30, y - 9 + 10);
        return black;
    }));
}

// Pixels lit, and whether any lies outside the box grown by one pixel.
struct Coverage
{
    int lit = 0;
    int outside = 0;
};

// Any pixel that is not exactly black counts as lit, so this relies on a black background.
Coverage coverageOf(const hx::Image& image, const hx::FloatRect& bounds)
{
    Coverage c;
    for (unsigned int y = 0; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
        {
            if (hxtest::pixelNear(image, x, y, black, 0))
                continue;
            ++c.lit;
            const float px = static_cast<float>(x), py = static_cast<float>(y);
            // A pixel covers x to x + 1 and is outside only when that whole square lies beyond the
            // grown box. With left at 40 the box starts at 39: pixel 37 is outside, pixel 38 still
            // touches it.
            if (px + 1.f < bounds.left - 1.f || px > bounds.left + bounds.width + 1.f ||
                py + 1.f < bounds.top - 1.f || py > bounds.top + bounds.height + 1.f)
                ++c.outside;
        }
    return c;
}

// Shoelace formula over the transformed points, so position, rotation and scale are included. The
// modulo closes the polygon from the last point to the first, and the absolute value makes the
// direction of the points irrelevant.
double polygonArea(const hx::Shape& shape)
{
    double twice = 0;
    const std::size_t n = shape.getPointCount();
    for (std::size_t i = 0; i < n; ++i)
    {
        const hx::Vector2f a = shape.getTransform().transformPoint(shape.getPoint(i));
        const hx::Vector2f b = shape.getTransform().transformPoint(shape.getPoint((i + 1) % n));
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

TEST_F(ShapeGL, CirclesAndPolygonsCoverTheirArea)
{
    hx::CircleShape circle(60.f, 90);
    circle.setPosition(100.3f, 99.6f);
    // With the origin at the centre, the circle spans about 40.3 to 160.3 across and stays clear
    // of the window's edges, where clipping would lower the pixel count.
    circle.setOrigin(60.f, 60.f);

    hx::ConvexShape pentagon(5);
    for (std::size_t i = 0; i < 5; ++i)
    {
        // Steps of 72 degrees round the local origin, so the pentagon's centre lands on its
        // position.
        const float angle = static_cast<float>(i) * 2.f * 3.1415927f / 5.f;
        pentagon.setPoint(i, {50.f * std::cos(angle), 50.f * std::sin(angle)});
    }
    pentagon.setPosition(90.f, 110.f);
    pentagon.setRotation(17.f);

    hx::RectangleShape turned({80.f, 30.f});
    turned.setPosition(100.f, 100.f);
    turned.setOrigin(40.f, 15.f);
    turned.setRotation(33.f);

    const hx::Shape* shapes[] = {&circle, &pentagon, &turned};
    const char* names[] = {"circle", "pentagon", "turned rectangle"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        window.clear(black);
        window.draw(*shapes[i]);
        const Coverage c = coverageOf(window.capture(), shapes[i]->getGlobalBounds());
        const double area = polygonArea(*shapes[i]);
        // One percent of the area, for example 24 pixels for the 80 x 30 rectangle, allows for
        // edges that cut through pixels.
        EXPECT_NEAR(c.lit, area, area * 0.01);
        EXPECT_EQ(c.outside, 0);
    }

    // The circle's polygon is within 0.1 % of the circle itself.
    EXPECT_NEAR(polygonArea(circle), 3.1415927 * 60 * 60, 3.1415927 * 60 * 60 * 0.001);
}

TEST_F(ShapeGL, PointsAndLinesAreOnePixelWide)
{
    // The half coordinates are pixel centres: the first point, at 10.5, lights pixel 10 and the
    // last, at 37.5, pixel 37.
    hx::VertexArray points(hx::Points);
    for (int i = 0; i < 10; ++i)
        points.append(hx::Vertex({10.5f + 3.f * static_cast<float>(i), 20.5f}, green));
    // Vertices are taken in pairs, so the four make two separate lines, one red and one blue.
    hx::VertexArray lines(hx::Lines);
    lines.append(hx::Vertex({5.f, 50.5f}, red));
    lines.append(hx::Vertex({45.f, 50.5f}, red));
    // Which end pixels the rasteriser lights for a line along y depends on the
    // direction it draws in: the column is checked for width one and a length
    // of 30 give or take an end.
    lines.append(hx::Vertex({100.5f, 60.5f}, blue));
    lines.append(hx::Vertex({100.5f, 90.5f}, blue));
    window.draw(points);
    window.draw(lines);
    const hx::Image image = window.capture();
    int blueInColumn = 0;
    EXPECT_TRUE(everyPixel(image, [&](unsigned int x, unsigned int y) {
        // The check x >= 10 must come before the subtraction, which would wrap round for a smaller
        // unsigned x.
        if (y == 20 && x >= 10 && x < 40 && (x - 10) % 3 == 0)
            return green;
        if (y == 50 && x >= 5 && x < 45)
            return red;
        if (x == 100 && y >= 60 && y <= 90)
        {
            // Here the image itself decides between blue and black, so a missing end does not fail
            // the pixel check. Blue in a neighbouring column still does, which proves the width.
            const bool lit = hxtest::pixelNear(image, x, y, blue, 0);
            // A lit pixel always matches the blue returned for it, so the second call made for a
            // mismatch never counts it twice.
            blueInColumn += lit;
            return lit ? blue : black;
        }
        return black;
    }));
    EXPECT_GE(blueInColumn, 29);
    EXPECT_LE(blueInColumn, 31);
}

} // namespace
