#pragma once

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/PrimitiveType.hpp>
#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/Vertex.hpp>
#include <halvex/graphics/View.hpp>
#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Vector2.hpp>

#include <cstddef>
#include <cstdint>

namespace hx
{

class Drawable;
class Shader;
class Texture;
class Transform;

// Base of everything the graphics module draws into. It draws vertex arrays
// through the fixed-function pipeline and remembers the OpenGL state it has
// applied, so that consecutive draws re-apply only what changed.
class RenderTarget : NonCopyable
{
public:
    virtual ~RenderTarget();

    void clear(const Color& color = Color(0, 0, 0, 255));

    void setView(const View& view);
    const View& getView() const;
    const View& getDefaultView() const;
    IntRect getViewport(const View& view) const;

    Vector2f mapPixelToCoords(const Vector2i& point) const;
    Vector2f mapPixelToCoords(const Vector2i& point, const View& view) const;
    Vector2i mapCoordsToPixel(const Vector2f& point) const;
    Vector2i mapCoordsToPixel(const Vector2f& point, const View& view) const;

    void draw(const Drawable& drawable, const RenderStates& states = RenderStates::Default);
    // OpenGL reads the array only during the call.
    void draw(const Vertex* vertices, std::size_t vertexCount, PrimitiveType type,
              const RenderStates& states = RenderStates::Default);

    virtual Vector2u getSize() const = 0;

    // For mixing this target's drawing with OpenGL code of one's own.
    void pushGLStates();
    void popGLStates();
    void resetGLStates();

protected:
    RenderTarget();

    // Called by the derived class once its context exists and its size is known.
    void initialize();

    virtual bool activate(bool active) = 0;

private:
    void applyCurrentView();
    void applyBlendMode(const BlendMode& mode);
    void applyTransform(const Transform& transform);
    void applyTexture(const Texture* texture);
    void applyShader(const Shader* shader);

    enum
    {
        VertexCacheSize = 4
    };

    struct StatesCache
    {
        bool statesInitialized;
        bool viewDirty;
        BlendMode appliedBlendMode;
        std::uint64_t boundTextureId;
        bool cacheVerticesInUse;
        Vertex cachedVertices[VertexCacheSize];
    };

    View defaultView;
    View view;
    StatesCache stateCache;
};

} // namespace hx
