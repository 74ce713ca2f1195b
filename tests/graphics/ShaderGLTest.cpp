// Shaders built by the driver's own GLSL compiler, read back through the ARB
// entry points. Each test runs in a process of its own.
#include "GLFixture.hpp"

#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"
#include "graphics/ShaderUnits.hpp"

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/Transform.hpp>
#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Passes the first set of texture coordinates on, which the sampler shader reads from
// gl_TexCoord[0].
const char* const vertexSource =
    "void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";

// The uniform decides the output colour, so the compiler cannot drop it and "gain" has a location
// in each program built from this source.
const char* const plainFragment = "uniform float gain;\n"
                                  "void main() { gl_FragColor = vec4(gain); }\n";

// Every uniform feeds the output, so the compiler keeps them all.
const char* const valuesFragment = "uniform float f1;\n"
                                   "uniform vec2 f2;\n"
                                   "uniform vec3 f3;\n"
                                   "uniform vec4 f4;\n"
                                   "uniform vec2 v2;\n"
                                   "uniform vec3 v3;\n"
                                   "uniform vec4 colour;\n"
                                   "uniform mat4 matrix;\n"
                                   "void main() {\n"
                                   "  vec4 sum = vec4(f1) + vec4(f2, f3.xy) + vec4(f3.z) + f4;\n"
                                   "  sum += vec4(v2, v3.xy) + vec4(v3.z) + colour;\n"
                                   "  gl_FragColor = matrix * sum;\n"
                                   "}\n";

// All five samplers add to the output, which keeps them active. Four take textures of their own in
// the tests, and "current" is tied to the texture in unit 0.
const char* const samplersFragment = "uniform sampler2D a;\n"
                                     "uniform sampler2D b;\n"
                                     "uniform sampler2D c;\n"
                                     "uniform sampler2D d;\n"
                                     "uniform sampler2D current;\n"
                                     "void main() {\n"
                                     "  vec2 p = gl_TexCoord[0].xy;\n"
                                     "  gl_FragColor = texture2D(a, p) + texture2D(b, p) + texture2D(c, p)\n"
                                     "               + texture2D(d, p) + texture2D(current, p);\n"
                                     "}\n";

// Answers for whichever context is current, so tests activate the fixture's context before relying
// on it.
GLhandleARB activeProgram()
{
    return glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
}

// Returns the enumerant, GL_TEXTURE0_ARB plus the index, not the bare index.
GLint activeUnit()
{
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    return unit;
}

// Takes a bare index. A binding can only be queried for the active unit, so the unit is switched
// and then put back, leaving the state under test as it was.
GLint textureInUnit(GLint unit)
{
    const GLint previous = activeUnit();
    glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
    const GLint binding = hxtest::boundTexture();
    glActiveTextureARB(static_cast<GLenum>(previous));
    return binding;
}

// Gives -1 when the program has no active uniform of that name.
GLint location(const hx::Shader& shader, const char* name)
{
    return glGetUniformLocationARB(shader.getNativeHandle(), name);
}

std::vector<float> uniformFloats(const hx::Shader& shader, const char* name, std::size_t count)
{
    // OpenGL writes as many floats as the uniform has and is told no buffer size, so there is room
    // for a full 4 x 4 matrix whatever count is asked for. A leftover -99 betrays a value that was
    // never written.
    std::vector<float> values(16, -99.f);
    glGetUniformfvARB(shader.getNativeHandle(), location(shader, name), values.data());
    values.resize(count);
    return values;
}

GLint uniformInt(const hx::Shader& shader, const char* name)
{
    // A value no test sets, so a query that wrote nothing is noticed.
    GLint value = -99;
    glGetUniformivARB(shader.getNativeHandle(), location(shader, name), &value);
    return value;
}

// The shader objects attached to a program, by stage.
std::vector<GLint> attachedStages(GLhandleARB program)
{
    // Room for more than the two stages used here, so an unexpected extra object would show up in
    // the result.
    GLhandleARB objects[4] = {};
    GLsizei count = 0;
    glGetAttachedObjectsARB(program, 4, &count, objects);
    std::vector<GLint> stages;
    for (GLsizei i = 0; i < count; ++i)
    {
        GLint stage = 0;
        glGetObjectParameterivARB(objects[i], GL_OBJECT_SUBTYPE_ARB, &stage);
        stages.push_back(stage);
    }
    return stages;
}

// A stream over a string that can be told to deliver fewer bytes than it claims.
class StringStream : public hx::InputStream
{
public:
    explicit StringStream(std::string text, std::int64_t shortBy = 0)
        : text(std::move(text)), shortBy(shortBy)
    {
    }

    std::int64_t read(void* data, std::int64_t size) override
    {
        // What is left to deliver, reduced by the shortfall. With 10 bytes of text and a shortfall
        // of 3, a read of 10 returns 7, although getSize still says 10.
        const std::int64_t left = static_cast<std::int64_t>(text.size()) - position - shortBy;
        // The smaller of what is asked for and what is left, and never below zero, even when the
        // shortfall exceeds the remaining text.
        const std::int64_t count = size < left ? size : (left > 0 ? left : 0);
        std::memcpy(data, text.data() + position, static_cast<std::size_t>(count));
        position += count;
        return count;
    }

    std::int64_t seek(std::int64_t to) override { return position = to; }
    std::int64_t tell() override { return position; }
    std::int64_t getSize() override { return static_cast<std::int64_t>(text.size()); }

private:
    std::string text;
    std::int64_t shortBy;
    std::int64_t position = 0;
};

// A file in the working directory, removed with the object.
class TempFile
{
public:
    TempFile(const std::string& name, const std::string& contents) : name(name)
    {
        // Binary mode, so that the bytes on disk are exactly those given, with no newline
        // translation.
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (file)
        {
            std::fwrite(contents.data(), 1, contents.size(), file);
            std::fclose(file);
        }
    }
    ~TempFile() { std::remove(name.c_str()); }

    // A copy would remove the file while the other object still relies on it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string name;
};

hx::Texture makeTexture()
{
    // The contents do not matter to these tests; the size gives the texture a real OpenGL name
    // that can be compared.
    hx::Texture texture;
    texture.create(4, 4);
    return texture;
}

class ShaderGL : public hxtest::GLTest
{
protected:
    void SetUp() override
    {
        hxtest::GLTest::SetUp();
        ASSERT_TRUE(hx::Shader::isAvailable());
        // The availability check ran on a temporary context of its own; this
        // test's reads must see the fixture's context.
        ASSERT_TRUE(context.setActive(true));
        // Runs after the activation, because loading entry points needs a current context. The
        // tests call the ARB functions directly and depend on this.
        hx::priv::ensureExtensionsInit();
    }

    void TearDown() override
    {
        // The limit belongs to no shader object, so a test that lowers it would otherwise leave it
        // lowered.
        hx::priv::setShaderTextureUnitLimit(0);
        glUseProgramObjectARB(0);
        hxtest::GLTest::TearDown();
    }
};

TEST_F(ShaderGL, SingleStageLoadsAttachOnlyThatStage)
{
    struct Case
    {
        const char* source;
        hx::Shader::Type type;
        GLint stage;
    };
    const Case cases[] = {
        {plainFragment, hx::Shader::Fragment, GL_FRAGMENT_SHADER_ARB},
        {vertexSource, hx::Shader::Vertex, GL_VERTEX_SHADER_ARB},
        // Any type other than Vertex means a fragment source.
        {plainFragment, static_cast<hx::Shader::Type>(7), GL_FRAGMENT_SHADER_ARB},
    };
    for (const Case& c : cases)
    {
        hx::Shader shader;
        hxtest::ErrCapture capture;
        // On failure the captured text is the driver's log, and it is printed with the assertion.
        ASSERT_TRUE(shader.loadFromMemory(c.source, c.type)) << capture.text();
        ASSERT_NE(shader.getNativeHandle(), 0u);
        // Comparing the whole list checks both that the stage is the right one and that nothing
        // else is attached.
        EXPECT_EQ(attachedStages(shader.getNativeHandle()), std::vector<GLint>{c.stage});
        EXPECT_EQ(capture.text(), "");
    }

    hx::Shader both;
    ASSERT_TRUE(both.loadFromMemory(vertexSource, plainFragment));
    std::vector<GLint> stages = attachedStages(both.getNativeHandle());
    // OpenGL promises no order for attached objects, so both lists are sorted before they are
    // compared.
    std::sort(stages.begin(), stages.end());
    std::vector<GLint> expected{GL_FRAGMENT_SHADER_ARB, GL_VERTEX_SHADER_ARB};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stages, expected);
}

TEST_F(ShaderGL, FilesAndStreamsReachTheCompiler)
{
    const TempFile vertexFile("shadergl_test.vert", vertexSource);
    const TempFile fragmentFile("shadergl_test.frag", plainFragment);

    hx::Shader shader;
    ASSERT_TRUE(shader.loadFromFile(fragmentFile.name, hx::Shader::Fragment));
    EXPECT_EQ(attachedStages(shader.getNativeHandle()).size(), 1u);
    // Loads into the same object. Two stages, not three, show that the new program replaces the
    // old one instead of adding to it.
    ASSERT_TRUE(shader.loadFromFile(vertexFile.name, fragmentFile.name));
    EXPECT_EQ(attachedStages(shader.getNativeHandle()).size(), 2u);

    StringStream fragmentStream(plainFragment);
    ASSERT_TRUE(shader.loadFromStream(fragmentStream, hx::Shader::Fragment));
    // A known uniform proves that the text of the stream arrived, not just that some program was
    // linked.
    EXPECT_NE(location(shader, "gain"), -1);
    StringStream vertexStream(vertexSource);
    // A new stream, since the first one has been read and its position has moved.
    StringStream fragmentStream2(plainFragment);
    ASSERT_TRUE(shader.loadFromStream(vertexStream, fragmentStream2));
    EXPECT_EQ(attachedStages(shader.getNativeHandle()).size(), 2u);
}

TEST_F(ShaderGL, UnreadableSourcesAreReported)
{
    const TempFile goodFile("shadergl_good.frag", plainFragment);
    const std::string missing = "shadergl_missing.glsl";

    struct Case
    {
        // A callable per case, because the overloads differ in the number and kind of their
        // arguments.
        std::function<bool(hx::Shader&)> load;
        const char* message;
    };
    const Case cases[] = {
        {[&](hx::Shader& s) { return s.loadFromFile(missing, hx::Shader::Fragment); },
         "Failed to open shader file \"shadergl_missing.glsl\"\n"},
        {[&](hx::Shader& s) { return s.loadFromFile(missing, goodFile.name); },
         "Failed to open vertex shader file \"shadergl_missing.glsl\"\n"},
        {[&](hx::Shader& s) { return s.loadFromFile(goodFile.name, missing); },
         "Failed to open fragment shader file \"shadergl_missing.glsl\"\n"},
        {[](hx::Shader& s) {
             // Claims its full length but delivers three bytes less, which must count as a read
             // error and not be compiled as a truncated source.
             StringStream shortStream(plainFragment, 3);
             return s.loadFromStream(shortStream, hx::Shader::Fragment);
         },
         "Failed to read shader from stream\n"},
        {[](hx::Shader& s) {
             StringStream shortStream(vertexSource, 1);
             StringStream fine(plainFragment);
             return s.loadFromStream(shortStream, fine);
         },
         "Failed to read vertex shader from stream\n"},
        {[](hx::Shader& s) {
             StringStream fine(vertexSource);
             // The vertex stream is complete here, so the message must name the fragment stage.
             StringStream shortStream(plainFragment, 1);
             return s.loadFromStream(fine, shortStream);
         },
         "Failed to read fragment shader from stream\n"},
    };
    for (const Case& c : cases)
    {
        hx::Shader shader;
        hxtest::ErrCapture capture;
        EXPECT_FALSE(c.load(shader));
        // Exactly one message. In the case where the vertex argument is a readable file, that file
        // holds fragment code, so a compile error would appear here if compilation started before
        // both files were read.
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_EQ(shader.getNativeHandle(), 0u);
    }
}

// A file of size 0 is read as empty text and handed on: whatever the driver
// says, the library does not call it unreadable.
TEST_F(ShaderGL, EmptyFileGoesToTheCompiler)
{
    const TempFile empty("shadergl_empty.frag", "");
    hx::Shader shader;
    hxtest::ErrCapture capture;
    const bool loaded = shader.loadFromFile(empty.name, hx::Shader::Fragment);

    EXPECT_EQ(capture.text().find("Failed to open"), std::string::npos) << capture.text();
    // Either verdict of the driver is accepted, but the return value and the handle must agree.
    EXPECT_EQ(loaded, shader.getNativeHandle() != 0u);
    if (!loaded)
    {
        // A refusal must come from the compiler or the linker; rfind with position 0 tests for a
        // prefix.
        EXPECT_TRUE(capture.text().rfind("Failed to compile fragment shader:\n", 0) == 0 ||
                    capture.text().rfind("Failed to link shader:\n", 0) == 0)
            << capture.text();
    }
}

TEST_F(ShaderGL, CompileAndLinkErrorsShowTheDriversLog)
{
    struct Case
    {
        // A null pointer means that the stage is absent, and it selects which overload the loop
        // calls.
        const char* vertex;
        const char* fragment;
        const char* header;
    };
    const Case cases[] = {
        {"void main() { gl_Position = undeclared; }", nullptr, "Failed to compile vertex shader:\n"},
        {nullptr, "void main() { gl_FragColor = vec4(1.0) }", "Failed to compile fragment shader:\n"},
        // The vertex stage is fine, so the fragment error is the one reported.
        {vertexSource, "void main() { gl_FragColor = 1; }", "Failed to compile fragment shader:\n"},
        // Compiles, but the function has no body anywhere in the program.
        {nullptr, "void missing();\nvoid main() { missing(); gl_FragColor = vec4(1.0); }",
         "Failed to link shader:\n"},
    };
    for (const Case& c : cases)
    {
        hx::Shader shader;
        // A working program first: a failed load must also drop it.
        ASSERT_TRUE(shader.loadFromMemory(plainFragment, hx::Shader::Fragment));

        hxtest::ErrCapture capture;
        const bool loaded = c.vertex && c.fragment ? shader.loadFromMemory(c.vertex, c.fragment)
                            : c.vertex             ? shader.loadFromMemory(c.vertex, hx::Shader::Vertex)
                                                   : shader.loadFromMemory(c.fragment, hx::Shader::Fragment);
        EXPECT_FALSE(loaded);
        // The working program is gone as well: a failed load leaves the shader empty and does not
        // fall back to the old one.
        EXPECT_EQ(shader.getNativeHandle(), 0u);

        const std::string text = capture.text();
        ASSERT_EQ(text.rfind(c.header, 0), 0u) << text;
        const std::string log = text.substr(std::strlen(c.header));
        // More than one character, because a lone newline after the header would mean an empty
        // log.
        EXPECT_GT(log.size(), 1u) << "the driver's log is missing";
        // Drivers word their logs differently; leaving out the first letter matches both "Error"
        // and "error".
        EXPECT_NE(log.find("rror"), std::string::npos) << log;
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST_F(ShaderGL, ValueSettersReachTheUniforms)
{
    hx::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(valuesFragment, hx::Shader::Fragment));

    // Eight different primes and 2 in the nine places, so a swapped or transposed element cannot
    // go unnoticed.
    const hx::Transform transform(2.f, 3.f, 5.f, 7.f, 11.f, 13.f, 17.f, 19.f, 23.f);
    // Points into the transform, which therefore has to outlive the cases built from it.
    const float* matrix = transform.getMatrix();

    struct Case
    {
        const char* name;
        std::function<void()> set;
        // Its length also tells how many components are read back; colours are expected as
        // fractions, 128 becoming 128 / 255.
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"f1", [&] { shader.setParameter("f1", 0.25f); }, {0.25f}},
        {"f2", [&] { shader.setParameter("f2", 1.5f, -2.f); }, {1.5f, -2.f}},
        {"f3", [&] { shader.setParameter("f3", 3.f, 4.f, 5.f); }, {3.f, 4.f, 5.f}},
        {"f4", [&] { shader.setParameter("f4", 6.f, 7.f, 8.f, 9.f); }, {6.f, 7.f, 8.f, 9.f}},
        {"v2", [&] { shader.setParameter("v2", hx::Vector2<float>(-1.f, 10.f)); }, {-1.f, 10.f}},
        {"v3",
         [&] { shader.setParameter("v3", hx::Vector3<float>(0.5f, 0.75f, 100.f)); },
         {0.5f, 0.75f, 100.f}},
        {"colour",
         [&] { shader.setParameter("colour", hx::Color(255, 128, 0, 255)); },
         {1.f, 128.f / 255.f, 0.f, 1.f}},
        {"matrix", [&] { shader.setParameter("matrix", transform); },
         std::vector<float>(matrix, matrix + 16)},
    };

    // Another program is active around the setters and must stay so.
    hx::Shader other;
    ASSERT_TRUE(other.loadFromMemory(plainFragment, hx::Shader::Fragment));
    ASSERT_TRUE(context.setActive(true));
    // Setting a uniform through the ARB functions needs the program active, so a setter has to
    // switch programs and then switch back to this one.
    glUseProgramObjectARB(other.getNativeHandle());

    hxtest::ErrCapture capture;
    for (const Case& c : cases)
    {
        c.set();
        EXPECT_EQ(activeProgram(), other.getNativeHandle()) << c.name;
        const std::vector<float> actual = uniformFloats(shader, c.name, c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(actual[i], c.expected[i]) << c.name << "[" << i << "]";
    }
    // All names exist, so no setter may have complained.
    EXPECT_EQ(capture.text(), "");

    // With no program active before, none is active after.
    glUseProgramObjectARB(0);
    shader.setParameter("f1", 0.5f);
    EXPECT_EQ(activeProgram(), 0u);
    EXPECT_FLOAT_EQ(uniformFloats(shader, "f1", 1)[0], 0.5f);
}

TEST_F(ShaderGL, MissingParameterIsReportedOncePerNamePerLoad)
{
    hx::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(plainFragment, hx::Shader::Fragment));
    const hx::Texture texture = makeTexture();

    hxtest::ErrCapture capture;
    shader.setParameter("nothing", 1.f);
    // The same name through other overloads stays silent: the failed lookup is remembered by name,
    // whatever the type of the value.
    shader.setParameter("nothing", 1.f, 2.f);
    shader.setParameter("nothing", texture);
    shader.setParameter("elsewhere", hx::Shader::CurrentTexture);
    // A name that exists adds nothing to the output.
    shader.setParameter("gain", 0.5f);
    EXPECT_EQ(capture.text(), "Parameter \"nothing\" not found in shader\n"
                              "Parameter \"elsewhere\" not found in shader\n");

    // A new load forgets what was looked up.
    ASSERT_TRUE(shader.loadFromMemory(plainFragment, hx::Shader::Fragment));
    // The capture keeps growing, so the text expected next is the first two lines plus one new
    // report for two calls.
    shader.setParameter("nothing", 1.f);
    shader.setParameter("nothing", 1.f);
    EXPECT_EQ(capture.text(), "Parameter \"nothing\" not found in shader\n"
                              "Parameter \"elsewhere\" not found in shader\n"
                              "Parameter \"nothing\" not found in shader\n");
}

TEST_F(ShaderGL, TexturesGetUnitsInLocationOrder)
{
    hx::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(vertexSource, samplersFragment));
    ASSERT_TRUE(context.setActive(true));

    // Set from the highest location down, so that the order of the calls and
    // the order of the locations disagree.
    std::vector<std::pair<GLint, const char*>> byLocation;
    // The compiler chooses the locations, so they are looked up and sorted instead of assumed to
    // follow the order of declaration.
    for (const char* name : {"a", "b", "c"})
        byLocation.emplace_back(location(shader, name), name);
    std::sort(byLocation.begin(), byLocation.end());
    // The smallest comes first, so if it is not -1, all three names were found.
    ASSERT_NE(byLocation.front().first, -1);

    hx::Texture textures[3] = {makeTexture(), makeTexture(), makeTexture()};
    for (int i = 2; i >= 0; --i)
        shader.setParameter(byLocation[static_cast<std::size_t>(i)].second, textures[i]);
    shader.setParameter("current", hx::Shader::CurrentTexture);

    // Leaves an unusual unit active, so that the return to unit 0 checked below is the work of
    // bind.
    glActiveTextureARB(GL_TEXTURE0_ARB + 2);
    hx::Shader::bind(&shader);

    EXPECT_EQ(activeProgram(), shader.getNativeHandle());
    EXPECT_EQ(activeUnit(), static_cast<GLint>(GL_TEXTURE0_ARB));
    for (int i = 0; i < 3; ++i)
    {
        const char* name = byLocation[static_cast<std::size_t>(i)].second;
        // Units start at 1 because unit 0 is kept for the texture being drawn. The lowest location
        // gets unit 1, though its texture was set last.
        EXPECT_EQ(uniformInt(shader, name), i + 1) << name;
        EXPECT_EQ(textureInUnit(i + 1), static_cast<GLint>(textures[i].getNativeHandle())) << name;
    }
    // The sampler tied to the current texture reads from unit 0.
    EXPECT_EQ(uniformInt(shader, "current"), 0);

    hx::Shader::bind(nullptr);
    EXPECT_EQ(activeProgram(), 0u);

    // A reload forgets the textures: binding again leaves the units alone.
    ASSERT_TRUE(shader.loadFromMemory(vertexSource, samplersFragment));
    // The earlier bind left textures in these units, so they are emptied first; otherwise old
    // bindings would look like new ones.
    for (GLint unit = 1; unit <= 3; ++unit)
    {
        glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    hx::Shader::bind(&shader);
    for (GLint unit = 1; unit <= 3; ++unit)
        EXPECT_EQ(textureInUnit(unit), 0) << unit;
    hx::Shader::bind(nullptr);
}

TEST_F(ShaderGL, TextureUnitLimitLeavesUnitZeroFree)
{
    GLint driverUnits = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_ARB, &driverUnits);
    // The test reads unit index 4, which exists only with at least five units, and its limit of 4
    // must be lower than the driver's own.
    ASSERT_GT(driverUnits, 4);

    hx::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(vertexSource, samplersFragment));
    ASSERT_TRUE(context.setActive(true));
    hx::Texture first = makeTexture();
    hx::Texture second = makeTexture();
    hx::Texture replacement = makeTexture();

    // Four units less the reserved unit 0 leave three for textures set by name.
    hx::priv::setShaderTextureUnitLimit(4);
    hxtest::ErrCapture capture;
    shader.setParameter("a", first);
    shader.setParameter("b", second);
    // The same texture under another name takes a unit of its own, since units are counted by
    // uniform and not by texture. This uses up the third.
    shader.setParameter("c", second);
    EXPECT_EQ(capture.text(), "");
    // The fourth name finds no unit left, so the texture is refused with a message.
    shader.setParameter("d", first);
    EXPECT_EQ(capture.text(),
              "Impossible to use texture \"d\" for shader: all available texture units are used\n");

    // Replacing a recorded texture needs no new unit.
    shader.setParameter("a", replacement);
    EXPECT_EQ(capture.text(),
              "Impossible to use texture \"d\" for shader: all available texture units are used\n");

    hx::Shader::bind(&shader);
    std::vector<GLint> bound;
    for (GLint unit = 1; unit <= 4; ++unit)
        bound.push_back(textureInUnit(unit));
    EXPECT_NE(std::find(bound.begin(), bound.end(), static_cast<GLint>(replacement.getNativeHandle())),
              bound.end());
    // The first texture was replaced under "a" and refused under "d", so no unit may hold it.
    EXPECT_EQ(std::find(bound.begin(), bound.end(), static_cast<GLint>(first.getNativeHandle())), bound.end())
        << "neither the replaced nor the refused texture may be bound";
    // Index 3 stands for unit 4, because the loop started at unit 1.
    EXPECT_EQ(bound[3], 0) << "only three units are handed out";
    hx::Shader::bind(nullptr);

    // With one unit, which is unit 0's, nothing can be recorded.
    ASSERT_TRUE(shader.loadFromMemory(vertexSource, samplersFragment));
    hx::priv::setShaderTextureUnitLimit(1);
    shader.setParameter("a", first);
    // The earlier refusal is still in the captured text, so this looks for the new message instead
    // of comparing the whole.
    EXPECT_NE(capture.text().find("Impossible to use texture \"a\" for shader"), std::string::npos);
}

TEST_F(ShaderGL, SettersWithoutProgramDoNothing)
{
    hx::Shader neverLoaded;
    hx::Shader failed;
    {
        // Takes the compile error in a capture of its own, which ends before the one that must
        // stay empty.
        hxtest::ErrCapture loadErrors;
        ASSERT_FALSE(failed.loadFromMemory("not glsl", hx::Shader::Fragment));
    }
    const hx::Texture texture = makeTexture();

    hx::Shader other;
    ASSERT_TRUE(other.loadFromMemory(plainFragment, hx::Shader::Fragment));
    ASSERT_TRUE(context.setActive(true));
    glUseProgramObjectARB(other.getNativeHandle());

    hxtest::ErrCapture capture;
    // A shader that was never loaded and one whose load failed must behave alike.
    for (hx::Shader* shader : {&neverLoaded, &failed})
    {
        shader->setParameter("gain", 1.f);
        shader->setParameter("gain", 1.f, 2.f);
        shader->setParameter("gain", 1.f, 2.f, 3.f);
        shader->setParameter("gain", 1.f, 2.f, 3.f, 4.f);
        shader->setParameter("gain", hx::Vector2<float>(1.f, 2.f));
        shader->setParameter("gain", hx::Vector3<float>(1.f, 2.f, 3.f));
        shader->setParameter("gain", hx::Color::Red);
        shader->setParameter("gain", hx::Transform());
        shader->setParameter("gain", texture);
        shader->setParameter("gain", hx::Shader::CurrentTexture);
        // Even without a program of its own, a setter may not disturb the one that is active.
        EXPECT_EQ(activeProgram(), other.getNativeHandle());
    }
    // No "not found" reports either: without a program there is nothing to look the name up in.
    EXPECT_EQ(capture.text(), "");

    // Binding a shader without a program deactivates whatever was active.
    hx::Shader::bind(&neverLoaded);
    EXPECT_EQ(activeProgram(), 0u);
}

struct RequiredFlag
{
    const char* name;
    // Points at the extension loader's own variable, so the test can make an extension look absent
    // on a driver that has it.
    int* flag;
};

// Every test runs in its own process, so the availability computed here, after
// one flag was cleared, is the first and only one.
// Names the case in test listings.
void PrintTo(const RequiredFlag& required, std::ostream* out)
{
    *out << required.name;
}

class ShaderUnsupportedGL : public hxtest::GLTest, public ::testing::WithParamInterface<RequiredFlag>
{
};

TEST_P(ShaderUnsupportedGL, LoadAndBindRefuse)
{
    // The loader fills the flags when it runs, so it has to run before one is cleared, or it would
    // set the flag again.
    hx::priv::ensureExtensionsInit();
    int* const flag = GetParam().flag;
    const int saved = *flag;
    *flag = 0;
    // This first query fixes the answer for the process. The flag is restored right after it, yet
    // the load and the binds below still refuse.
    const bool available = hx::Shader::isAvailable();
    *flag = saved;
    // The availability check may have made another context current, so the fixture's is activated
    // again.
    ASSERT_TRUE(context.setActive(true));
    EXPECT_FALSE(available);

    hx::Shader shader;
    hxtest::ErrCapture capture;
    EXPECT_FALSE(shader.loadFromMemory(plainFragment, hx::Shader::Fragment));
    EXPECT_EQ(shader.getNativeHandle(), 0u);
    // Unbinding is refused with the same message as binding, which is why the expected text holds
    // the bind line twice.
    hx::Shader::bind(nullptr);
    hx::Shader::bind(&shader);
    const std::string advice =
        "(you should test Shader::isAvailable() before trying to use the Shader class)\n";
    const std::string bindLine =
        "Failed to bind or unbind shader: your system doesn't support shaders " + advice;
    EXPECT_EQ(capture.text(), "Failed to create a shader: your system doesn't support shaders " + advice +
                                  bindLine + bindLine);
}

// One run per required extension shows that the absence of any single one is enough to make
// shaders unavailable. The names contain only letters, digits and underscores, as test names must.
INSTANTIATE_TEST_SUITE_P(
    EachRequiredExtension, ShaderUnsupportedGL,
    ::testing::Values(RequiredFlag{"ARB_multitexture", &hxogl_ext_ARB_multitexture},
                      RequiredFlag{"ARB_shading_language_100", &hxogl_ext_ARB_shading_language_100},
                      RequiredFlag{"ARB_shader_objects", &hxogl_ext_ARB_shader_objects},
                      RequiredFlag{"ARB_vertex_shader", &hxogl_ext_ARB_vertex_shader},
                      RequiredFlag{"ARB_fragment_shader", &hxogl_ext_ARB_fragment_shader}),
    [](const ::testing::TestParamInfo<RequiredFlag>& info) { return info.param.name; });

} // namespace
