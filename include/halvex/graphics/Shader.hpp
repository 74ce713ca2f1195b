#pragma once

#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/system/Vector3.hpp>
#include <halvex/window/GlResource.hpp>

#include <filesystem>
#include <map>
#include <string>

namespace hx
{

class Color;
class InputStream;
class Texture;
class Transform;

// A GLSL program of an optional vertex and an optional fragment shader. Texture
// parameters are bound to units 1, 2, ... at each bind; unit 0 belongs to the
// texture of the object being drawn (see CurrentTexture).
class Shader : GlResource, NonCopyable
{
public:
    enum Type
    {
        Vertex,
        Fragment
    };

    struct CurrentTextureType
    {
    };

    // Names the parameter that receives the texture of the object being drawn.
    static CurrentTextureType CurrentTexture;

    Shader();
    ~Shader();

    // Every load discards the previous program and all parameters, also when it fails.
    //
    // Any file name opens through a path (wide text, u8path). Narrow names are
    // in the ANSI code page, as the system's narrow file functions read them,
    // when both names of a pair are narrow; a pair that mixes narrow and wide
    // names is taken as two paths. Messages print every name as UTF-8.
    bool loadFromFile(const std::filesystem::path& filename, Type type);
    bool loadFromFile(const std::string& filename, Type type);
    bool loadFromFile(const char* filename, Type type);
    bool loadFromFile(const std::filesystem::path& vertexShaderFilename,
                      const std::filesystem::path& fragmentShaderFilename);
    bool loadFromFile(const std::string& vertexShaderFilename, const std::string& fragmentShaderFilename);
    bool loadFromFile(const char* vertexShaderFilename, const char* fragmentShaderFilename);
    bool loadFromMemory(const std::string& shader, Type type);
    bool loadFromMemory(const std::string& vertexShader, const std::string& fragmentShader);
    bool loadFromStream(InputStream& stream, Type type);
    bool loadFromStream(InputStream& vertexShaderStream, InputStream& fragmentShaderStream);

    void setParameter(const std::string& name, float x);
    void setParameter(const std::string& name, float x, float y);
    void setParameter(const std::string& name, float x, float y, float z);
    void setParameter(const std::string& name, float x, float y, float z, float w);
    void setParameter(const std::string& name, const Vector2<float>& vector);
    void setParameter(const std::string& name, const Vector3<float>& vector);
    // Components scaled from 0..255 to 0..1.
    void setParameter(const std::string& name, const Color& color);
    void setParameter(const std::string& name, const Transform& transform);
    // The texture is kept by address: it must outlive its use by the shader.
    void setParameter(const std::string& name, const Texture& texture);
    void setParameter(const std::string& name, CurrentTextureType);

    unsigned int getNativeHandle() const;

    // Activates the shader with its textures (null deactivates any); the
    // program stays active afterwards.
    static void bind(const Shader* shader);

    static bool isAvailable();

private:
    bool compile(const char* vertexShaderCode, const char* fragmentShaderCode);
    void bindTextures() const;
    int getParamLocation(const std::string& name);
    template <typename Apply>
    void setUniform(const std::string& name, Apply apply);

    unsigned int program;
    int currentTextureLocation;
    std::map<int, const Texture*> textureUnits;
    std::map<std::string, int> locationCache;
};

} // namespace hx
