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

TEST(AdoptExample, TheViewFollowsThePanelWhenTheProgramResizesIt)
{
    ExampleProcess example("adopt");
    ASSERT_TRUE(example.start({"--capture", example.file("panel.png")}));
    HWND host = example.waitForWindow(L"halvex adopt", 20000);
    ASSERT_NE(host, nullptr);
    // The panel follows its host a moment later.
    HWND panel = nullptr;
    for (int i = 0; i < 250 && !panel; ++i, Sleep(20))
        panel = FindWindowExW(host, nullptr, L"STATIC", nullptr);
    ASSERT_NE(panel, nullptr);
    // The view adopts it after that.
    Sleep(300);

    // Seen by the example only through the Resized event of its view.
    SetWindowPos(panel, nullptr, 0, 0, 380, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(300);
    PostMessageW(host, WM_CLOSE, 0, 0);
    ASSERT_EQ(example.waitForExit(30000), 0) << example.standardError();

    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("panel.png")));
    ASSERT_EQ(shot.getSize(), hx::Vector2u(380, 240));
    const hx::Color clear(30, 60, 90);
    const hx::Color orange(255, 128, 0);
    // The square about the new centre, at its own size.
    EXPECT_TRUE(colorNear(shot, 190, 120, orange));
    EXPECT_TRUE(colorNear(shot, 190 + 34, 120 + 34, orange));
    EXPECT_TRUE(colorNear(shot, 190 + 75, 120, clear));
    EXPECT_TRUE(colorNear(shot, 374, 234, clear));
    EXPECT_EQ(example.standardError(), "");
}

} // namespace
