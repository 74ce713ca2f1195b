/*
 * Checks how the loader reads extension lists and version texts without a driver: a scripted
 * lookup hands out the entry points, and the version is parsed from literals or seeded into the
 * cache. The loader's flags, pointers, lookup and version are process-wide state, so the fixture
 * installs the lookup and zeroes the flags before each of its tests. A test then feeds a list to
 * the parser and reads the flags and pointers it left.
 */
#include "graphics/GLLoader.hpp"
#include "graphics/GLExtensions.hpp"
#include "system/ErrCapture.hpp"

#include <halvex/system/Err.hpp>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace
{

// Consulted at each lookup, so a test must fill it before it hands a list to the loader.
std::set<std::string> missingEntryPoints;

void present() {}

// Gives every name the same non-null address unless the test hides it. The tests only compare that
// address and never call through it, as its signature is not that of the real functions.
hx::priv::GlEntryPoint scriptedLookup(const char* name)
{
    return missingEntryPoints.count(name) ? nullptr : &present;
}

// Only flags listed here are zeroed by SetUp and seen by countSet.
int* const allFlags[] = {&hxogl_ext_SGIS_texture_edge_clamp,     &hxogl_ext_EXT_blend_minmax,
                         &hxogl_ext_EXT_blend_subtract,          &hxogl_ext_ARB_multitexture,
                         &hxogl_ext_EXT_blend_func_separate,     &hxogl_ext_ARB_shading_language_100,
                         &hxogl_ext_ARB_shader_objects,          &hxogl_ext_ARB_vertex_shader,
                         &hxogl_ext_ARB_fragment_shader,         &hxogl_ext_ARB_texture_non_power_of_two,
                         &hxogl_ext_EXT_blend_equation_separate, &hxogl_ext_EXT_framebuffer_object,
                         &hxogl_ext_EXT_framebuffer_blit,        &hxogl_ext_EXT_framebuffer_multisample,
                         &hxogl_ext_EXT_packed_depth_stencil};

class GLLoaderTokens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hx::priv::setGlLoaderLookup(&scriptedLookup);
        missingEntryPoints.clear();
        for (int* flag : allFlags)
            *flag = 0;
    }

    void TearDown() override { hx::priv::setGlLoaderLookup(nullptr); }

    // Counts any nonzero flag, so an extension with missing entry points (2 or more) counts as set
    // too.
    static int countSet()
    {
        int count = 0;
        for (int* flag : allFlags)
            count += (*flag != 0) ? 1 : 0;
        return count;
    }
};

TEST_F(GLLoaderTokens, KnownNamesAreMarkedAndNothingElse)
{
    hx::priv::ProcExtsFromExtString("GL_ARB_multitexture GL_EXT_blend_minmax");
    EXPECT_EQ(hxogl_ext_ARB_multitexture, 1);
    EXPECT_EQ(hxogl_ext_EXT_blend_minmax, 1);
    EXPECT_EQ(countSet(), 2);
    // The stored pointer is the scripted address, so it came through the installed lookup.
    EXPECT_EQ(hx_ptrc_glActiveTextureARB, reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(&present));
}

TEST_F(GLLoaderTokens, MissingEntryPointsRaiseTheFlag)
{
    missingEntryPoints = {"glClientActiveTextureARB"};
    hx::priv::ProcExtsFromExtString("GL_ARB_multitexture");
    // A flag is 1 plus the number of entry points not found: one missing gives 2, and the three
    // below give 4.
    EXPECT_EQ(hxogl_ext_ARB_multitexture, 2);
    EXPECT_EQ(hx_ptrc_glClientActiveTextureARB, nullptr);

    missingEntryPoints = {"glUniform1fARB", "glUniform2fARB", "glValidateProgramARB"};
    hx::priv::ProcExtsFromExtString("GL_ARB_shader_objects GL_ARB_fragment_shader");
    EXPECT_EQ(hxogl_ext_ARB_shader_objects, 4);
    // The three hidden names count against the shader objects only; the other extension in the
    // same list stays at 1.
    EXPECT_EQ(hxogl_ext_ARB_fragment_shader, 1);
}

TEST_F(GLLoaderTokens, OnlyExactNamesMatch)
{
    // One letter too many, wrong case, one letter short, a prefix, then empty and null lists.
    const char* const lists[] = {"GL_ARB_multitexturex",
                                 "gl_arb_multitexture",
                                 "GL_ARB_multitextur",
                                 "XGL_ARB_multitexture",
                                 "",
                                 nullptr};
    for (const char* list : lists)
    {
        // Flags are not cleared between lists, so the first failure reported names the list that
        // set one.
        hx::priv::ProcExtsFromExtString(list);
        EXPECT_EQ(countSet(), 0) << (list ? list : "(null)");
    }
}

TEST_F(GLLoaderTokens, EmptyTokensAreSkippedAndLongTokensStopTheWalk)
{
    // Leading, doubled and trailing spaces each produce empty tokens, which must not end the walk.
    hx::priv::ProcExtsFromExtString("  GL_EXT_blend_subtract  GL_ARB_vertex_shader ");
    EXPECT_EQ(hxogl_ext_EXT_blend_subtract, 1);
    EXPECT_EQ(hxogl_ext_ARB_vertex_shader, 1);
    EXPECT_EQ(countSet(), 2);

    // 255 characters still fit the work buffer; 256 end the walk.
    for (int* flag : allFlags)
        *flag = 0;
    const std::string fits(255, 'x');
    hx::priv::ProcExtsFromExtString(("GL_EXT_blend_minmax " + fits + " GL_ARB_multitexture").c_str());
    EXPECT_EQ(hxogl_ext_EXT_blend_minmax, 1);
    EXPECT_EQ(hxogl_ext_ARB_multitexture, 1);

    for (int* flag : allFlags)
        *flag = 0;
    const std::string tooLong(256, 'x');
    hx::priv::ProcExtsFromExtString(("GL_EXT_blend_minmax " + tooLong + " GL_ARB_multitexture").c_str());
    // What was marked before the overlong token stays marked; only the names after it are lost.
    EXPECT_EQ(hxogl_ext_EXT_blend_minmax, 1);
    EXPECT_EQ(hxogl_ext_ARB_multitexture, 0);
}

TEST(GLLoaderVersion, TextParse)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int major;
        int minor;
    };
    // Only the leading number counts: "2.1.2 vendor 7.5" gives 2 and 1.
    const Case cases[] = {
        {"1.1.0", true, 1, 1},
        {"2.1.2 vendor 7.5", true, 2, 1},
        {"3.0", true, 3, 0},
        {"1.0", true, 1, 0},
        {"4.5 (Compatibility Profile) Mesa", true, 4, 5},
        {"no version", false, 0, 0},
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starting from -1 shows that a failed parse writes 0 to both rather than leaving them
        // untouched.
        int major = -1;
        int minor = -1;
        EXPECT_EQ(hx::priv::parseGlVersionString(c.text, major, minor), c.parsed)
            << (c.text ? c.text : "(null)");
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "(null)");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "(null)");
    }
}

TEST(GLLoaderVersion, Comparison)
{
    hx::priv::setGlVersionCache(2, 1);
    EXPECT_EQ(hxogl_GetMajorVersion(), 2);
    EXPECT_EQ(hxogl_GetMinorVersion(), 1);
    EXPECT_EQ(hxogl_IsVersionGEQ(1, 1), 1);
    EXPECT_EQ(hxogl_IsVersionGEQ(2, 1), 1);
    EXPECT_EQ(hxogl_IsVersionGEQ(2, 2), 0);
    // The major number decides first: 2.1 is below 3.0 although its minor is larger.
    EXPECT_EQ(hxogl_IsVersionGEQ(3, 0), 0);
}

// Runs in a process of its own (one test per process), so this is the first call.
TEST(GLExtensions, OldVersionWarnsOnce)
{
    // 1.0 is just below the 1.1 that the warning asks for.
    hx::priv::setGlVersionCache(1, 0);
    hxtest::ErrCapture captured;
    hx::priv::ensureExtensionsInit();
    const std::string first = captured.take();
    hx::priv::ensureExtensionsInit();
    // Taking the text after each call keeps the two outputs apart, so a repeated warning would
    // show up here.
    const std::string second = captured.take();

    EXPECT_EQ(first, "halvex-graphics requires support for OpenGL 1.1 or greater\n"
                     "Ensure that hardware acceleration is enabled if available\n");
    EXPECT_EQ(second, "");
}

} // namespace
