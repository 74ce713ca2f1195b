/*
 * Finds out which OpenGL version and extensions the current context offers and fetches the
 * extension functions the rest of the library calls. A load clears the flags, settles the version,
 * then passes the reported extension names to a table that links each known name to its flag and,
 * where it has functions, to the code that fetches them. The flags, function pointers, cached
 * version and lookup are plain globals without locking, so a load needs a current context and no
 * reader beside it. Callers load first, then read a flag before they use the pointers behind it.
 */
#include "graphics/GLLoader.hpp"

#include "system/FunctionLoader.hpp"
#include "window/ContextSupport.hpp"

#include <halvex/window/Context.hpp>

#include <cstdlib>
#include <cstring>

extern "C" {
// Zero means the context did not report the extension. Otherwise the value is 1 plus what its
// loader counted as missing, so exactly 1 means complete and a larger value means reported but
// with functions not found. Code that needs every function of an extension has to compare with 1,
// as a plain test for non-zero also passes for an incomplete one.
int hxogl_ext_SGIS_texture_edge_clamp = 0;
int hxogl_ext_EXT_blend_minmax = 0;
int hxogl_ext_EXT_blend_subtract = 0;
int hxogl_ext_ARB_multitexture = 0;
int hxogl_ext_EXT_blend_func_separate = 0;
int hxogl_ext_ARB_shading_language_100 = 0;
int hxogl_ext_ARB_shader_objects = 0;
int hxogl_ext_ARB_vertex_shader = 0;
int hxogl_ext_ARB_fragment_shader = 0;
int hxogl_ext_ARB_texture_non_power_of_two = 0;
int hxogl_ext_EXT_blend_equation_separate = 0;
int hxogl_ext_EXT_framebuffer_object = 0;
int hxogl_ext_EXT_framebuffer_blit = 0;
int hxogl_ext_EXT_framebuffer_multisample = 0;
int hxogl_ext_EXT_packed_depth_stencil = 0;
int hxogl_ext_ARB_copy_image = 0;
int hxogl_ext_ARB_texture_swizzle = 0;

// These stay null until the loader of their extension first runs, which happens only when the
// context reports that extension. Calling one without looking at the flag first can therefore jump
// through a null pointer.
PFNGLBLENDEQUATIONEXTPROC hx_ptrc_glBlendEquationEXT = nullptr;
PFNGLACTIVETEXTUREARBPROC hx_ptrc_glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC hx_ptrc_glClientActiveTextureARB = nullptr;
PFNGLBLENDFUNCSEPARATEEXTPROC hx_ptrc_glBlendFuncSeparateEXT = nullptr;
PFNGLATTACHOBJECTARBPROC hx_ptrc_glAttachObjectARB = nullptr;
PFNGLCOMPILESHADERARBPROC hx_ptrc_glCompileShaderARB = nullptr;
PFNGLCREATEPROGRAMOBJECTARBPROC hx_ptrc_glCreateProgramObjectARB = nullptr;
PFNGLCREATESHADEROBJECTARBPROC hx_ptrc_glCreateShaderObjectARB = nullptr;
PFNGLDELETEOBJECTARBPROC hx_ptrc_glDeleteObjectARB = nullptr;
PFNGLDETACHOBJECTARBPROC hx_ptrc_glDetachObjectARB = nullptr;
PFNGLGETACTIVEUNIFORMARBPROC hx_ptrc_glGetActiveUniformARB = nullptr;
PFNGLGETATTACHEDOBJECTSARBPROC hx_ptrc_glGetAttachedObjectsARB = nullptr;
PFNGLGETHANDLEARBPROC hx_ptrc_glGetHandleARB = nullptr;
PFNGLGETINFOLOGARBPROC hx_ptrc_glGetInfoLogARB = nullptr;
PFNGLGETOBJECTPARAMETERFVARBPROC hx_ptrc_glGetObjectParameterfvARB = nullptr;
PFNGLGETOBJECTPARAMETERIVARBPROC hx_ptrc_glGetObjectParameterivARB = nullptr;
PFNGLGETSHADERSOURCEARBPROC hx_ptrc_glGetShaderSourceARB = nullptr;
PFNGLGETUNIFORMLOCATIONARBPROC hx_ptrc_glGetUniformLocationARB = nullptr;
PFNGLGETUNIFORMFVARBPROC hx_ptrc_glGetUniformfvARB = nullptr;
PFNGLGETUNIFORMIVARBPROC hx_ptrc_glGetUniformivARB = nullptr;
PFNGLLINKPROGRAMARBPROC hx_ptrc_glLinkProgramARB = nullptr;
PFNGLSHADERSOURCEARBPROC hx_ptrc_glShaderSourceARB = nullptr;
PFNGLUNIFORM1FARBPROC hx_ptrc_glUniform1fARB = nullptr;
PFNGLUNIFORM1FVARBPROC hx_ptrc_glUniform1fvARB = nullptr;
PFNGLUNIFORM1IARBPROC hx_ptrc_glUniform1iARB = nullptr;
PFNGLUNIFORM1IVARBPROC hx_ptrc_glUniform1ivARB = nullptr;
PFNGLUNIFORM2FARBPROC hx_ptrc_glUniform2fARB = nullptr;
PFNGLUNIFORM2FVARBPROC hx_ptrc_glUniform2fvARB = nullptr;
PFNGLUNIFORM2IARBPROC hx_ptrc_glUniform2iARB = nullptr;
PFNGLUNIFORM2IVARBPROC hx_ptrc_glUniform2ivARB = nullptr;
PFNGLUNIFORM3FARBPROC hx_ptrc_glUniform3fARB = nullptr;
PFNGLUNIFORM3FVARBPROC hx_ptrc_glUniform3fvARB = nullptr;
PFNGLUNIFORM3IARBPROC hx_ptrc_glUniform3iARB = nullptr;
PFNGLUNIFORM3IVARBPROC hx_ptrc_glUniform3ivARB = nullptr;
PFNGLUNIFORM4FARBPROC hx_ptrc_glUniform4fARB = nullptr;
PFNGLUNIFORM4FVARBPROC hx_ptrc_glUniform4fvARB = nullptr;
PFNGLUNIFORM4IARBPROC hx_ptrc_glUniform4iARB = nullptr;
PFNGLUNIFORM4IVARBPROC hx_ptrc_glUniform4ivARB = nullptr;
PFNGLUNIFORMMATRIX2FVARBPROC hx_ptrc_glUniformMatrix2fvARB = nullptr;
PFNGLUNIFORMMATRIX3FVARBPROC hx_ptrc_glUniformMatrix3fvARB = nullptr;
PFNGLUNIFORMMATRIX4FVARBPROC hx_ptrc_glUniformMatrix4fvARB = nullptr;
PFNGLUSEPROGRAMOBJECTARBPROC hx_ptrc_glUseProgramObjectARB = nullptr;
PFNGLVALIDATEPROGRAMARBPROC hx_ptrc_glValidateProgramARB = nullptr;
PFNGLBINDATTRIBLOCATIONARBPROC hx_ptrc_glBindAttribLocationARB = nullptr;
PFNGLGETACTIVEATTRIBARBPROC hx_ptrc_glGetActiveAttribARB = nullptr;
PFNGLGETATTRIBLOCATIONARBPROC hx_ptrc_glGetAttribLocationARB = nullptr;
PFNGLBLENDEQUATIONSEPARATEEXTPROC hx_ptrc_glBlendEquationSeparateEXT = nullptr;
PFNGLBINDFRAMEBUFFEREXTPROC hx_ptrc_glBindFramebufferEXT = nullptr;
PFNGLBINDRENDERBUFFEREXTPROC hx_ptrc_glBindRenderbufferEXT = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC hx_ptrc_glCheckFramebufferStatusEXT = nullptr;
PFNGLDELETEFRAMEBUFFERSEXTPROC hx_ptrc_glDeleteFramebuffersEXT = nullptr;
PFNGLDELETERENDERBUFFERSEXTPROC hx_ptrc_glDeleteRenderbuffersEXT = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC hx_ptrc_glFramebufferRenderbufferEXT = nullptr;
PFNGLFRAMEBUFFERTEXTURE1DEXTPROC hx_ptrc_glFramebufferTexture1DEXT = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC hx_ptrc_glFramebufferTexture2DEXT = nullptr;
PFNGLFRAMEBUFFERTEXTURE3DEXTPROC hx_ptrc_glFramebufferTexture3DEXT = nullptr;
PFNGLGENFRAMEBUFFERSEXTPROC hx_ptrc_glGenFramebuffersEXT = nullptr;
PFNGLGENRENDERBUFFERSEXTPROC hx_ptrc_glGenRenderbuffersEXT = nullptr;
PFNGLGENERATEMIPMAPEXTPROC hx_ptrc_glGenerateMipmapEXT = nullptr;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC hx_ptrc_glGetFramebufferAttachmentParameterivEXT = nullptr;
PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC hx_ptrc_glGetRenderbufferParameterivEXT = nullptr;
PFNGLISFRAMEBUFFEREXTPROC hx_ptrc_glIsFramebufferEXT = nullptr;
PFNGLISRENDERBUFFEREXTPROC hx_ptrc_glIsRenderbufferEXT = nullptr;
PFNGLRENDERBUFFERSTORAGEEXTPROC hx_ptrc_glRenderbufferStorageEXT = nullptr;
PFNGLBLITFRAMEBUFFEREXTPROC hx_ptrc_glBlitFramebufferEXT = nullptr;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC hx_ptrc_glRenderbufferStorageMultisampleEXT = nullptr;
// The name has no ARB suffix because this extension shares its function name with core OpenGL.
PFNGLCOPYIMAGESUBDATAPROC hx_ptrc_glCopyImageSubData = nullptr;
}

namespace
{

// Asks the window module's context for the address. The cast only changes the pointer type; each
// function's real signature comes from the type of the variable it is stored in.
hx::priv::GlEntryPoint defaultLookup(const char* name)
{
    return reinterpret_cast<hx::priv::GlEntryPoint>(hx::Context::getFunction(name));
}

// Every fetch in here goes through this one pointer, glGetStringi included, so replacing it
// redirects the whole load. It starts at the default, so a load works without any set-up.
hx::priv::GlEntryPointLookup lookup = &defaultLookup;

using hx::priv::loadFunction;

// The loaders from here on share one pattern: each name is looked up even after an earlier one
// failed, so the sum covers them all and the functions that do exist still get their pointers.
// Zero means nothing is missing.
int Load_EXT_blend_minmax()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glBlendEquationEXT, lookup, "glBlendEquationEXT");
    return missing;
}

// Covers only the selection of texture units. The extension's glMultiTexCoord functions are not
// fetched, so a complete flag says nothing about them.
int Load_ARB_multitexture()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glActiveTextureARB, lookup, "glActiveTextureARB");
    missing += loadFunction(hx_ptrc_glClientActiveTextureARB, lookup, "glClientActiveTextureARB");
    return missing;
}

int Load_EXT_blend_func_separate()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glBlendFuncSeparateEXT, lookup, "glBlendFuncSeparateEXT");
    return missing;
}

// The vertex and fragment shader extensions build on these functions for creating, compiling and
// linking, so code that uses shaders has to check this flag along with theirs. A function added
// here needs its pointer defined above too, and a context without it then no longer counts as
// complete.
int Load_ARB_shader_objects()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glAttachObjectARB, lookup, "glAttachObjectARB");
    missing += loadFunction(hx_ptrc_glCompileShaderARB, lookup, "glCompileShaderARB");
    missing += loadFunction(hx_ptrc_glCreateProgramObjectARB, lookup, "glCreateProgramObjectARB");
    missing += loadFunction(hx_ptrc_glCreateShaderObjectARB, lookup, "glCreateShaderObjectARB");
    missing += loadFunction(hx_ptrc_glDeleteObjectARB, lookup, "glDeleteObjectARB");
    missing += loadFunction(hx_ptrc_glDetachObjectARB, lookup, "glDetachObjectARB");
    missing += loadFunction(hx_ptrc_glGetActiveUniformARB, lookup, "glGetActiveUniformARB");
    missing += loadFunction(hx_ptrc_glGetAttachedObjectsARB, lookup, "glGetAttachedObjectsARB");
    missing += loadFunction(hx_ptrc_glGetHandleARB, lookup, "glGetHandleARB");
    missing += loadFunction(hx_ptrc_glGetInfoLogARB, lookup, "glGetInfoLogARB");
    missing += loadFunction(hx_ptrc_glGetObjectParameterfvARB, lookup, "glGetObjectParameterfvARB");
    missing += loadFunction(hx_ptrc_glGetObjectParameterivARB, lookup, "glGetObjectParameterivARB");
    missing += loadFunction(hx_ptrc_glGetShaderSourceARB, lookup, "glGetShaderSourceARB");
    missing += loadFunction(hx_ptrc_glGetUniformLocationARB, lookup, "glGetUniformLocationARB");
    missing += loadFunction(hx_ptrc_glGetUniformfvARB, lookup, "glGetUniformfvARB");
    missing += loadFunction(hx_ptrc_glGetUniformivARB, lookup, "glGetUniformivARB");
    missing += loadFunction(hx_ptrc_glLinkProgramARB, lookup, "glLinkProgramARB");
    missing += loadFunction(hx_ptrc_glShaderSourceARB, lookup, "glShaderSourceARB");
    missing += loadFunction(hx_ptrc_glUniform1fARB, lookup, "glUniform1fARB");
    missing += loadFunction(hx_ptrc_glUniform1fvARB, lookup, "glUniform1fvARB");
    missing += loadFunction(hx_ptrc_glUniform1iARB, lookup, "glUniform1iARB");
    missing += loadFunction(hx_ptrc_glUniform1ivARB, lookup, "glUniform1ivARB");
    missing += loadFunction(hx_ptrc_glUniform2fARB, lookup, "glUniform2fARB");
    missing += loadFunction(hx_ptrc_glUniform2fvARB, lookup, "glUniform2fvARB");
    missing += loadFunction(hx_ptrc_glUniform2iARB, lookup, "glUniform2iARB");
    missing += loadFunction(hx_ptrc_glUniform2ivARB, lookup, "glUniform2ivARB");
    missing += loadFunction(hx_ptrc_glUniform3fARB, lookup, "glUniform3fARB");
    missing += loadFunction(hx_ptrc_glUniform3fvARB, lookup, "glUniform3fvARB");
    missing += loadFunction(hx_ptrc_glUniform3iARB, lookup, "glUniform3iARB");
    missing += loadFunction(hx_ptrc_glUniform3ivARB, lookup, "glUniform3ivARB");
    missing += loadFunction(hx_ptrc_glUniform4fARB, lookup, "glUniform4fARB");
    missing += loadFunction(hx_ptrc_glUniform4fvARB, lookup, "glUniform4fvARB");
    missing += loadFunction(hx_ptrc_glUniform4iARB, lookup, "glUniform4iARB");
    missing += loadFunction(hx_ptrc_glUniform4ivARB, lookup, "glUniform4ivARB");
    missing += loadFunction(hx_ptrc_glUniformMatrix2fvARB, lookup, "glUniformMatrix2fvARB");
    missing += loadFunction(hx_ptrc_glUniformMatrix3fvARB, lookup, "glUniformMatrix3fvARB");
    missing += loadFunction(hx_ptrc_glUniformMatrix4fvARB, lookup, "glUniformMatrix4fvARB");
    missing += loadFunction(hx_ptrc_glUseProgramObjectARB, lookup, "glUseProgramObjectARB");
    missing += loadFunction(hx_ptrc_glValidateProgramARB, lookup, "glValidateProgramARB");
    return missing;
}

// Only the calls that bind and query attribute locations. The extension's glVertexAttrib functions
// are not among them, so a flag of 1 does not vouch for those.
int Load_ARB_vertex_shader()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glBindAttribLocationARB, lookup, "glBindAttribLocationARB");
    missing += loadFunction(hx_ptrc_glGetActiveAttribARB, lookup, "glGetActiveAttribARB");
    missing += loadFunction(hx_ptrc_glGetAttribLocationARB, lookup, "glGetAttribLocationARB");
    return missing;
}

int Load_EXT_blend_equation_separate()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glBlendEquationSeparateEXT, lookup, "glBlendEquationSeparateEXT");
    return missing;
}

// The 1D and 3D texture attachments count like the rest: a driver that lacks just one of them
// raises the flag above 1, even if the 2D path is all a caller wants.
int Load_EXT_framebuffer_object()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glBindFramebufferEXT, lookup, "glBindFramebufferEXT");
    missing += loadFunction(hx_ptrc_glBindRenderbufferEXT, lookup, "glBindRenderbufferEXT");
    missing += loadFunction(hx_ptrc_glCheckFramebufferStatusEXT, lookup, "glCheckFramebufferStatusEXT");
    missing += loadFunction(hx_ptrc_glDeleteFramebuffersEXT, lookup, "glDeleteFramebuffersEXT");
    missing += loadFunction(hx_ptrc_glDeleteRenderbuffersEXT, lookup, "glDeleteRenderbuffersEXT");
    missing += loadFunction(hx_ptrc_glFramebufferRenderbufferEXT, lookup, "glFramebufferRenderbufferEXT");
    missing += loadFunction(hx_ptrc_glFramebufferTexture1DEXT, lookup, "glFramebufferTexture1DEXT");
    missing += loadFunction(hx_ptrc_glFramebufferTexture2DEXT, lookup, "glFramebufferTexture2DEXT");
    missing += loadFunction(hx_ptrc_glFramebufferTexture3DEXT, lookup, "glFramebufferTexture3DEXT");
    missing += loadFunction(hx_ptrc_glGenFramebuffersEXT, lookup, "glGenFramebuffersEXT");
    missing += loadFunction(hx_ptrc_glGenRenderbuffersEXT, lookup, "glGenRenderbuffersEXT");
    missing += loadFunction(hx_ptrc_glGenerateMipmapEXT, lookup, "glGenerateMipmapEXT");
    missing += loadFunction(hx_ptrc_glGetFramebufferAttachmentParameterivEXT, lookup,
                            "glGetFramebufferAttachmentParameterivEXT");
    missing +=
        loadFunction(hx_ptrc_glGetRenderbufferParameterivEXT, lookup, "glGetRenderbufferParameterivEXT");
    missing += loadFunction(hx_ptrc_glIsFramebufferEXT, lookup, "glIsFramebufferEXT");
    missing += loadFunction(hx_ptrc_glIsRenderbufferEXT, lookup, "glIsRenderbufferEXT");
    missing += loadFunction(hx_ptrc_glRenderbufferStorageEXT, lookup, "glRenderbufferStorageEXT");
    return missing;
}

int Load_EXT_framebuffer_blit()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glBlitFramebufferEXT, lookup, "glBlitFramebufferEXT");
    return missing;
}

// Gives multisampled storage only. Resolving such a buffer into an ordinary one takes
// glBlitFramebufferEXT, which has its own extension and flag.
int Load_EXT_framebuffer_multisample()
{
    int missing = 0;
    missing += loadFunction(hx_ptrc_glRenderbufferStorageMultisampleEXT, lookup,
                            "glRenderbufferStorageMultisampleEXT");
    return missing;
}

int Load_ARB_copy_image()
{
    return loadFunction(hx_ptrc_glCopyImageSubData, lookup, "glCopyImageSubData");
}

// One known extension. The flag points at the global that callers read, so writing through it
// publishes the result.
struct ExtensionEntry
{
    // Compared whole and with case, so it has to be spelled as the driver reports it, including
    // the GL_ prefix.
    const char* name;
    int* flag;
    // Null for an extension that brings only constants or behaviour, or whose functions belong to
    // another one; its flag can then only be 0 or 1.
    int (*loader)();
};

// Searched by name, so the order is free, but each name may stand here only once, since the search
// stops at the first match. An extension left out is ignored even when the context reports it.
// GL_EXT_blend_subtract has no loader because its function, glBlendEquationEXT, comes with
// GL_EXT_blend_minmax, whose flag tells whether that pointer was fetched.
const ExtensionEntry ExtensionMap[] = {
    {"GL_SGIS_texture_edge_clamp", &hxogl_ext_SGIS_texture_edge_clamp, nullptr},
    {"GL_EXT_blend_minmax", &hxogl_ext_EXT_blend_minmax, &Load_EXT_blend_minmax},
    {"GL_EXT_blend_subtract", &hxogl_ext_EXT_blend_subtract, nullptr},
    {"GL_ARB_multitexture", &hxogl_ext_ARB_multitexture, &Load_ARB_multitexture},
    {"GL_EXT_blend_func_separate", &hxogl_ext_EXT_blend_func_separate, &Load_EXT_blend_func_separate},
    {"GL_ARB_shading_language_100", &hxogl_ext_ARB_shading_language_100, nullptr},
    {"GL_ARB_shader_objects", &hxogl_ext_ARB_shader_objects, &Load_ARB_shader_objects},
    {"GL_ARB_vertex_shader", &hxogl_ext_ARB_vertex_shader, &Load_ARB_vertex_shader},
    {"GL_ARB_fragment_shader", &hxogl_ext_ARB_fragment_shader, nullptr},
    {"GL_ARB_texture_non_power_of_two", &hxogl_ext_ARB_texture_non_power_of_two, nullptr},
    {"GL_EXT_blend_equation_separate", &hxogl_ext_EXT_blend_equation_separate,
     &Load_EXT_blend_equation_separate},
    {"GL_EXT_framebuffer_object", &hxogl_ext_EXT_framebuffer_object, &Load_EXT_framebuffer_object},
    {"GL_EXT_framebuffer_blit", &hxogl_ext_EXT_framebuffer_blit, &Load_EXT_framebuffer_blit},
    {"GL_EXT_framebuffer_multisample", &hxogl_ext_EXT_framebuffer_multisample,
     &Load_EXT_framebuffer_multisample},
    {"GL_EXT_packed_depth_stencil", &hxogl_ext_EXT_packed_depth_stencil, nullptr},
    {"GL_ARB_copy_image", &hxogl_ext_ARB_copy_image, &Load_ARB_copy_image},
    {"GL_ARB_texture_swizzle", &hxogl_ext_ARB_texture_swizzle, nullptr},
};

// A major version of 0 stands for not known yet and makes the next reader query the context. Once
// it is set, the version stays for later loads and contexts until setGlVersionCache changes it.
int g_major_version = 0;
int g_minor_version = 0;

// Resets the flags but not the function pointers, so after a reload a pointer may still hold an
// address from the load before. The flag is what tells whether it counts.
void ClearExtensionVars()
{
    for (const ExtensionEntry& entry : ExtensionMap)
        *entry.flag = 0;
}

// Called once per reported name. Unknown names fall through without effect, and a name reported
// twice merely repeats the same fetch.
void LoadExtByName(const char* name)
{
    for (const ExtensionEntry& entry : ExtensionMap)
    {
        if (std::strcmp(entry.name, name) == 0)
        {
            // The functions are fetched before the flag is written, because the flag's value
            // depends on the result. For example, a loader that counts 2 as missing gives 3, and
            // an entry without a loader gives 1.
            const int missing = entry.loader ? entry.loader() : 0;
            *entry.flag = 1 + missing;
            return;
        }
    }
}

// Needs a current context. The integer queries come first, and the text is parsed only when they
// are refused. Reading the error also clears it, so the refused query does not show up in a
// caller's later error check.
void GetGLVersion()
{
    glGetIntegerv(GL_MAJOR_VERSION, &g_major_version);
    glGetIntegerv(GL_MINOR_VERSION, &g_minor_version);

    // Contexts older than 3.0 do not know these queries; they report the
    // version only as text.
    if (glGetError() == GL_INVALID_ENUM)
    {
        g_major_version = 0;
        g_minor_version = 0;
        hx::priv::parseGlVersionString(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                       g_major_version, g_minor_version);
    }
}

} // namespace

namespace hx::priv
{

// Affects later fetches only; pointers already filled keep their addresses. Null brings back the
// default, so the lookup is never null when a load calls it.
void setGlLoaderLookup(GlEntryPointLookup newLookup)
{
    lookup = newLookup ? newLookup : &defaultLookup;
}

// Serves both ways of listing: the one long string of older contexts and the single names that
// glGetStringi returns.
void ProcExtsFromExtString(const char* extensions)
{
    forEachExtensionName(extensions, &LoadExtByName);
}

// Sets the version without asking the context, which also decides how the next load lists
// extensions: below 3 it reads the single string, from 3 on the indexed names. A major version of
// 0 discards the cache, so the next use queries again.
void setGlVersionCache(int majorVersion, int minorVersion)
{
    g_major_version = majorVersion;
    g_minor_version = minorVersion;
}

// Expects the number at the start of the text. Both results are zeroed first, so null or a text
// without a dot returns false and leaves 0.0, which the cache treats as unknown.
bool parseGlVersionString(const char* version, int& majorVersion, int& minorVersion)
{
    majorVersion = 0;
    minorVersion = 0;
    if (!version)
        return false;
    const char* dot = std::strchr(version, '.');
    if (!dot)
        return false;

    // The conversion stops at the dot, so "2.1.2 vendor" gives 2.
    majorVersion = std::atoi(version);

    // The minor number is read from the text between the dot and the next
    // space only ("2.1.2 vendor" gives 1).
    const char* minorEnd = std::strchr(dot + 1, ' ');
    // For "2.1.2 vendor" this is 3, the length of "1.2", and the conversion below then stops at
    // the second dot. Without a space, as in "4.6", the rest of the text counts, here 1.
    const std::size_t length =
        minorEnd ? static_cast<std::size_t>(minorEnd - (dot + 1)) : std::strlen(dot + 1);
    char minor[16] = {};
    // At most 15 characters are copied into the zero-filled buffer of 16, so a terminator always
    // remains, however long the text is.
    std::memcpy(minor, dot + 1, length < sizeof(minor) - 1 ? length : sizeof(minor) - 1);
    minorVersion = std::atoi(minor);
    return true;
}

} // namespace hx::priv

extern "C" {

// The result is 1 on every path, so it says nothing about success; callers learn that from the
// flags and the version.
int hxogl_LoadFunctions(void)
{
    ClearExtensionVars();

    if (g_major_version == 0)
        GetGLVersion();

    // Also taken when the version could not be determined and is still 0, as the single string is
    // the listing that older contexts have.
    if (g_major_version < 3)
    {
        hx::priv::ProcExtsFromExtString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
        return 1;
    }

    // From 3.0 on the single extension string may be gone (core profiles);
    // the names come one by one.
    PFNGLGETSTRINGIPROC getStringi = nullptr;
    // This function came with 3.0, so it has to be fetched like an extension function. Without it
    // no names can be listed, and all flags stay at the 0 they were just given.
    if (loadFunction(getStringi, lookup, "glGetStringi") != 0)
        return 1;

    // Starts at 0 so that a query that fails and writes nothing leaves the loop without a pass.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLuint i = 0; i < static_cast<GLuint>(count); ++i)
        hx::priv::ProcExtsFromExtString(reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, i)));

    return 1;
}

// Works before any load as well, since the version is queried on first use; that first call then
// needs a current context.
int hxogl_GetMajorVersion(void)
{
    if (g_major_version == 0)
        GetGLVersion();
    return g_major_version;
}

int hxogl_GetMinorVersion(void)
{
    // Tests the major version, not the minor one, because 0 is a valid minor number, as in 3.0.
    if (g_major_version == 0)
        GetGLVersion();
    return g_minor_version;
}

int hxogl_IsVersionGEQ(int majorVersion, int minorVersion)
{
    if (g_major_version == 0)
        GetGLVersion();
    // A higher major version settles it whatever the minor one: 3.0 satisfies a request for 2.1
    // although 0 is less than 1. Only equal major versions compare the minor, so 2.0 does not
    // satisfy 2.1.
    if (g_major_version > majorVersion)
        return 1;
    return (g_major_version == majorVersion) && (g_minor_version >= minorVersion) ? 1 : 0;
}

} // extern "C"
