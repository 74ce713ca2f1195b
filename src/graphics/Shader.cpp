/*
 * Builds GLSL programs from files, memory or streams and feeds them parameters through the ARB
 * shader object calls. The load functions gather NUL-terminated source text and end in compile(),
 * which drops the old program before it builds the new one. Plain values go through setUniform()
 * and reach the program at once, while textures are only recorded by location and get their units
 * when bind() runs. Whatever changes or deletes a program first flushes the pending batch that may
 * use it, then makes a GL context current. One mutex guards the unit limit and the cached driver
 * queries.
 */
#include <halvex/graphics/Shader.hpp>

#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"
#include "graphics/PendingBatch.hpp"
#include "graphics/ShaderUnits.hpp"
#include "system/FileName.hpp"
#include "window/ContextSupport.hpp"

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/Transform.hpp>
#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>
#include <halvex/window/Context.hpp>

#include <cstdio>
#include <vector>

namespace
{

hx::Mutex mutex;
// Zero or less means no override, and the driver's count applies.
int unitLimitOverride = 0;

GLint getMaxTextureUnits()
{
    hx::Lock lock(mutex);
    // The driver is asked once per process, on the first call, even while an override is set. A GL
    // context must be current by then; setParameter() sees to that before it calls here.
    static const GLint maxUnits = [] {
        GLint value = 0;
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_ARB, &value);
        return value;
    }();
    return unitLimitOverride > 0 ? unitLimitOverride : maxUnits;
}

// The whole file plus a NUL byte; false only when it cannot be opened or read.
bool getFileContents(const std::filesystem::path& filename, std::vector<char>& buffer)
{
    std::FILE* file = hx::priv::openFile(filename, "rb");
    if (!file)
        return false;

    // The size comes from seeking to the end, and ftell() gives -1 on failure. An empty file skips
    // the read and still succeeds, so it reaches the compiler as an empty string.
    bool success = std::fseek(file, 0, SEEK_END) == 0;
    const long size = success ? std::ftell(file) : -1;
    success = success && (size >= 0);
    if (success && (size > 0))
    {
        buffer.resize(static_cast<std::size_t>(size));
        success = (std::fseek(file, 0, SEEK_SET) == 0) &&
                  (std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size());
    }
    std::fclose(file);
    buffer.push_back('\0');
    return success;
}

bool getStreamContents(hx::InputStream& stream, std::vector<char>& buffer)
{
    bool success = true;
    const std::int64_t size = stream.getSize();
    if (size > 0)
    {
        buffer.resize(static_cast<std::size_t>(size));
        // Reading starts at 0 wherever the caller left the stream, and fewer bytes than getSize()
        // announced count as a failure.
        stream.seek(0);
        success = stream.read(buffer.data(), size) == size;
    }
    buffer.push_back('\0');
    return success;
}

const char* const unsupportedAdvice =
    "(you should test Shader::isAvailable() before trying to use the Shader class)";

// Activates the shader's program around one uniform call, then puts back
// whatever program was active before.
class UniformBinder
{
public:
    // The initialiser reads the active program before the body replaces it; in the other order the
    // destructor would restore the wrong one. A GL context must be current for the object's whole
    // life.
    UniformBinder(unsigned int program) : previous(glGetHandleARB(GL_PROGRAM_OBJECT_ARB))
    {
        glUseProgramObjectARB(program);
    }

    ~UniformBinder() { glUseProgramObjectARB(previous); }

    // A copy would put the previous program back a second time.
    UniformBinder(const UniformBinder&) = delete;
    UniformBinder& operator=(const UniformBinder&) = delete;

private:
    GLhandleARB previous;
};

} // namespace

namespace hx
{

namespace priv
{

void setShaderTextureUnitLimit(int units)
{
    // Texture parameters already recorded are kept even if they exceed the new limit; only later
    // additions are checked against it.
    Lock lock(mutex);
    unitLimitOverride = units;
}

} // namespace priv

Shader::CurrentTextureType Shader::CurrentTexture;

Shader::Shader() : program(0), currentTextureLocation(-1) {}

Shader::~Shader()
{
    // Draws still waiting in the batch may refer to this shader, so they go out before its program
    // is deleted.
    priv::PendingBatch::flushIfUses(*this);
    ensureGlContext();
    if (program)
        glDeleteObjectARB(program);
}

bool Shader::loadFromFile(const std::filesystem::path& filename, Type type)
{
    std::vector<char> shader;
    if (!getFileContents(filename, shader))
    {
        err() << "Failed to open shader file \"" << priv::fileNameToUtf8(filename) << "\"" << std::endl;
        return false;
    }
    // Any type but Vertex is taken as a fragment shader. The null stage is skipped by compile(),
    // so the program holds a single stage.
    return type == Vertex ? compile(shader.data(), nullptr) : compile(nullptr, shader.data());
}

bool Shader::loadFromFile(const std::string& filename, Type type)
{
    return loadFromFile(priv::ansiFileName(filename.c_str()), type);
}

bool Shader::loadFromFile(const char* filename, Type type)
{
    return loadFromFile(priv::ansiFileName(filename), type);
}

// Both files are read before compile() runs, so an unreadable file leaves the present program in
// place, whereas a compile error leaves the shader with none.
bool Shader::loadFromFile(const std::filesystem::path& vertexShaderFilename,
                          const std::filesystem::path& fragmentShaderFilename)
{
    std::vector<char> vertexShader;
    if (!getFileContents(vertexShaderFilename, vertexShader))
    {
        err() << "Failed to open vertex shader file \"" << priv::fileNameToUtf8(vertexShaderFilename) << "\""
              << std::endl;
        return false;
    }
    std::vector<char> fragmentShader;
    if (!getFileContents(fragmentShaderFilename, fragmentShader))
    {
        err() << "Failed to open fragment shader file \"" << priv::fileNameToUtf8(fragmentShaderFilename)
              << "\"" << std::endl;
        return false;
    }
    return compile(vertexShader.data(), fragmentShader.data());
}

bool Shader::loadFromFile(const std::string& vertexShaderFilename, const std::string& fragmentShaderFilename)
{
    return loadFromFile(priv::ansiFileName(vertexShaderFilename.c_str()),
                        priv::ansiFileName(fragmentShaderFilename.c_str()));
}

bool Shader::loadFromFile(const char* vertexShaderFilename, const char* fragmentShaderFilename)
{
    return loadFromFile(priv::ansiFileName(vertexShaderFilename), priv::ansiFileName(fragmentShaderFilename));
}

bool Shader::loadFromMemory(const std::string& shader, Type type)
{
    // The source ends at its first NUL, because compile() gives GL no length.
    return type == Vertex ? compile(shader.c_str(), nullptr) : compile(nullptr, shader.c_str());
}

bool Shader::loadFromMemory(const std::string& vertexShader, const std::string& fragmentShader)
{
    return compile(vertexShader.c_str(), fragmentShader.c_str());
}

bool Shader::loadFromStream(InputStream& stream, Type type)
{
    std::vector<char> shader;
    if (!getStreamContents(stream, shader))
    {
        err() << "Failed to read shader from stream" << std::endl;
        return false;
    }
    return type == Vertex ? compile(shader.data(), nullptr) : compile(nullptr, shader.data());
}

bool Shader::loadFromStream(InputStream& vertexShaderStream, InputStream& fragmentShaderStream)
{
    std::vector<char> vertexShader;
    if (!getStreamContents(vertexShaderStream, vertexShader))
    {
        err() << "Failed to read vertex shader from stream" << std::endl;
        return false;
    }
    std::vector<char> fragmentShader;
    if (!getStreamContents(fragmentShaderStream, fragmentShader))
    {
        err() << "Failed to read fragment shader from stream" << std::endl;
        return false;
    }
    return compile(vertexShader.data(), fragmentShader.data());
}

// The pattern of every value setter: nothing without a program; else the
// program is made current around the one uniform call, then the previous
// program is put back.
template <typename Apply>
void Shader::setUniform(const std::string& name, Apply apply)
{
    if (!program)
        return;
    // Waiting draws must go out with the old value, so the flush comes before the change. The
    // context comes next, because UniformBinder calls GL as soon as it is built.
    priv::PendingBatch::flushIfUses(*this);
    ensureGlContext();
    UniformBinder binder(program);
    const int location = getParamLocation(name);
    if (location != -1)
        apply(location);
}

void Shader::setParameter(const std::string& name, float x)
{
    setUniform(name, [=](int location) { glUniform1fARB(location, x); });
}

void Shader::setParameter(const std::string& name, float x, float y)
{
    setUniform(name, [=](int location) { glUniform2fARB(location, x, y); });
}

void Shader::setParameter(const std::string& name, float x, float y, float z)
{
    setUniform(name, [=](int location) { glUniform3fARB(location, x, y, z); });
}

void Shader::setParameter(const std::string& name, float x, float y, float z, float w)
{
    setUniform(name, [=](int location) { glUniform4fARB(location, x, y, z, w); });
}

void Shader::setParameter(const std::string& name, const Vector2<float>& vector)
{
    setParameter(name, vector.x, vector.y);
}

void Shader::setParameter(const std::string& name, const Vector3<float>& vector)
{
    setParameter(name, vector.x, vector.y, vector.z);
}

void Shader::setParameter(const std::string& name, const Color& color)
{
    // Bytes become floats from 0 to 1: (255, 128, 0, 255) arrives as about (1, 0.502, 0, 1), and
    // the uniform must be a vec4.
    setParameter(name, color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
}

void Shader::setParameter(const std::string& name, const Transform& transform)
{
    // One matrix, not transposed, so getMatrix() has to give 16 floats in column-major order.
    // Capturing by reference is enough, as the lambda runs before setUniform() returns.
    setUniform(name,
               [&](int location) { glUniformMatrix4fvARB(location, 1, GL_FALSE, transform.getMatrix()); });
}

// Only the texture's address is kept, so the texture must stay alive and in place as long as this
// shader may be bound with it. The sampler itself is set by bindTextures() at each bind.
void Shader::setParameter(const std::string& name, const Texture& texture)
{
    if (!program)
        return;
    priv::PendingBatch::flushIfUses(*this);
    ensureGlContext();
    const int location = getParamLocation(name);
    if (location == -1)
        return;

    // A location that already has a texture needs no further unit, so replacing it works even when
    // the units are used up.
    auto it = textureUnits.find(location);
    if (it != textureUnits.end())
    {
        it->second = &texture;
        return;
    }

    // Unit 0 is the current texture's, so M units leave room for M - 1 parameters.
    if (static_cast<GLint>(textureUnits.size() + 1) >= getMaxTextureUnits())
    {
        // With 4 units, three textures pass (1, 2 and 3 are below 4) and a fourth stops here; the
        // earlier ones stay.
        err() << "Impossible to use texture \"" << name
              << "\" for shader: all available texture units are used" << std::endl;
        return;
    }
    textureUnits[location] = &texture;
}

void Shader::setParameter(const std::string& name, CurrentTextureType)
{
    if (!program)
        return;
    priv::PendingBatch::flushIfUses(*this);
    ensureGlContext();
    // An unknown name stores -1, which also cancels an earlier choice, and bind() then sets no
    // sampler for unit 0.
    currentTextureLocation = getParamLocation(name);
}

unsigned int Shader::getNativeHandle() const
{
    return program;
}

void Shader::bind(const Shader* shader)
{
    ensureGlContext();

    if (!isAvailable())
    {
        err() << "Failed to bind or unbind shader: your system doesn't support shaders " << unsupportedAdvice
              << std::endl;
        return;
    }

    if (!shader || !shader->program)
    {
        // Program 0 turns shaders off and brings back fixed-function rendering.
        glUseProgramObjectARB(0);
        return;
    }

    // Uniform calls act on the active program, so this must come before the samplers are set.
    glUseProgramObjectARB(shader->program);
    shader->bindTextures();
    if (shader->currentTextureLocation != -1)
        glUniform1iARB(shader->currentTextureLocation, 0);
}

bool Shader::isAvailable()
{
    Lock lock(mutex);
    // Worked out once and kept for the whole process. The flags are read only after
    // ensureExtensionsInit(), and all five extensions are required.
    static const bool available = [] {
        bool supported = false;
        priv::withOwnContext([&supported] {
            priv::ensureExtensionsInit();
            supported = hxogl_ext_ARB_multitexture && hxogl_ext_ARB_shading_language_100 &&
                        hxogl_ext_ARB_shader_objects && hxogl_ext_ARB_vertex_shader &&
                        hxogl_ext_ARB_fragment_shader;
        });
        return supported;
    }();
    return available;
}

bool Shader::compile(const char* vertexShaderCode, const char* fragmentShaderCode)
{
    priv::PendingBatch::flushIfUses(*this);
    ensureGlContext();

    if (!isAvailable())
    {
        err() << "Failed to create a shader: your system doesn't support shaders " << unsupportedAdvice
              << std::endl;
        return false;
    }

    // Locations belong to one linked program, so the recorded textures and cached locations go
    // with the old one. If a later step fails, program stays 0: the setters do nothing and bind()
    // turns shaders off.
    if (program)
    {
        glDeleteObjectARB(program);
        program = 0;
    }
    currentTextureLocation = -1;
    textureUnits.clear();
    locationCache.clear();

    // Held in a local until linking succeeds, so the member is either 0 or a linked program.
    const GLhandleARB newProgram = glCreateProgramObjectARB();

    struct Stage
    {
        const char* source;
        GLenum type;
        const char* failure;
    };
    const Stage stages[] = {
        {vertexShaderCode, GL_VERTEX_SHADER_ARB, "Failed to compile vertex shader:"},
        {fragmentShaderCode, GL_FRAGMENT_SHADER_ARB, "Failed to compile fragment shader:"}};
    for (const Stage& stage : stages)
    {
        if (!stage.source)
            continue;

        const GLhandleARB shader = glCreateShaderObjectARB(stage.type);
        const GLcharARB* source = stage.source;
        // The null length array tells GL that the source ends at its NUL.
        glShaderSourceARB(shader, 1, &source, nullptr);
        glCompileShaderARB(shader);

        GLint success = 0;
        glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &success);
        if (success == GL_FALSE)
        {
            // Longer logs are cut to 1023 characters and a NUL; the zero fill leaves an empty
            // string if GL writes nothing.
            char log[1024] = {};
            glGetInfoLogARB(shader, sizeof(log), nullptr, log);
            err() << stage.failure << std::endl << log << std::endl;
            // This object is not attached yet and needs its own delete. A vertex shader attached
            // in the pass before goes away with newProgram.
            glDeleteObjectARB(shader);
            glDeleteObjectARB(newProgram);
            return false;
        }

        // The program keeps the shader object alive.
        glAttachObjectARB(newProgram, shader);
        glDeleteObjectARB(shader);
    }

    glLinkProgramARB(newProgram);
    GLint success = 0;
    glGetObjectParameterivARB(newProgram, GL_OBJECT_LINK_STATUS_ARB, &success);
    if (success == GL_FALSE)
    {
        char log[1024] = {};
        glGetInfoLogARB(newProgram, sizeof(log), nullptr, log);
        err() << "Failed to link shader:" << std::endl << log << std::endl;
        glDeleteObjectARB(newProgram);
        return false;
    }

    program = newProgram;
    // Sends the commands off now, so that contexts sharing these objects need not wait for a later
    // flush.
    glFlush();
    return true;
}

void Shader::bindTextures() const
{
    // Units follow the locations' order, not the order the parameters were set in.
    GLint unit = 1;
    for (const auto& entry : textureUnits)
    {
        // With textures at locations 3 and 7, location 3 gets unit 1 and location 7 gets unit 2.
        // The program must already be active.
        glUniform1iARB(entry.first, unit);
        glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        Texture::bind(entry.second, Texture::Normalized);
        ++unit;
    }
    // Later texture binds expect unit 0; if the last unit stayed active, they would replace a
    // parameter's texture.
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

int Shader::getParamLocation(const std::string& name)
{
    auto it = locationCache.find(name);
    if (it != locationCache.end())
        return it->second;

    const int location = glGetUniformLocationARB(program, name.c_str());
    // A missing name is cached as -1 too, so its message appears once per compiled program and not
    // at every setter call.
    locationCache.emplace(name, location);
    if (location == -1)
        err() << "Parameter \"" << name << "\" not found in shader" << std::endl;
    return location;
}

} // namespace hx
