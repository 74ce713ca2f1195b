/*
 * Holds one OpenGL texture: makes its storage, fills it from pixels, images or a window, reads it
 * back and binds it. The loads go through an Image to loadFromImage, which calls create and then
 * uploads. The storage may be larger than the visible size, and pixelsFlipped tells that its rows
 * run bottom-up; copyToImage and bind allow for both. Before pixels or parameters change, batches
 * still pending on the texture are flushed, and new contents take a new cacheId. There is no
 * OpenGL object until the first successful create.
 */
#include <halvex/graphics/Texture.hpp>

#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"
#include "graphics/PendingBatch.hpp"
#include "graphics/TextureSaver.hpp"
#include "system/FileName.hpp"
#include "window/ContextSupport.hpp"

#include <halvex/graphics/Image.hpp>
#include <halvex/system/Err.hpp>
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>
#include <halvex/window/Context.hpp>
#include <halvex/window/Window.hpp>

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

hx::Mutex mutex;

// Never 0, which render targets use for "no texture bound"; never reused. A
// font's page takes a new one with every glyph: no lock.
std::uint64_t getUniqueId()
{
    static std::atomic<std::uint64_t> id{1};
    return id++;
}

// Clamping falls back to GL_CLAMP without the extension; said once per flag
// (create and setRepeated each keep their own).
void warnIfNoEdgeClamp(bool repeated, bool& warned)
{
    if (repeated || hxogl_ext_SGIS_texture_edge_clamp || warned)
        return;
    hx::err() << "OpenGL extension SGIS_texture_edge_clamp unavailable" << std::endl;
    hx::err() << "Artifacts may occur along texture edges" << std::endl;
    hx::err() << "Ensure that hardware acceleration is enabled if available" << std::endl;
    warned = true;
}

// The mipmap modes are only for textures whose smaller levels exist: with level 0 alone, OpenGL
// treats such a texture as incomplete. Without smoothing, texels stay sharp within a level while
// two levels are still blended.
GLint minFilter(bool smooth, bool mipmapped)
{
    if (mipmapped)
        return smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return smooth ? GL_LINEAR : GL_NEAREST;
}

GLint wrapMode(bool repeated)
{
    if (repeated)
        return GL_REPEAT;
    return hxogl_ext_SGIS_texture_edge_clamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

} // namespace

namespace hx
{

Texture::Texture()
    : size(0, 0), actualSize(0, 0), textureId(0), smooth(false), repeated(false), pixelsFlipped(false),
      hasMipmap(false), cacheId(getUniqueId())
{
}

// Copies the pixels through an Image into an OpenGL object of its own. copyToImage hands back
// upright rows, so the copy starts unflipped. It has no mipmap, and a coverage texture is copied
// as RGBA, white with the same alpha.
Texture::Texture(const Texture& copy)
    : GlResource(), size(0, 0), actualSize(0, 0), textureId(0), smooth(copy.smooth), repeated(copy.repeated),
      pixelsFlipped(false), hasMipmap(false), cacheId(getUniqueId())
{
    if (copy.textureId)
        loadFromImage(copy.copyToImage());
}

Texture::~Texture()
{
    // Pending draws that use this texture must go out before its name is deleted.
    priv::PendingBatch::flushIfUses(*this);
    if (textureId)
    {
        ensureGlContext();
        GLuint name = textureId;
        glDeleteTextures(1, &name);
    }
}

Texture& Texture::operator=(const Texture& right)
{
    // The copy is made before anything changes, so self-assignment is safe.
    Texture temporary(right);
    swap(temporary);
    return *this;
}

void Texture::swap(Texture& other)
{
    priv::PendingBatch::flushIfUses(*this);
    priv::PendingBatch::flushIfUses(other);
    std::swap(size, other.size);
    std::swap(actualSize, other.actualSize);
    std::swap(textureId, other.textureId);
    std::swap(smooth, other.smooth);
    std::swap(repeated, other.repeated);
    std::swap(pixelsFlipped, other.pixelsFlipped);
    std::swap(hasMipmap, other.hasMipmap);
    std::swap(coverage, other.coverage);
    // Both take fresh ids instead of trading them, so that an id remembered from before the swap
    // matches neither.
    cacheId = getUniqueId();
    other.cacheId = getUniqueId();
}

bool Texture::create(unsigned int width, unsigned int height)
{
    return createStorage(width, height, false);
}

// Without the swizzle a shader would read an alpha texture as black with that alpha instead of
// white, so ask here before calling createCoverage.
bool Texture::isCoverageAvailable()
{
    ensureGlContext();
    priv::ensureExtensionsInit();
    return hxogl_ext_ARB_texture_swizzle == 1;
}

bool Texture::createCoverage(unsigned int width, unsigned int height)
{
    return createStorage(width, height, true);
}

// The size checks come before any change, so a refused size leaves the old texture as it was.
// Where OpenGL takes only powers of two the storage is rounded up: 300 x 200 is held in 512 x 256,
// and it is this rounded size that is checked against the maximum.
bool Texture::createStorage(unsigned int width, unsigned int height, bool coverageOnly)
{
    if ((width == 0) || (height == 0))
    {
        err() << "Failed to create texture, invalid size (" << width << "x" << height << ")" << std::endl;
        return false;
    }

    const Vector2u actual(getValidSize(width), getValidSize(height));
    const unsigned int maxSize = getMaximumSize();
    if ((actual.x > maxSize) || (actual.y > maxSize))
    {
        err() << "Failed to create texture, its internal size is too high "
              << "(" << actual.x << "x" << actual.y << ", "
              << "maximum is " << maxSize << "x" << maxSize << ")" << std::endl;
        return false;
    }

    priv::PendingBatch::flushIfUses(*this);
    size = Vector2u(width, height);
    actualSize = actual;
    pixelsFlipped = false;
    hasMipmap = false;
    // Remembered because the swizzle stays with the texture object: a coverage texture made RGBA
    // again must have it reset.
    const bool wasCoverage = coverage;
    coverage = coverageOnly;

    ensureGlContext();
    if (!textureId)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        textureId = name;
    }

    priv::ensureExtensionsInit();
    priv::TextureSaver saver;

    static bool warned = false;
    warnIfNoEdgeClamp(repeated, warned);

    glBindTexture(GL_TEXTURE_2D, textureId);
    // Coverage is an alpha texture, which the fixed-function stages modulate
    // as white; the swizzle makes shaders see white too. The same texture
    // object made RGBA again samples as it is.
    glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_ALPHA8 : GL_RGBA, static_cast<GLsizei>(actualSize.x),
                 static_cast<GLsizei>(actualSize.y), 0, coverage ? GL_ALPHA : GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    const GLint white[4] = {GL_ONE, GL_ONE, GL_ONE, GL_ALPHA};
    const GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // Skipped for a texture that is and was RGBA, whose swizzle is still the default: OpenGL
    // without the extension does not know this parameter.
    if (coverage || wasCoverage)
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, coverage ? white : identity);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(repeated));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(repeated));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    // This has to be set: OpenGL's default is a mipmap filter, under which a texture of one level
    // is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    cacheId = getUniqueId();
    return true;
}

bool Texture::loadFromFile(const std::filesystem::path& filename, const IntRect& area)
{
    Image image;
    // When the file cannot be decoded, loadFromImage is not reached and the texture stays as it
    // was.
    return image.loadFromFile(filename) && loadFromImage(image, area);
}

bool Texture::loadFromFile(const std::string& filename, const IntRect& area)
{
    return loadFromFile(priv::ansiFileName(filename.c_str()), area);
}

bool Texture::loadFromFile(const char* filename, const IntRect& area)
{
    return loadFromFile(priv::ansiFileName(filename), area);
}

bool Texture::loadFromMemory(const void* data, std::uint64_t dataSize, const IntRect& area)
{
    Image image;
    return image.loadFromMemory(data, dataSize) && loadFromImage(image, area);
}

bool Texture::loadFromStream(InputStream& stream, const IntRect& area)
{
    Image image;
    return image.loadFromStream(stream) && loadFromImage(image, area);
}

bool Texture::loadFromImage(const Image& image, const IntRect& area)
{
    const int width = static_cast<int>(image.getSize().x);
    const int height = static_cast<int>(image.getSize().y);

    // An area with no width or no height stands for the whole image, as does one that covers it.
    // The whole image is contiguous, so one upload is enough.
    if ((area.width == 0) || (area.height == 0) ||
        ((area.left <= 0) && (area.top <= 0) && (area.width >= width) && (area.height >= height)))
    {
        if (!create(image.getSize().x, image.getSize().y))
            return false;
        update(image);
        glFlush();
        return true;
    }

    // Clamp in 64 bits: an area near the integer limits must not overflow.
    long long left = area.left < 0 ? 0 : area.left;
    long long top = area.top < 0 ? 0 : area.top;
    long long rectWidth = area.width;
    long long rectHeight = area.height;
    // In an image 100 wide, left = 80 and width = 50 are cut to 20 columns. For left = 120 the
    // width becomes -20, which is handed to create as 0.
    if (left + rectWidth > width)
        rectWidth = width - left;
    if (top + rectHeight > height)
        rectHeight = height - top;

    // An area wholly outside the image has no size left: create reports it.
    if (!create(rectWidth > 0 ? static_cast<unsigned int>(rectWidth) : 0,
                rectHeight > 0 ? static_cast<unsigned int>(rectHeight) : 0))
        return false;

    priv::TextureSaver saver;
    // Four bytes per pixel: in an image 100 wide, left = 10 and top = 2 start at byte (10 + 2 *
    // 100) * 4 = 840. Since create has succeeded, the area overlaps the image and the pointer
    // falls inside it.
    const std::uint8_t* row = image.getPixelsPtr() + (left + top * width) * 4;
    glBindTexture(GL_TEXTURE_2D, textureId);
    // The area's rows are not contiguous in the image: one upload per row.
    for (long long i = 0; i < rectHeight; ++i)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(i), static_cast<GLsizei>(rectWidth), 1,
                        GL_RGBA, GL_UNSIGNED_BYTE, row);
        row += static_cast<std::size_t>(width) * 4;
    }
    glFlush();
    return true;
}

Vector2u Texture::getSize() const
{
    return size;
}

Image Texture::copyToImage() const
{
    if (!textureId)
        return Image();

    ensureGlContext();
    priv::TextureSaver saver;

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x) * size.y * 4);
    glBindTexture(GL_TEXTURE_2D, textureId);
    if (coverage)
    {
        // Rows of single bytes, read unpadded, widened to white with that alpha.
        std::vector<std::uint8_t> storage(static_cast<std::size_t>(actualSize.x) * actualSize.y);
        GLint alignment = 4;
        // With an alignment of 4, a row of 10 bytes would take 12 and the read would overrun
        // storage, which has no room for padding. The former value is put back after the read.
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, storage.data());
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        for (unsigned int y = 0; y < size.y; ++y)
            for (unsigned int x = 0; x < size.x; ++x)
            {
                std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size.x + x) * 4];
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = storage[static_cast<std::size_t>(y) * actualSize.x + x];
            }
    }
    else if ((size == actualSize) && !pixelsFlipped)
    {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    else
    {
        // Read the whole storage, then keep the visible part, top row first.
        std::vector<std::uint8_t> storage(static_cast<std::size_t>(actualSize.x) * actualSize.y * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, storage.data());

        const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
        const std::size_t storageRowBytes = static_cast<std::size_t>(actualSize.x) * 4;
        for (unsigned int i = 0; i < size.y; ++i)
        {
            // In a flipped texture 200 high the top row lies in storage row 199. Storage rows from
            // 200 up are padding and are left out.
            const unsigned int sourceRow = pixelsFlipped ? size.y - 1 - i : i;
            std::memcpy(&pixels[i * rowBytes], &storage[sourceRow * storageRowBytes], rowBytes);
        }
    }

    Image image;
    image.create(size.x, size.y, pixels.data());
    return image;
}

void Texture::update(const std::uint8_t* pixels)
{
    update(pixels, size.x, size.y, 0, 0);
}

void Texture::update(const std::uint8_t* pixels, unsigned int width, unsigned int height, unsigned int x,
                     unsigned int y)
{
    // Does nothing without pixels or before create. The rectangle must lie within the storage, as
    // glTexSubImage2D refuses any other.
    if (!pixels || !textureId)
        return;
    if (coverage)
    {
        // RGBA in, the alpha kept, in rows as OpenGL unpacks them.
        const unsigned int alignment = getUnpackAlignment();
        // Rounds a row up to the alignment: width 10 at alignment 4 gives 13 / 4 * 4 = 12 bytes,
        // the last 2 unused.
        const std::size_t stride = (width + alignment - 1) / alignment * alignment;
        std::vector<std::uint8_t> alpha(stride * height);
        for (std::size_t row = 0; row < height; ++row)
            for (std::size_t column = 0; column < width; ++column)
                alpha[row * stride + column] = pixels[(row * width + column) * 4 + 3];
        updateCoverage(alpha.data(), width, height, x, y);
        return;
    }
    upload(pixels, width, height, x, y, GL_RGBA);
}

// Takes one byte per pixel, with each row padded to getUnpackAlignment, since upload passes the
// rows to OpenGL unchanged. A call on an RGBA texture is ignored.
void Texture::updateCoverage(const std::uint8_t* values, unsigned int width, unsigned int height,
                             unsigned int x, unsigned int y)
{
    if (values && textureId && coverage)
        upload(values, width, height, x, y, GL_ALPHA);
}

void Texture::upload(const std::uint8_t* pixels, unsigned int width, unsigned int height, unsigned int x,
                     unsigned int y, unsigned int format)
{
    // Flushed first, so that what was drawn before this call still shows the old pixels.
    priv::PendingBatch::flushIfUses(*this);
    ensureGlContext();
    priv::TextureSaver saver;
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), format, GL_UNSIGNED_BYTE,
                    pixels);
    pixelsFlipped = false;
    dropMipmap();
    cacheId = getUniqueId();
}

unsigned int Texture::getUnpackAlignment()
{
    ensureGlContext();
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Kept above 0 because update divides by it.
    return alignment > 0 ? static_cast<unsigned int>(alignment) : 1u;
}

void Texture::update(const Image& image)
{
    update(image, 0, 0);
}

void Texture::update(const Image& image, unsigned int x, unsigned int y)
{
    update(image.getPixelsPtr(), image.getSize().x, image.getSize().y, x, y);
}

void Texture::update(const Window& window)
{
    update(window, 0, 0);
}

void Texture::update(const Window& window, unsigned int x, unsigned int y)
{
    if (!textureId)
        return;
    // Whatever was collected, maybe for this very window, is drawn before the copy.
    priv::PendingBatch::flush();
    // The copy reads the framebuffer of the active context, so the window must be current. If it
    // cannot be, no pixels are copied.
    if (!window.setActive(true))
        return;

    priv::TextureSaver saver;
    glBindTexture(GL_TEXTURE_2D, textureId);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0, 0,
                        static_cast<GLsizei>(window.getSize().x), static_cast<GLsizei>(window.getSize().y));
    // Framebuffer rows run bottom-up.
    pixelsFlipped = true;
    dropMipmap();
    cacheId = getUniqueId();
}

void Texture::setSmooth(bool newSmooth)
{
    if (newSmooth == smooth)
        return;
    smooth = newSmooth;
    if (!textureId)
        return;
    // Draws collected so far were asked for with the old filter. Without an OpenGL object the flag
    // alone is kept, and createStorage applies it later.
    priv::PendingBatch::flushIfUses(*this);

    ensureGlContext();
    priv::TextureSaver saver;
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    // Stays with a mipmap mode while the smaller levels are in use; magnification has no such
    // modes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(smooth, hasMipmap));
}

bool Texture::isSmooth() const
{
    return smooth;
}

// Works as setSmooth does: the flag is kept for a later create, and pending draws go out with the
// old wrapping.
void Texture::setRepeated(bool newRepeated)
{
    if (newRepeated == repeated)
        return;
    repeated = newRepeated;
    if (!textureId)
        return;
    priv::PendingBatch::flushIfUses(*this);

    ensureGlContext();
    priv::TextureSaver saver;

    static bool warned = false;
    warnIfNoEdgeClamp(repeated, warned);

    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(repeated));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(repeated));
}

bool Texture::isRepeated() const
{
    return repeated;
}

// Returns false with no storage, or without the framebuffer object extension, which brings
// glGenerateMipmapEXT. A later upload drops the levels again, so call this after the last one.
bool Texture::generateMipmap()
{
    if (!textureId)
        return false;
    ensureGlContext();
    priv::ensureExtensionsInit();
    if (!hxogl_ext_EXT_framebuffer_object)
        return false;

    priv::PendingBatch::flushIfUses(*this);
    priv::TextureSaver saver;
    glBindTexture(GL_TEXTURE_2D, textureId);
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    hasMipmap = true;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(smooth, hasMipmap));
    return true;
}

void Texture::markRendered()
{
    priv::PendingBatch::flushIfUses(*this);
    pixelsFlipped = true;
    cacheId = getUniqueId();
    // dropMipmap acts on the bound texture, so the texture is bound here, and only when there are
    // levels to drop.
    if (hasMipmap)
    {
        priv::TextureSaver saver;
        glBindTexture(GL_TEXTURE_2D, textureId);
        dropMipmap();
    }
}

// New contents leave the smaller levels stale: sampling goes back to level 0
// until generateMipmap runs again. Expects the texture bound.
void Texture::dropMipmap()
{
    if (!hasMipmap)
        return;
    hasMipmap = false;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(smooth, hasMipmap));
}

unsigned int Texture::getNativeHandle() const
{
    return textureId;
}

// Where coordinates need converting, loads a texture matrix that maps them to the storage, and
// leaves the matrix mode at GL_MODELVIEW. A null texture, or one not yet created, unbinds and
// resets the matrix.
void Texture::bind(const Texture* texture, CoordinateType coordinateType)
{
    ensureGlContext();

    if (!texture || !texture->textureId)
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        return;
    }

    glBindTexture(GL_TEXTURE_2D, texture->textureId);
    if ((coordinateType == Normalized) && !texture->pixelsFlipped)
        return;

    GLfloat matrix[16] = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
    if (coordinateType == Pixels)
    {
        // Divides by the actual size, not the visible one: in storage 512 wide, pixel 256 becomes
        // 0.5.
        matrix[0] = 1.f / static_cast<float>(texture->actualSize.x);
        matrix[5] = 1.f / static_cast<float>(texture->actualSize.y);
    }
    if (texture->pixelsFlipped)
    {
        // The matrix is stored column by column: element 5 scales y and element 13 shifts it. With
        // 200 visible rows out of 256, y = 0 maps to 200 / 256 = 0.78125 and y = 200 to 0, so the
        // image stands upright and the padding stays out of sight.
        matrix[5] = -matrix[5];
        matrix[13] = static_cast<float>(texture->size.y) / static_cast<float>(texture->actualSize.y);
    }

    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(matrix);
    glMatrixMode(GL_MODELVIEW);
}

unsigned int Texture::getMaximumSize()
{
    Lock lock(mutex);

    // Asked of OpenGL once, then kept for the process. The lock keeps two threads from making the
    // first query together.
    static bool checked = false;
    static GLint maxSize = 0;
    if (!checked)
    {
        // A context of our own, so the query works with none active.
        priv::withOwnContext([] { glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize); });
        checked = true;
    }
    return static_cast<unsigned int>(maxSize);
}

unsigned int Texture::getValidSize(unsigned int requested)
{
    ensureGlContext();
    priv::ensureExtensionsInit();
    if (hxogl_ext_ARB_texture_non_power_of_two)
        return requested;

    // No power of two above 2^31 fits in 32 bits: hand the size back unchanged
    // and let the maximum-size check refuse it.
    if (requested > 0x80000000u)
        return requested;

    unsigned int powerOfTwo = 1;
    // 300 ends at 512, and a power of two gives itself. The test above keeps the shift from
    // overflowing: a size of 2^31 still stops the loop, while a larger one would shift the value
    // to 0 and never end.
    while (powerOfTwo < requested)
        powerOfTwo <<= 1;
    return powerOfTwo;
}

} // namespace hx
