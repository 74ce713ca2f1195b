/*
 * Checks how display modes compare, how they are enumerated and how the public list is cached. The
 * platform function returns modes in system order without repeats, while the public one keeps a
 * list sorted from best to worst. Expected values come from Windows itself at run time, except in
 * one case that passes in a fake enumerator with a fixed table. Validity is tested against members
 * of the public list and near misses of its best mode.
 */
#include <halvex/window/VideoMode.hpp>

#include "window/win32/VideoModeImpl.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace
{

using hx::VideoMode;

// States how a relates to b; with both flags false, a is the greater one.
struct OrderCase
{
    VideoMode a;
    VideoMode b;
    bool less;
    bool equal;
};

TEST(VideoMode, ComparisonOperatorsFollowDepthThenWidthThenHeight)
{
    const OrderCase cases[] = {
        {{800, 600, 32}, {640, 480, 32}, false, false},
        {{640, 480, 32}, {640, 481, 32}, true, false},
        {{1024, 768, 32}, {1920, 1080, 16}, false, false}, // depth decides before resolution
        {{1920, 1080, 16}, {1024, 768, 32}, true, false},
        {{640, 1000, 32}, {641, 10, 32}, true, false}, // width before height
        {{640, 480, 32}, {640, 480, 32}, false, true},
        {{0xFFFFFFFFu, 1, 1}, {1, 1, 1}, false, false}, // fields compare unsigned
        {{}, {0, 0, 0}, false, true},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.width << "x" << c.a.height << "x" << c.a.bitsPerPixel << " vs "
                                        << c.b.width << "x" << c.b.height << "x" << c.b.bitsPerPixel);
        // The order is total, so the other operators follow from two flags: 800x600x32 against
        // 640x480x32 is neither less nor equal, hence greater.
        const bool greater = !c.less && !c.equal;
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a > c.b, greater);
        EXPECT_EQ(c.a <= c.b, !greater);
        EXPECT_EQ(c.a >= c.b, !c.less);
        // Swapped operands must give the mirrored answer.
        EXPECT_EQ(c.b > c.a, c.less);
        EXPECT_EQ(c.b < c.a, greater);
    }
}

// Walks the system's list by index until the call fails, and keeps repeats, so the caller can work
// out the expected result itself.
std::vector<VideoMode> enumerateRaw()
{
    std::vector<VideoMode> raw;
    DEVMODEW devMode = {};
    // Windows requires the structure's size to be filled in before the call.
    devMode.dmSize = sizeof(devMode);
    for (DWORD i = 0; EnumDisplaySettingsW(NULL, i, &devMode); ++i)
        raw.emplace_back(devMode.dmPelsWidth, devMode.dmPelsHeight, devMode.dmBitsPerPel);
    return raw;
}

TEST(VideoMode, EnumerationKeepsFirstOfEachModeInSystemOrder)
{
    const std::vector<VideoMode> raw = enumerateRaw();
    ASSERT_FALSE(raw.empty());

    // A linear search keeps the order of first appearance, which a sorted set would lose.
    std::vector<VideoMode> expected;
    for (const VideoMode& mode : raw)
        if (std::find(expected.begin(), expected.end(), mode) == expected.end())
            expected.push_back(mode);

    EXPECT_EQ(hx::priv::VideoModeImpl::getFullscreenModes(), expected);
}

// The last two fields have no counterpart in VideoMode, so entries that differ only there become
// equal modes.
struct FakeMode
{
    DWORD width, height, bits, frequency, orientation;
};

// Three refresh rates and a rotation of 800x600x32 among other modes.
const FakeMode fakeModes[] = {
    {800, 600, 32, 60, 0}, {800, 600, 32, 75, 0},  {1024, 768, 16, 60, 0},
    {800, 600, 32, 85, 1}, {1024, 768, 32, 60, 0}, {800, 600, 16, 60, 0},
};
// Written on each call of enumerateFake, so the test can see the size its caller filled in.
DWORD fakeSizeSeen = 0;

BOOL enumerateFake(DWORD index, DEVMODEW* devMode)
{
    fakeSizeSeen = devMode->dmSize;
    // FALSE past the last entry ends the caller's walk, as with the real function.
    if (index >= sizeof(fakeModes) / sizeof(fakeModes[0]))
        return FALSE;
    devMode->dmPelsWidth = fakeModes[index].width;
    devMode->dmPelsHeight = fakeModes[index].height;
    devMode->dmBitsPerPel = fakeModes[index].bits;
    devMode->dmDisplayFrequency = fakeModes[index].frequency;
    devMode->dmDisplayOrientation = fakeModes[index].orientation;
    return TRUE;
}

TEST(VideoMode, ModesDifferingOnlyInOtherFieldsCollapseIntoTheFirst)
{
    // Six entries shrink to four: the second and fourth repeat 800x600x32 and differ only in
    // refresh rate or rotation.
    const std::vector<VideoMode> expected = {
        {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}, {800, 600, 16}};
    EXPECT_EQ(hx::priv::VideoModeImpl::getFullscreenModes(enumerateFake), expected);
    EXPECT_EQ(fakeSizeSeen, 220u);
}

TEST(VideoMode, FullscreenModesAreCachedUniqueAndBestFirst)
{
    const std::vector<VideoMode>& modes = VideoMode::getFullscreenModes();
    ASSERT_FALSE(modes.empty());

    // Strictly descending: sorted best first and no mode twice.
    for (std::size_t i = 1; i < modes.size(); ++i)
        EXPECT_TRUE(modes[i - 1] > modes[i]) << "at " << i;

    // The two lists are ordered differently, so copies of both are sorted before comparing;
    // equality then means the same modes, each equally often.
    std::vector<VideoMode> fromSystem = hx::priv::VideoModeImpl::getFullscreenModes();
    std::vector<VideoMode> cached = modes;
    std::sort(fromSystem.begin(), fromSystem.end());
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, fromSystem);

    // The same address on a second call shows that the list is kept and not rebuilt.
    EXPECT_EQ(&VideoMode::getFullscreenModes(), &modes);
}

TEST(VideoMode, ValidityIsAnExactMatchOnAllThreeFields)
{
    const std::vector<VideoMode>& modes = VideoMode::getFullscreenModes();
    ASSERT_FALSE(modes.empty());
    for (const VideoMode& mode : modes)
        EXPECT_TRUE(mode.isValid());

    // The first mode has the greatest depth, then width, then height. One more pixel in width or
    // height at that depth would sort above it, so such a mode cannot be in the list.
    const VideoMode best = modes.front();
    EXPECT_FALSE(VideoMode(best.width, best.height, 31).isValid());
    EXPECT_FALSE(VideoMode(best.width + 1, best.height, best.bitsPerPixel).isValid());
    EXPECT_FALSE(VideoMode(best.width, best.height + 1, best.bitsPerPixel).isValid());
    EXPECT_FALSE(VideoMode().isValid());
}

TEST(VideoMode, DesktopModeIsTheScreensCurrentMode)
{
    // A null window gives the device context of the whole screen.
    HDC screen = GetDC(NULL);
    ASSERT_NE(screen, nullptr);
    const int width = GetDeviceCaps(screen, HORZRES);
    const int height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(NULL, screen);

    const VideoMode desktop = VideoMode::getDesktopMode();
    EXPECT_EQ(desktop.width, static_cast<unsigned int>(width));
    EXPECT_EQ(desktop.height, static_cast<unsigned int>(height));
    EXPECT_NE(desktop.bitsPerPixel, 0u);
    EXPECT_TRUE(desktop.isValid());
}

} // namespace
