// Runs in a prefix whose screen is set to 144 DPI (run-in-prefix.sh).
#include <halvex/window/Window.hpp>

#include <gtest/gtest.h>

#include <windows.h>

namespace
{

TEST(Scale, AScreenOf144DpiGivesAContentScaleOf1Point5)
{
    hx::Window window(hx::VideoMode(300, 200), "scale test");
    EXPECT_FLOAT_EQ(window.getContentScale(), 1.5f);
    // Real pixels: the client area is the size asked for, not scaled.
    RECT area = {};
    GetClientRect(window.getSystemHandle(), &area);
    EXPECT_EQ(area.right, 300);
    EXPECT_EQ(area.bottom, 200);

    hx::Window closed;
    EXPECT_FLOAT_EQ(closed.getContentScale(), 1.f);
}

} // namespace
