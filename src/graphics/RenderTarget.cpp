/*
 * Turns draws into OpenGL calls and joins small ones, so that many draws can cost one
 * glDrawArrays. With batching on, a small draw is transformed on the processor and appended to the
 * batch while its states match; a large one goes out at once, with its transform loaded as a
 * matrix. Changing the view, clearing or touching the GL states flushes first, which keeps the
 * drawing in order. The applied pointer leads to the record of what the active context has in
 * force, so that unchanged state is not set again; it may be used only after activateForDrawing
 * has succeeded.
 */
#include <halvex/graphics/RenderTarget.hpp>

#include "graphics/AppliedStates.hpp"
#include "graphics/GLConversions.hpp"
#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"
#include "graphics/PendingBatch.hpp"

#include <halvex/graphics/Drawable.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/system/Err.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace
{

// Never 0, which a context's record uses for "no view in force".
std::uint64_t newViewId()
{
    // One counter serves all targets, so views of different targets drawing in the same context
    // never share an id. Only uniqueness matters, hence the relaxed order.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

namespace hx
{

RenderTarget::RenderTarget()
    : defaultView(), view(), viewId(newViewId()), applied(nullptr),
      batching(true), batch{{}, 0, Points, BlendMode(), nullptr, 0, nullptr, nullptr}
{
}

RenderTarget::~RenderTarget()
{
    // Nothing is drawn here: what is still collected is dropped, but the thread's record must not
    // keep a pointer to a dead target.
    releaseBatch();
}

void RenderTarget::clear(const Color& color)
{
    flushBatch();
    if (!activateForDrawing())
        return;

    applyTexture(nullptr);
    glClearColor(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void RenderTarget::setBatching(bool enabled)
{
    flushBatch();
    batching = enabled;
}

bool RenderTarget::isBatching() const
{
    return batching;
}

void RenderTarget::setView(const View& newView)
{
    // What was collected belongs to the old view.
    flushBatch();
    view = newView;
    // A new id even for an equal view, which makes the next draw load the viewport and projection
    // again.
    viewId = newViewId();
}

const View& RenderTarget::getView() const
{
    return view;
}

const View& RenderTarget::getDefaultView() const
{
    return defaultView;
}

IntRect RenderTarget::getViewport(const View& someView) const
{
    const float width = static_cast<float>(getSize().x);
    const float height = static_cast<float>(getSize().y);
    const FloatRect& viewport = someView.getViewport();
    // Adding 0.5 before the cast rounds positive values to the nearest pixel: half of a width of
    // 101 is 50.5 and becomes 51.
    return IntRect(
        static_cast<int>(0.5f + width * viewport.left), static_cast<int>(0.5f + height * viewport.top),
        static_cast<int>(0.5f + width * viewport.width), static_cast<int>(0.5f + height * viewport.height));
}

Vector2f RenderTarget::mapPixelToCoords(const Vector2i& point) const
{
    return mapPixelToCoords(point, getView());
}

Vector2f RenderTarget::mapPixelToCoords(const Vector2i& point, const View& someView) const
{
    // Pixel to normalised device coordinates, then back through the view.
    const IntRect viewport = getViewport(someView);
    // For a viewport 800 wide at left 0, x = 200 gives 200 * 2 / 800 - 1 = -0.5.
    const float x =
        static_cast<float>(point.x - viewport.left) * 2.f / static_cast<float>(viewport.width) - 1.f;
    // Turned over, because pixel rows count downwards and device coordinates upwards: row 0 of the
    // viewport gives 1.
    const float y =
        1.f - static_cast<float>(point.y - viewport.top) * 2.f / static_cast<float>(viewport.height);
    return someView.getInverseTransform().transformPoint(x, y);
}

Vector2i RenderTarget::mapCoordsToPixel(const Vector2f& point) const
{
    return mapCoordsToPixel(point, getView());
}

Vector2i RenderTarget::mapCoordsToPixel(const Vector2f& point, const View& someView) const
{
    const Vector2f normalized = someView.getTransform().transformPoint(point);
    const IntRect viewport = getViewport(someView);
    // The reverse of mapPixelToCoords: -0.5 in a viewport 800 wide gives 0.5 * 0.5 * 800 = 200.
    // The cast drops the fraction, it does not round.
    return Vector2i(static_cast<int>(viewport.left + (normalized.x + 1.f) * 0.5f * viewport.width),
                    static_cast<int>(viewport.top + (1.f - normalized.y) * 0.5f * viewport.height));
}

void RenderTarget::draw(const Drawable& drawable, const RenderStates& states)
{
    drawable.draw(*this, states);
}

namespace
{

// How a primitive joins a stream: strips and fans become their triangles,
// line strips their segments; the others join as they are, without a trailing
// incomplete primitive, which would pair with the next draw's vertices.
struct Joined
{
    PrimitiveType type;
    std::size_t count;
};

Joined joinedForm(PrimitiveType type, std::size_t count)
{
    switch (type)
    {
    case Points:
        return {Points, count};
    case Lines:
        return {Lines, count - count % 2};
    case LineStrip:
        // Four points make three segments, so 6 vertices.
        return {Lines, count < 2 ? 0 : 2 * (count - 1)};
    case Triangles:
        return {Triangles, count - count % 3};
    case TriangleStrip:
    case TriangleFan:
        // The guard keeps the unsigned subtraction from wrapping for a single vertex. Five
        // vertices make three triangles, so 9.
        return {Triangles, count < 3 ? 0 : 3 * (count - 2)};
    default:
        return {Quads, count - count % 4};
    }
}

inline void transformInto(Vertex* out, const Vertex* in, std::size_t count, const Transform& transform)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        out[i].position = transform.transformPoint(in[i].position);
        out[i].color = in[i].color;
        out[i].texCoords = in[i].texCoords;
    }
}

// Writes the primitives of already transformed vertices in their joined form.
// Each triangle keeps the vertex order OpenGL gives it in the strip or fan, so
// that its interpolation rounds the same way.
void expandInto(Vertex* out, const Vertex* in, std::size_t count, PrimitiveType type)
{
    // The output needs room for the count that joinedForm gives for the same type and count, and
    // must not overlap the input.
    switch (type)
    {
    case LineStrip:
        for (std::size_t i = 0; i + 1 < count; ++i)
        {
            *out++ = in[i];
            *out++ = in[i + 1];
        }
        break;
    case TriangleStrip:
        for (std::size_t i = 0; i + 2 < count; ++i)
        {
            // Odd triangles swap their first two vertices, so that all keep the same winding:
            // vertices 0 1 2 3 give (0, 1, 2) and (2, 1, 3).
            const bool odd = (i & 1) != 0;
            *out++ = in[odd ? i + 1 : i];
            *out++ = in[odd ? i : i + 1];
            *out++ = in[i + 2];
        }
        break;
    default: // TriangleFan
        // Vertices 0 1 2 3 give (0, 1, 2) and (0, 2, 3).
        for (std::size_t i = 0; i + 2 < count; ++i)
        {
            *out++ = in[0];
            *out++ = in[i + 1];
            *out++ = in[i + 2];
        }
        break;
    }
}

} // namespace

void RenderTarget::draw(const Vertex* vertices, std::size_t vertexCount, PrimitiveType type,
                        const RenderStates& states)
{
    if (!vertices || (vertexCount == 0))
        return;

    // Past this test vertexCount is at most SmallDrawLimit, which the sizing of scratch relies on.
    if (vertexCount > SmallDrawLimit)
    {
        drawNow(vertices, vertexCount, type, states);
        return;
    }

    if (!batching)
    {
        drawOneTransformed(vertices, vertexCount, type, states);
        return;
    }

    // The id is compared along with the pointer, so a texture whose cacheId has changed since the
    // batch began starts a new batch.
    const std::uint64_t textureId = states.texture ? states.texture->cacheId : 0;
    const Joined joined = joinedForm(type, vertexCount);
    // Too few vertices for one primitive: the batch stays as it is, not even flushed.
    if (joined.count == 0)
        return;

    // A batch is drawn with the states of its first draw, so each of them must match. The
    // transform is not among them: it is already worked into the vertices, and draws with
    // different transforms can join.
    if ((batch.count != 0) &&
        ((joined.type != batch.type) || (states.texture != batch.texture) || (textureId != batch.textureId) ||
         (states.shader != batch.shader) || (states.blendMode != batch.blendMode) ||
         (batch.count + joined.count > BatchSize)))
        flushBatch();

    if (batch.count == 0)
    {
        priv::PendingBatch& record = priv::PendingBatch::get();
        // Flushing the other target also releases the record, so collect below finds it empty and
        // counts this thread again.
        if (record.getTarget() && (record.getTarget() != this))
            record.getTarget()->flushBatch();
        record.collect(this);
        // releaseBatch goes through this pointer rather than get(), so it reaches the record that
        // collected the batch.
        batch.owner = &record;
        batch.type = joined.type;
        batch.blendMode = states.blendMode;
        batch.texture = states.texture;
        batch.textureId = textureId;
        batch.shader = states.shader;
    }

    const std::size_t needed = batch.count + joined.count;
    // Storage at least doubles when it grows, so a long batch reallocates rarely. It is not cut
    // back, so batch.count, not its size, says how many vertices are valid.
    if (needed > batch.storage.size())
        batch.storage.resize(std::max<std::size_t>(needed, 2 * batch.storage.size()));

    Vertex* out = batch.storage.data() + batch.count;
    if (joined.type == type)
    {
        // Uses joined.count rather than vertexCount, which leaves out an incomplete last
        // primitive.
        transformInto(out, vertices, joined.count, states.transform);
    }
    else if (vertexCount <= 4)
    {
        // Each vertex is transformed once and then copied as often as its primitives need: a strip
        // of 4 takes 4 transforms for 6 vertices written.
        Vertex corners[4];
        transformInto(corners, vertices, vertexCount, states.transform);
        expandInto(out, corners, vertexCount, type);
    }
    else
    {
        // Sized for the largest small draw at once, so it grows only the first time.
        if (scratch.size() < vertexCount)
            scratch.resize(SmallDrawLimit);
        transformInto(scratch.data(), vertices, vertexCount, states.transform);
        expandInto(out, scratch.data(), vertexCount, type);
    }
    batch.count = needed;
}

void RenderTarget::flushBatch()
{
    if (batch.count == 0)
        return;

    // Let go first: the activation below may flush, and must not come back here.
    const std::size_t count = batch.count;
    batch.count = 0;
    releaseBatch();

    // When activation fails the vertices are lost, since the count is already 0.
    if (setUpStates())
        drawTransformedArrays(batch.storage.data(), count, batch.type, batch.blendMode, batch.texture,
                              batch.textureId, batch.shader);
}

void RenderTarget::drawTransformedArrays(const Vertex* data, std::size_t count, PrimitiveType type,
                                         const BlendMode& blendMode, const Texture* texture,
                                         std::uint64_t textureId, const Shader* shader)
{
    // These vertices already carry their transforms, so a matrix left by drawNow would move them
    // twice.
    if (!applied->modelviewIsIdentity)
    {
        applyTransform(Transform::Identity);
        applied->modelviewIsIdentity = true;
    }
    // The id differs after setView, after a reset (0), or when another target has drawn in this
    // context with its own view.
    if (applied->viewId != viewId)
        applyCurrentView();
    applyDrawStates(blendMode, texture, textureId, shader);
    pointArraysAt(data);

    glDrawArrays(priv::modes[type], 0, static_cast<GLsizei>(count));

    // Unbound after use, because applyDrawStates binds a shader but never removes one: the next
    // draw without a shader would still run it.
    if (shader)
        applyShader(nullptr);
}

void RenderTarget::drawOneTransformed(const Vertex* vertices, std::size_t vertexCount, PrimitiveType type,
                                      const RenderStates& states)
{
    // Transformed on the processor as a batch is, so that both ways give the
    // same pixels; setBatching(false) has flushed what was collected.
    if (!setUpStates())
        return;

    if (scratch.size() < vertexCount)
        scratch.resize(SmallDrawLimit);
    transformInto(scratch.data(), vertices, vertexCount, states.transform);
    // The type is passed as given, since a draw that goes out alone need not have its strip or fan
    // expanded.
    drawTransformedArrays(scratch.data(), vertexCount, type, states.blendMode, states.texture,
                          states.texture ? states.texture->cacheId : 0, states.shader);
}

void RenderTarget::drawNow(const Vertex* vertices, std::size_t vertexCount, PrimitiveType type,
                           const RenderStates& states)
{
    // Earlier small draws have to go out first, or they would be painted over this one.
    flushBatch();
    if (!setUpStates())
        return;

    applyTransform(states.transform);
    // Tells the next drawTransformedArrays to load the identity again.
    applied->modelviewIsIdentity = false;
    if (applied->viewId != viewId)
        applyCurrentView();
    const std::uint64_t textureId = states.texture ? states.texture->cacheId : 0;
    applyDrawStates(states.blendMode, states.texture, textureId, states.shader);

    const char* data = reinterpret_cast<const char*>(vertices);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), data + offsetof(Vertex, position));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), data + offsetof(Vertex, color));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), data + offsetof(Vertex, texCoords));
    // The caller's array may be gone by the next draw.
    applied->arraysData = nullptr;

    glDrawArrays(priv::modes[type], 0, static_cast<GLsizei>(vertexCount));

    if (states.shader)
        applyShader(nullptr);
}

bool RenderTarget::activateForDrawing()
{
    if (priv::PendingBatch::anyCollecting())
    {
        // Flushing the other target activates it, so this has to come before this target's own
        // activation.
        RenderTarget* collecting = priv::PendingBatch::get().getTarget();
        if (collecting && (collecting != this))
            collecting->flushBatch();
    }
    // The context current here is still the one this target activated, with
    // its framebuffer bound: activating again would change nothing.
    if (applied && (priv::AppliedStates::ofActiveContextIfMade() == applied) &&
        applied->isStillActiveFor(this))
        return true;
    if (!activate(true))
        return false;
    // Fetched anew, since the record belongs to the context and activation may have changed which
    // one is current.
    applied = priv::AppliedStates::ofActiveContext();
    if (!applied)
        return false;
    applied->activeTarget = this;
    return true;
}

void RenderTarget::releaseBatch()
{
    if (batch.owner)
    {
        batch.owner->release(this);
        batch.owner = nullptr;
    }
}

bool RenderTarget::setUpStates()
{
    if (!activateForDrawing())
        return false;
    // Happens once for a context. The callers have emptied the batch by now, so the flush inside
    // resetGLStates returns at once instead of coming back here.
    if (!applied->statesInitialized)
        resetGLStates();
    return true;
}

void RenderTarget::applyDrawStates(const BlendMode& blendMode, const Texture* texture,
                                   std::uint64_t textureId, const Shader* shader)
{
    if (blendMode != applied->blendMode)
        applyBlendMode(blendMode);
    // An id of 0 stands for no texture on both sides, so untextured draws in a row bind nothing.
    if (textureId != applied->textureId)
        applyTexture(texture);
    if (shader)
        applyShader(shader);
}

void RenderTarget::pointArraysAt(const Vertex* data)
{
    // OpenGL reads client arrays when it draws, so new vertices at the same address need no new
    // pointers.
    if (data == applied->arraysData)
        return;
    const char* bytes = reinterpret_cast<const char*>(data);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), bytes + offsetof(Vertex, position));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), bytes + offsetof(Vertex, color));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), bytes + offsetof(Vertex, texCoords));
    applied->arraysData = data;
}

void RenderTarget::pushGLStates()
{
    flushBatch();
    if (activateForDrawing())
    {
        // The client attributes hold the array pointers and enables. The matrices are in neither
        // attribute group, so each of the three stacks is pushed on its own below.
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
    }
    // The caller's states are on the stacks by now and can be overwritten.
    resetGLStates();
}

void RenderTarget::popGLStates()
{
    // What was collected must be drawn before the caller's states come back.
    flushBatch();
    if (!activateForDrawing())
        return;

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopClientAttrib();
    // Also restores the saved matrix mode.
    glPopAttrib();
}

void RenderTarget::resetGLStates()
{
    flushBatch();

    // First, before activating: the first availability test may make a
    // temporary context of its own current.
    const bool shadersAvailable = Shader::isAvailable();

    if (!activateForDrawing())
        return;

    priv::ensureExtensionsInit();

    if (hxogl_ext_ARB_multitexture)
    {
        // Coordinate arrays and texture binding each have their own active unit, so both are set
        // to unit 0.
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }

    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Must stay the current mode: applyTransform loads into whichever matrix is selected, and
    // applyCurrentView switches back after setting the projection.
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    applied->statesInitialized = true;

    // Applied without comparing with the record, because GL calls made elsewhere can have left it
    // out of date.
    applyBlendMode(BlendAlpha);
    applyTransform(Transform::Identity);
    applied->modelviewIsIdentity = true;
    applyTexture(nullptr);
    if (shadersAvailable)
        applyShader(nullptr);

    applied->arraysData = nullptr;
    // The view is applied again by the next draw.
    applied->viewId = 0;
}

void RenderTarget::discardBatch()
{
    // The storage keeps its memory for the next batch.
    batch.count = 0;
    releaseBatch();
}

void RenderTarget::initialize()
{
    // A new context or size: what was collected for the old one is dropped.
    discardBatch();

    // One unit per pixel: an 800 x 600 target gets the rectangle (0, 0, 800, 600). getSize must
    // already give the new size when this runs.
    defaultView.reset(FloatRect(0, 0, static_cast<float>(getSize().x), static_cast<float>(getSize().y)));
    view = defaultView;
    viewId = newViewId();
}

void RenderTarget::applyCurrentView()
{
    // OpenGL counts viewport rows from the bottom, views from the top.
    const IntRect viewport = getViewport(view);
    // In a target 600 high, a viewport at top 0 with height 150 starts at row 600 - 150 = 450.
    const int top = static_cast<int>(getSize().y) - (viewport.top + viewport.height);
    glViewport(viewport.left, top, viewport.width, viewport.height);

    glMatrixMode(GL_PROJECTION);
    // The whole view goes into the projection matrix, which leaves the modelview one to the draw's
    // own transform.
    glLoadMatrixf(view.getTransform().getMatrix());
    glMatrixMode(GL_MODELVIEW);

    applied->viewId = viewId;
}

void RenderTarget::applyBlendMode(const BlendMode& mode)
{
    using priv::equationToGlConstant;
    using priv::factorToGlConstant;

    if (hxogl_ext_EXT_blend_func_separate)
    {
        glBlendFuncSeparateEXT(
            factorToGlConstant(mode.colorSrcFactor), factorToGlConstant(mode.colorDstFactor),
            factorToGlConstant(mode.alphaSrcFactor), factorToGlConstant(mode.alphaDstFactor));
    }
    else
    {
        // Without the extension the colour factors apply to alpha as well, and the mode's alpha
        // factors are ignored.
        glBlendFunc(factorToGlConstant(mode.colorSrcFactor), factorToGlConstant(mode.colorDstFactor));
    }

    // Without these two extensions OpenGL goes on adding, so a mode that only adds needs no
    // warning below.
    if (hxogl_ext_EXT_blend_minmax && hxogl_ext_EXT_blend_subtract)
    {
        if (hxogl_ext_EXT_blend_equation_separate)
            glBlendEquationSeparateEXT(equationToGlConstant(mode.colorEquation),
                                       equationToGlConstant(mode.alphaEquation));
        else
            glBlendEquationEXT(equationToGlConstant(mode.colorEquation));
    }
    else if ((mode.colorEquation != BlendMode::Add) || (mode.alphaEquation != BlendMode::Add))
    {
        // Static, so that the warning appears once in the process rather than with each change of
        // mode.
        static bool warned = false;
        if (!warned)
        {
            err() << "OpenGL extension EXT_blend_minmax and/or EXT_blend_subtract unavailable" << std::endl;
            err() << "Selecting a blend equation not possible" << std::endl;
            err() << "Ensure that hardware acceleration is enabled if available" << std::endl;
            warned = true;
        }
    }

    applied->blendMode = mode;
}

void RenderTarget::applyTransform(const Transform& transform)
{
    // The matrix mode is always the modelview one here.
    glLoadMatrixf(transform.getMatrix());
}

void RenderTarget::applyTexture(const Texture* texture)
{
    Texture::bind(texture, Texture::Pixels);
    applied->textureId = texture ? texture->cacheId : 0;
}

void RenderTarget::applyShader(const Shader* shader)
{
    // The record does not note the shader, so it is bound again for each draw call that uses one.
    Shader::bind(shader);
}

} // namespace hx
