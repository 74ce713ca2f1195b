#pragma once

namespace hx
{

// The properties requested of an OpenGL context, or those that it really got.
struct ContextSettings
{
    enum Attribute
    {
        Default = 0,
        CoreProfile = 1 << 0,
        DebugContext = 1 << 2
    };

    explicit ContextSettings(unsigned int depth = 0, unsigned int stencil = 0, unsigned int antialiasing = 0,
                             unsigned int major = 1, unsigned int minor = 1,
                             unsigned int attributes = Default)
        : depthBits(depth), stencilBits(stencil), antialiasingLevel(antialiasing), majorVersion(major),
          minorVersion(minor), attributeFlags(attributes)
    {
    }

    unsigned int depthBits;
    unsigned int stencilBits;
    unsigned int antialiasingLevel;
    unsigned int majorVersion;
    unsigned int minorVersion;
    // A combination of Attribute values.
    unsigned int attributeFlags;
};

} // namespace hx
