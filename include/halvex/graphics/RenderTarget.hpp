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
#include <vector>

namespace hx
{

class Drawable;
class Shader;
class Texture;
class Transform;

namespace priv
{
class AppliedStates;
class PendingBatch;
} // namespace priv

// Base of everything the graphics module draws into. It draws vertex arrays
// through the fixed-function pipeline and remembers, with each context, the
// OpenGL state applied there, so that consecutive draws re-apply only what
// changed, also when two targets (a window and a render texture) take turns
// in one context.
//
// Batching (on by default): consecutive draws with the same texture, blend
// mode and shader, of primitives that can be joined, are collected into one
// vertex stream and drawn with one glDrawArrays. The pixels are the same as
// drawing each at once. What is collected is drawn (flushed) before:
// - clear(), setView(), pushGLStates(), popGLStates(), resetGLStates();
// - a draw that cannot join it, and any drawing or clearing of another target
//   on the same thread;
// - display() and setActive() of a window or render texture, also through a
//   Window reference, and RenderWindow::capture();
// - a change to a texture it uses (create, load, update, setSmooth,
//   setRepeated, destruction) or to its shader (a parameter, a load, its
//   destruction);
// so OpenGL code of one's own goes after pushGLStates() or setActive(), as
// without batching. Collected drawing belongs to the thread that drew it.
// setBatching(false) draws every call at once.
//
// Draws of up to SmallDrawLimit vertices are transformed on the processor in
// either mode, so both draw the same pixels; larger ones load their transform
// as the modelview matrix and are drawn on their own. A stream is drawn once
// it holds about BatchSize vertices: one that stays in the processor's cache
// draws faster on a software rasterizer than one long array, and beyond a few
// hundred vertices a call's own cost no longer shows.
class RenderTarget : NonCopyable
{
public:
    enum
    {
        SmallDrawLimit = 1024,
        BatchSize = 1024
    };

    virtual ~RenderTarget();

    void clear(const Color& color = Color(0, 0, 0, 255));

    void setBatching(bool enabled);
    bool isBatching() const;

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

    // Draws what has been collected.
    void flushBatch();
    // Forgets what has been collected, for a target that can no longer draw it.
    void discardBatch();

private:
    friend class priv::PendingBatch;

    // Flushes what another target has collected on this thread, then
    // activates this one, unless it is still the last target activated in the
    // context current here, and finds the record of its context.
    bool activateForDrawing();
    // Stops being the thread's collecting target.
    void releaseBatch();
    bool setUpStates();
    void drawNow(const Vertex* vertices, std::size_t vertexCount, PrimitiveType type,
                 const RenderStates& states);
    // One small draw at once, without batching.
    void drawOneTransformed(const Vertex* vertices, std::size_t vertexCount, PrimitiveType type,
                            const RenderStates& states);
    // Draws vertices already in target coordinates; the states are set up.
    void drawTransformedArrays(const Vertex* data, std::size_t count, PrimitiveType type,
                               const BlendMode& blendMode, const Texture* texture, std::uint64_t textureId,
                               const Shader* shader);
    void applyDrawStates(const BlendMode& blendMode, const Texture* texture, std::uint64_t textureId,
                         const Shader* shader);
    void pointArraysAt(const Vertex* data);

    void applyCurrentView();
    void applyBlendMode(const BlendMode& mode);
    void applyTransform(const Transform& transform);
    void applyTexture(const Texture* texture);
    void applyShader(const Shader* shader);

    // Transformed vertices waiting to be drawn with one set of states. The
    // storage only grows, so a steady frame allocates nothing.
    struct Batch
    {
        std::vector<Vertex> storage;
        std::size_t count;
        PrimitiveType type;
        BlendMode blendMode;
        const Texture* texture;
        std::uint64_t textureId;
        const Shader* shader;
        // The thread's record of its collecting target, while this one collects.
        priv::PendingBatch* owner;
    };

    View defaultView;
    View view;
    // Renewed by every setView and resize, and unique to this target: the
    // context's record holds the id of the view in force, so a draw applies
    // its view only when another one, maybe another target's, is.
    std::uint64_t viewId;
    // What has been applied in the context this target last activated: the
    // cache belongs to the context, which every target drawing there shares.
    // Followed from activateForDrawing() to the end of the call; between
    // calls, only compared with the record of the context current then.
    priv::AppliedStates* applied;
    bool batching;
    Batch batch;
    // A strip's or fan's vertices, transformed, before they become triangles;
    // without batching, a draw's vertices.
    std::vector<Vertex> scratch;
};

} // namespace hx
