// The demo's two views at known times, read back from the panels. The pictures
// are the demo's own: 256 x 256, a red (picture 1) or yellow (picture 2) square
// in the top-left 40 x 40, a white frame, a vertical gradient inside.
#include "DemoScene.hpp"
#include "DrawCheck.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using hxtest::DemoScene;
using hxtest::pixelNear;

// JPEG leaves the solid colours a few steps off.
const int jpeg = 24;
const hx::Color accent1(255, 48, 48), accent2(255, 208, 32);
// Picture 2's gradient near its top.
const hx::Color top2(45, 152, 76);

class DemoSceneGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.views) << "the demo's pictures belong in resources/ beside the tests";
        ASSERT_TRUE(scene.views->leftView.isOpen());
        ASSERT_TRUE(scene.views->rightView.isOpen());
        ASSERT_EQ(scene.views->texture1.getSize(), hx::Vector2u(256, 256));
    }

    DemoScene scene;
};

TEST_F(DemoSceneGL, AtTimeZeroPictureOneIsUprightAndPictureTwoAtHundred)
{
    demo::drawFrame(*scene.views, 0.f);
    const hx::Image left = scene.views->leftView.capture();
    const hx::Image right = scene.views->rightView.capture();
    ASSERT_EQ(left.getSize(), hx::Vector2u(300, 400));
    ASSERT_EQ(right.getSize(), hx::Vector2u(300, 400));

    // Upright at (0, 0): the red square top-left, the frame's corners at 0 and 255.
    EXPECT_TRUE(pixelNear(left, 20, 20, accent1, jpeg));
    EXPECT_TRUE(pixelNear(left, 252, 252, hxtest::white, jpeg));
    EXPECT_FALSE(pixelNear(left, 20, 235, accent1, jpeg));
    EXPECT_FALSE(pixelNear(left, 235, 20, accent1, jpeg));
    EXPECT_TRUE(pixelNear(left, 262, 20, hxtest::black, 4));
    EXPECT_TRUE(pixelNear(left, 20, 262, hxtest::black, 4));

    EXPECT_TRUE(pixelNear(right, 120, 20, accent2, jpeg));
    EXPECT_TRUE(pixelNear(right, 95, 20, hxtest::black, 4));
    EXPECT_TRUE(pixelNear(right, 20, 20, hxtest::black, 4));
    EXPECT_TRUE(pixelNear(right, 200, 262, hxtest::black, 4));
}

TEST_F(DemoSceneGL, AfterPiSecondsPictureTwoStandsAtMinusHundred)
{
    demo::drawFrame(*scene.views, 3.1415927f);
    const hx::Image right = scene.views->rightView.capture();

    // x = -100: the yellow square is out of the view, the right edge of the
    // frame at 149..155, black beyond.
    EXPECT_TRUE(pixelNear(right, 10, 20, top2, jpeg));
    EXPECT_TRUE(pixelNear(right, 152, 128, hxtest::white, jpeg));
    EXPECT_TRUE(pixelNear(right, 162, 128, hxtest::black, 4));
    EXPECT_TRUE(pixelNear(right, 100, 262, hxtest::black, 4));
}

TEST_F(DemoSceneGL, PictureOneTurnsAboutItsCentre)
{
    // 1.8 s is 180 degrees: the red square goes to the bottom-right corner.
    demo::drawFrame(*scene.views, 1.8f);
    const hx::Image left = scene.views->leftView.capture();
    EXPECT_TRUE(pixelNear(left, 235, 235, accent1, jpeg));
    EXPECT_FALSE(pixelNear(left, 20, 20, accent1, jpeg));
    EXPECT_TRUE(pixelNear(left, 262, 128, hxtest::black, 4));
}

// The picture for the documentation: the two views composed into the host's
// layout. Set HALVEX_SCREENSHOT to a file name to keep it.
TEST_F(DemoSceneGL, ScreenshotOfTheHostLayout)
{
    demo::drawFrame(*scene.views, 0.6f);
    const hx::Image shot = scene.compose();
    ASSERT_EQ(shot.getSize(), hx::Vector2u(DemoScene::hostWidth, DemoScene::hostHeight));

    // The views' black background inside the panels; the system's colours outside them.
    EXPECT_TRUE(pixelNear(shot, DemoScene::leftX + 290, DemoScene::panelY + 390, hxtest::black, 4));
    EXPECT_TRUE(pixelNear(shot, DemoScene::rightX + 10, DemoScene::panelY + 390, hxtest::black, 4));
    EXPECT_FALSE(pixelNear(shot, 5, 5, hxtest::black, 4));
    EXPECT_FALSE(pixelNear(shot, 600, 430, hxtest::black, 4));
    // Near its centre the turned picture covers the panel at any angle.
    EXPECT_FALSE(pixelNear(shot, DemoScene::leftX + 128, DemoScene::panelY + 100, hxtest::black, 4));

    if (const char* file = std::getenv("HALVEX_SCREENSHOT"))
    {
        EXPECT_TRUE(shot.saveToFile(file)) << file;
    }
}

} // namespace
