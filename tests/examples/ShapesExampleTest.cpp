#include "ExampleProcess.hpp"
#include "PictureCheck.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace exampletest;

const hx::Color ground(34, 52, 40);
const hx::Color boxFill(240, 150, 40), boxOutline(90, 40, 10);
const hx::Color squareFill(200, 60, 90);

// Pixels of the turned square's neighbourhood that are neither the square nor
// the ground: edges partly covered, which only anti-aliasing (or a blur) makes.
unsigned int partlyCovered(const hx::Image& shot, unsigned int left, unsigned int top)
{
    unsigned int count = 0;
    for (unsigned int y = top + 102; y < top + 190; ++y)
        for (unsigned int x = left + 92; x < left + 180; ++x)
        {
            const hx::Color pixel = shot.getPixel(x, y);
            count += (pixel == ground || pixel == squareFill) ? 0 : 1;
        }
    return count;
}

TEST(ShapesExample, PanelsShowOutlinesTwoAntiAliasingLevelsABlurAndTheMiniMap)
{
    ExampleProcess example("shapes");
    ASSERT_EQ(runExample(example, {"--frames", "2", "--capture", example.file("shot.png"), "--time", "0"}), 0)
        << example.standardError();
    EXPECT_EQ(example.standardError(), "");
    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("shot.png")));
    ASSERT_EQ(shot.getSize(), hx::Vector2u(770, 250));

    // Panels of 200 pixels at x = 20, 230 and 440, y = 25, two world units a
    // pixel. The box fills world (220, 140)-(340, 220), its outline 6 units
    // (3 pixels) round it: axis-aligned edges on pixel borders, exact in both
    // drawn panels, anti-aliased or not.
    for (unsigned int left : {20u, 230u})
    {
        SCOPED_TRACE(left);
        EXPECT_TRUE(colorNear(shot, left + 40, 65, boxFill));
        EXPECT_TRUE(colorNear(shot, left + 10, 45, boxFill));
        EXPECT_TRUE(colorNear(shot, left + 9, 65, boxOutline));
        EXPECT_TRUE(colorNear(shot, left + 7, 65, boxOutline));
        EXPECT_TRUE(colorNear(shot, left + 40, 42, boxOutline));
        EXPECT_TRUE(colorNear(shot, left + 6, 65, ground));
        EXPECT_TRUE(colorNear(shot, left + 40, 89, ground));
    }
    EXPECT_EQ(partlyCovered(shot, 20, 25), 0u) << "without anti-aliasing every pixel is in or out";
    EXPECT_GT(partlyCovered(shot, 230, 25), 30u) << "4 samples give the slanted edges partial coverage";

    // The blur mixes the outline into the ground beside it, and keeps the
    // box's middle.
    EXPECT_TRUE(colorNear(shot, 480, 65, boxFill, 1));
    const hx::Color mixed = shot.getPixel(447, 65);
    EXPECT_FALSE(colorNear(shot, 447, 65, ground, 2) || colorNear(shot, 447, 65, boxOutline, 2))
        << "at the blurred outline: " << mixed;
    EXPECT_GT(mixed.r, ground.r);
    EXPECT_LT(mixed.r, boxOutline.r);

    // The mini-map at (655, 25) shows the whole world at one pixel for 8
    // units: the disc's centre, and the frame round the panels' part, one
    // pixel wide, from world x = 192 to 200.
    EXPECT_TRUE(colorNear(shot, 657, 27, ground));
    EXPECT_TRUE(colorNear(shot, 707, 47, hx::Color(30, 170, 170)));
    EXPECT_TRUE(colorNear(shot, 679, 70, hx::Color(255, 255, 255)));
    EXPECT_TRUE(colorNear(shot, 678, 70, ground));
    EXPECT_TRUE(colorNear(shot, 680, 70, ground));
}

} // namespace
