#pragma once

#include <halvex/graphics/Rect.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/window/GlResource.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace hx
{

class Image;
class InputStream;
class RenderTarget;
class Window;

// An image in OpenGL memory. Without non-power-of-two support the storage is
// rounded up to powers of two and bind() corrects the coordinates.
class Texture : GlResource
{
public:
    enum CoordinateType
    {
        Normalized, // coordinates in 0..1
        Pixels      // coordinates in texels
    };

    Texture();
    // A new texture with the same visible pixels, never flipped.
    Texture(const Texture& copy);
    ~Texture();
    Texture& operator=(const Texture& right);

    // Storage of the given size with undefined contents.
    bool create(unsigned int width, unsigned int height);

    // An empty area (width or height 0) means the whole image; an area reaching
    // past the image is clamped to it. File names are read as Image reads them:
    // any name through a path, narrow names in the ANSI code page.
    bool loadFromFile(const std::filesystem::path& filename, const IntRect& area = IntRect());
    bool loadFromFile(const std::string& filename, const IntRect& area = IntRect());
    bool loadFromFile(const char* filename, const IntRect& area = IntRect());
    bool loadFromMemory(const void* data, std::uint64_t size, const IntRect& area = IntRect());
    bool loadFromStream(InputStream& stream, const IntRect& area = IntRect());
    bool loadFromImage(const Image& image, const IntRect& area = IntRect());

    Vector2u getSize() const;

    // The pixels, top row first.
    Image copyToImage() const;

    // The caller keeps the updated region within the texture; RGBA pixels,
    // rows top first.
    void update(const std::uint8_t* pixels);
    void update(const std::uint8_t* pixels, unsigned int width, unsigned int height, unsigned int x,
                unsigned int y);
    void update(const Image& image);
    void update(const Image& image, unsigned int x, unsigned int y);
    // Copies the window's framebuffer; the window's context stays active.
    void update(const Window& window);
    void update(const Window& window, unsigned int x, unsigned int y);

    void setSmooth(bool smooth);
    bool isSmooth() const;
    void setRepeated(bool repeated);
    bool isRepeated() const;

    // Builds the smaller levels from the current pixels and samples through
    // them when minified; an update or a new creation drops them again. False
    // without a texture or without the driver's support.
    bool generateMipmap();

    unsigned int getNativeHandle() const;

    // Exchanges storage, size and settings with another texture; both get a
    // new identity for the render targets' caches.
    void swap(Texture& other);

    // Binds the texture (null unbinds) and loads the texture matrix that maps
    // the given coordinates onto its storage.
    static void bind(const Texture* texture, CoordinateType coordinateType = Normalized);

    static unsigned int getMaximumSize();

private:
    friend class RenderTarget;
    friend class RenderTexture;
    friend class Font;

    static unsigned int getValidSize(unsigned int size);
    void dropMipmap();
    // New contents drawn through a framebuffer, whose rows run bottom-up.
    void markRendered();
    bool createStorage(unsigned int width, unsigned int height, bool coverage);
    // A font's page: 8-bit coverage alone that samples as white with that
    // alpha, a quarter of the memory of RGBA; read back and updated as RGBA
    // like any texture. Only where textures can be swizzled.
    static bool isCoverageAvailable();
    bool createCoverage(unsigned int width, unsigned int height);
    // Rows of width bytes, each starting at a multiple of OpenGL's unpack
    // alignment (so uploading them changes no state).
    void updateCoverage(const std::uint8_t* coverage, unsigned int width, unsigned int height, unsigned int x,
                        unsigned int y);
    static unsigned int getUnpackAlignment();
    // A rectangle of texels in the given OpenGL format, rows as it unpacks them.
    void upload(const std::uint8_t* pixels, unsigned int width, unsigned int height, unsigned int x,
                unsigned int y, unsigned int format);
    bool isCoverage() const { return coverage; }

    Vector2u size;
    Vector2u actualSize;
    unsigned int textureId;
    bool smooth;
    bool repeated;
    bool pixelsFlipped;
    bool hasMipmap;
    bool coverage = false;
    // Identity of the contents, so a render target can skip re-binding.
    std::uint64_t cacheId;
};

} // namespace hx
