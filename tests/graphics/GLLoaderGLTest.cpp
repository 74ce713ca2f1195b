// The extension loader against the real driver. Each test runs in a process of
// its own, so the loader's statics start fresh in every one.
#include "GLFixture.hpp"

#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"

#include <halvex/window/Context.hpp>

#include <set>
#include <string>
#include <vector>

namespace
{

struct Known
{
    const char* name;
    int* flag;
};

const Known known[] = {
    {"GL_SGIS_texture_edge_clamp", &hxogl_ext_SGIS_texture_edge_clamp},
    {"GL_EXT_blend_minmax", &hxogl_ext_EXT_blend_minmax},
    {"GL_EXT_blend_subtract", &hxogl_ext_EXT_blend_subtract},
    {"GL_ARB_multitexture", &hxogl_ext_ARB_multitexture},
    {"GL_EXT_blend_func_separate", &hxogl_ext_EXT_blend_func_separate},
    {"GL_ARB_shading_language_100", &hxogl_ext_ARB_shading_language_100},
    {"GL_ARB_shader_objects", &hxogl_ext_ARB_shader_objects},
    {"GL_ARB_vertex_shader", &hxogl_ext_ARB_vertex_shader},
    {"GL_ARB_fragment_shader", &hxogl_ext_ARB_fragment_shader},
    {"GL_ARB_texture_non_power_of_two", &hxogl_ext_ARB_texture_non_power_of_two},
    {"GL_EXT_blend_equation_separate", &hxogl_ext_EXT_blend_equation_separate},
    {"GL_EXT_framebuffer_object", &hxogl_ext_EXT_framebuffer_object},
    {"GL_EXT_framebuffer_blit", &hxogl_ext_EXT_framebuffer_blit},
    {"GL_EXT_framebuffer_multisample", &hxogl_ext_EXT_framebuffer_multisample},
    {"GL_EXT_packed_depth_stencil", &hxogl_ext_EXT_packed_depth_stencil},
    {"GL_ARB_copy_image", &hxogl_ext_ARB_copy_image},
};

// Forwards to the driver and remembers which names were asked for.
std::vector<std::string> lookedUp;
std::set<std::string> hidden;

hx::priv::GlEntryPoint recordingLookup(const char* name)
{
    lookedUp.emplace_back(name);
    if (hidden.count(name))
        return nullptr;
    return reinterpret_cast<hx::priv::GlEntryPoint>(hx::Context::getFunction(name));
}

class GLLoaderGL : public hxtest::GLTest
{
protected:
    void SetUp() override
    {
        hxtest::GLTest::SetUp();
        lookedUp.clear();
        hidden.clear();
        hx::priv::setGlLoaderLookup(&recordingLookup);
    }

    void TearDown() override
    {
        hx::priv::setGlLoaderLookup(nullptr);
        hxtest::GLTest::TearDown();
    }

    static bool lookedUpName(const char* name)
    {
        for (const std::string& entry : lookedUp)
            if (entry == name)
                return true;
        return false;
    }

    static std::string flagsText()
    {
        std::string text;
        for (const Known& k : known)
            text += std::string(k.name) + "=" + std::to_string(*k.flag) + " ";
        return text;
    }
};

TEST_F(GLLoaderGL, VersionComesFromTheIntegerQueries)
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    ASSERT_GE(major, 3) << "the driver is expected to be 3.0 or newer";

    EXPECT_EQ(hxogl_GetMajorVersion(), major);
    EXPECT_EQ(hxogl_GetMinorVersion(), minor);
    EXPECT_EQ(hxogl_IsVersionGEQ(1, 1), 1);
    EXPECT_EQ(hxogl_IsVersionGEQ(major, minor), 1);
    EXPECT_EQ(hxogl_IsVersionGEQ(major, minor + 1), 0);
    EXPECT_EQ(hxogl_IsVersionGEQ(major + 1, 0), 0);
}

// The driver has every one, with every entry point, and reports them through
// the per-index list of a 3.0+ context.
TEST_F(GLLoaderGL, EveryKnownExtensionIsCompleteOnTheDriver)
{
    hx::priv::ensureExtensionsInit();

    EXPECT_TRUE(lookedUpName("glGetStringi"));
    for (const Known& k : known)
        EXPECT_EQ(*k.flag, 1) << k.name;

    // A sample of the pointers, one per loader, must be callable entry points.
    EXPECT_NE(hx_ptrc_glBlendEquationEXT, nullptr);
    EXPECT_NE(hx_ptrc_glClientActiveTextureARB, nullptr);
    EXPECT_NE(hx_ptrc_glBlendFuncSeparateEXT, nullptr);
    EXPECT_NE(hx_ptrc_glValidateProgramARB, nullptr);
    EXPECT_NE(hx_ptrc_glGetAttribLocationARB, nullptr);
    EXPECT_NE(hx_ptrc_glBlendEquationSeparateEXT, nullptr);
    EXPECT_NE(hx_ptrc_glRenderbufferStorageEXT, nullptr);
    EXPECT_NE(hx_ptrc_glBlitFramebufferEXT, nullptr);
    EXPECT_NE(hx_ptrc_glRenderbufferStorageMultisampleEXT, nullptr);

    // And they reach the driver: the active unit set through one reads back.
    glActiveTextureARB(GL_TEXTURE0_ARB + 1);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(active, static_cast<GLint>(GL_TEXTURE0_ARB + 1));
}

// Below 3.0 the single extension string is read instead, and glGetStringi is
// never asked for; the driver's compatibility context still has that string.
TEST_F(GLLoaderGL, OlderVersionReadsTheSingleString)
{
    hx::priv::setGlVersionCache(2, 1);
    EXPECT_EQ(hxogl_LoadFunctions(), 1);

    EXPECT_FALSE(lookedUpName("glGetStringi"));
    for (const Known& k : known)
        EXPECT_EQ(*k.flag, 1) << k.name;
}

TEST_F(GLLoaderGL, MissingGetStringiLeavesEveryFlagZero)
{
    // Set beforehand so a loader that kept old flags would show it.
    for (const Known& k : known)
        *k.flag = 1;
    hidden = {"glGetStringi"};
    EXPECT_EQ(hxogl_LoadFunctions(), 1);

    EXPECT_TRUE(lookedUpName("glGetStringi"));
    EXPECT_EQ(lookedUp.size(), 1u) << "no extension loader may run";
    for (const Known& k : known)
        EXPECT_EQ(*k.flag, 0) << k.name;
}

TEST_F(GLLoaderGL, MissingEntryPointsOnTheDriverRaiseTheFlag)
{
    hidden = {"glUniform1fARB", "glUniformMatrix4fvARB", "glGenerateMipmapEXT"};
    hxogl_LoadFunctions();

    EXPECT_EQ(hxogl_ext_ARB_shader_objects, 3) << flagsText();
    EXPECT_EQ(hxogl_ext_EXT_framebuffer_object, 2) << flagsText();
    EXPECT_EQ(hx_ptrc_glUniform1fARB, nullptr);
    EXPECT_NE(hx_ptrc_glUniform2fARB, nullptr);
    EXPECT_EQ(hxogl_ext_ARB_multitexture, 1);
}

TEST_F(GLLoaderGL, ExtensionsAreInitialisedOnce)
{
    {
        hxtest::ErrCapture capture;
        hx::priv::ensureExtensionsInit();
        EXPECT_EQ(capture.text(), "") << "a 3.0+ driver must not be warned about";
    }
    ASSERT_EQ(hxogl_ext_ARB_multitexture, 1);
    const std::size_t firstLookups = lookedUp.size();
    // glGetStringi and the 67 entry points of the ten loaders.
    EXPECT_EQ(firstLookups, 68u);

    // Cleared flags stay cleared: the second call loads nothing.
    for (const Known& k : known)
        *k.flag = 0;
    hx::priv::ensureExtensionsInit();
    EXPECT_EQ(lookedUp.size(), firstLookups);
    for (const Known& k : known)
        EXPECT_EQ(*k.flag, 0) << k.name;

    // Restored for whatever the process does after the test.
    for (const Known& k : known)
        *k.flag = 1;
}

} // namespace
