#include "ExampleProcess.hpp"
#include "PictureCheck.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace exampletest;

TEST(AdoptExample, PanelShowsTheSquareOnTheClearColour)
{
    ExampleProcess example("adopt");
    ASSERT_EQ(runExample(example, {"--frames", "3", "--capture", example.file("panel.png")}), 0)
        << example.standardError();

    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("panel.png")));
    // The panel's size, not the host window's.
    ASSERT_EQ(shot.getSize(), hx::Vector2u(320, 200));
    const hx::Color clear(30, 60, 90);
    const hx::Color orange(255, 128, 0);
    // The square turns about the centre: within 50 pixels of it is always
    // inside, beyond 71 (half its diagonal) never.
    EXPECT_TRUE(colorNear(shot, 160, 100, orange));
    EXPECT_TRUE(colorNear(shot, 160 + 34, 100 + 34, orange));
    EXPECT_TRUE(colorNear(shot, 160 - 34, 100 - 34, orange));
    EXPECT_TRUE(colorNear(shot, 160 + 75, 100, clear));
    EXPECT_TRUE(colorNear(shot, 5, 5, clear));
    EXPECT_TRUE(colorNear(shot, 314, 194, clear));
    EXPECT_EQ(example.standardError(), "");
}

} // namespace
