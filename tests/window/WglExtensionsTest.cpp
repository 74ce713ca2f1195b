/*
 * Exercises the loader that turns a WGL extension string into global flags and function pointers.
 * A flag is 0 when its extension is not named, 1 when it is named and its entry points resolved,
 * and higher when some did not. The first case runs without a context to make those failures
 * predictable; the others create an hx::Context, which must stay alive while entry points are
 * looked up. The flags are process-wide, so each case sets or reloads them before reading.
 */
#include <halvex/window/Context.hpp>

#include "window/win32/WglExtensions.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <sstream>
#include <string>

namespace
{

// The case table fills these by position, so the field order must match the order used in
// currentFlags and in the table.
struct Flags
{
    int swapControl;
    int multisample;
    int pixelFormat;
    int createContext;
    int createContextProfile;
};

// Returns a copy, which later loads do not change.
Flags currentFlags()
{
    return {hxwgl_ext_EXT_swap_control, hxwgl_ext_ARB_multisample, hxwgl_ext_ARB_pixel_format,
            hxwgl_ext_ARB_create_context, hxwgl_ext_ARB_create_context_profile};
}

void setAllFlags(int value)
{
    hxwgl_ext_EXT_swap_control = hxwgl_ext_ARB_multisample = hxwgl_ext_ARB_pixel_format =
        hxwgl_ext_ARB_create_context = hxwgl_ext_ARB_create_context_profile = value;
}

struct WalkCase
{
    const char* what;
    std::string extensions;
    Flags expected;
};

// Without a current context WGL resolves no extension entry point, so a loader
// row reports 1 + its number of entry points, which shows that it ran.
TEST(WglExtensions, TokenWalkOnSyntheticStrings)
{
    // With a current context the entry points could resolve, and the counts expected below would
    // be wrong.
    ASSERT_EQ(wglGetCurrentContext(), nullptr);
    const std::string longToken(256, 'x');
    const std::string longestToken(255, 'x');

    // In the second case swap control has two entry points and gives 1 + 2 = 3, pixel format three
    // and gives 4, context creation one and gives 2. Multisample and the profile extension have
    // none and stay at 1.
    const WalkCase cases[] = {
        {"empty", "", {0, 0, 0, 0, 0}},
        {"all five, loaders without entry points",
         "WGL_EXT_swap_control WGL_ARB_multisample WGL_ARB_pixel_format WGL_ARB_create_context "
         "WGL_ARB_create_context_profile",
         {3, 1, 4, 2, 1}},
        {"exact match only",
         "WGL_ARB_multisample_x WGL_ARB_multisampl xWGL_ARB_create_context",
         {0, 0, 0, 0, 0}},
        {"unknown tokens ignored", "WGL_ARB_extensions_string WGL_ARB_multisample", {0, 1, 0, 0, 0}},
        {"empty tokens skipped", "  WGL_ARB_multisample   WGL_ARB_create_context_profile ", {0, 1, 0, 0, 1}},
        {"last token ends at the end", "WGL_ARB_multisample WGL_ARB_create_context", {0, 1, 0, 2, 0}},
        {"a 256-character token stops the walk",
         "WGL_ARB_multisample " + longToken + " WGL_EXT_swap_control",
         {0, 1, 0, 0, 0}},
        {"a 256-character token first", longToken + " WGL_ARB_multisample", {0, 0, 0, 0, 0}},
        {"255 characters still pass", longestToken + " WGL_ARB_multisample", {0, 1, 0, 0, 0}},
    };
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No case expects 7, so a flag the loader forgot to clear stands out.
        setAllFlags(7); // every walk starts from cleared flags
        hxwgl_LoadFromString(c.extensions.c_str());
        const Flags f = currentFlags();
        EXPECT_EQ(f.swapControl, c.expected.swapControl);
        EXPECT_EQ(f.multisample, c.expected.multisample);
        EXPECT_EQ(f.pixelFormat, c.expected.pixelFormat);
        EXPECT_EQ(f.createContext, c.expected.createContext);
        EXPECT_EQ(f.createContextProfile, c.expected.createContextProfile);
    }

    setAllFlags(7);
    // A null string must clear the flags as an empty one does.
    hxwgl_LoadFromString(nullptr);
    EXPECT_EQ(hxwgl_ext_ARB_multisample, 0);
    // Leaves no stale value behind for a later case in the same process.
    setAllFlags(0);
}

TEST(WglExtensionsGL, LoadersResolveEntryPointsWithAContext)
{
    hx::Context context;
    ASSERT_NE(wglGetCurrentContext(), nullptr);

    hxwgl_LoadFromString("WGL_EXT_swap_control WGL_ARB_pixel_format WGL_ARB_create_context");
    // Exactly 1 means that not a single entry point was missing.
    EXPECT_EQ(hxwgl_ext_EXT_swap_control, 1);
    EXPECT_EQ(hxwgl_ext_ARB_pixel_format, 1);
    EXPECT_EQ(hxwgl_ext_ARB_create_context, 1);
    EXPECT_NE(hx_ptrc_wglSwapIntervalEXT, nullptr);
    EXPECT_NE(hx_ptrc_wglGetSwapIntervalEXT, nullptr);
    EXPECT_NE(hx_ptrc_wglChoosePixelFormatARB, nullptr);
    EXPECT_NE(hx_ptrc_wglGetPixelFormatAttribfvARB, nullptr);
    EXPECT_NE(hx_ptrc_wglGetPixelFormatAttribivARB, nullptr);
    EXPECT_NE(hx_ptrc_wglCreateContextAttribsARB, nullptr);
}

// Splits the driver's extension string on its own and compares the result with the flags the
// loader sets from the same device context.
TEST(WglExtensionsGL, DriverStringSetsExactlyTheAdvertisedFlags)
{
    hx::Context context;
    const HDC dc = wglGetCurrentDC();
    ASSERT_NE(dc, nullptr);

    auto getString = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(
        hx::Context::getFunction("wglGetExtensionsStringARB"));
    ASSERT_NE(getString, nullptr);
    std::set<std::string> advertised;
    // Extraction skips runs of spaces, and the set absorbs repeated names.
    std::istringstream tokens(getString(dc));
    for (std::string token; tokens >> token;)
        advertised.insert(token);

    ASSERT_EQ(hxwgl_LoadFunctions(dc), 1);
    // A flag above 1 fails the comparison too, so an advertised extension must also have all its
    // entry points.
    const auto expected = [&](const char* name) { return advertised.count(name) ? 1 : 0; };
    EXPECT_EQ(hxwgl_ext_EXT_swap_control, expected("WGL_EXT_swap_control"));
    EXPECT_EQ(hxwgl_ext_ARB_multisample, expected("WGL_ARB_multisample"));
    EXPECT_EQ(hxwgl_ext_ARB_pixel_format, expected("WGL_ARB_pixel_format"));
    EXPECT_EQ(hxwgl_ext_ARB_create_context, expected("WGL_ARB_create_context"));
    EXPECT_EQ(hxwgl_ext_ARB_create_context_profile, expected("WGL_ARB_create_context_profile"));
    // The driver here offers context creation with versions; the rest of the
    // suite relies on it.
    EXPECT_EQ(hxwgl_ext_ARB_create_context, 1);
}

} // namespace
