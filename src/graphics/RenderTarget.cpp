/*
 * Draws vertices through the fixed-function OpenGL pipeline while keeping redundant state changes
 * low. Vertex draws compare the requested blend mode, texture and view with stateCache and call an
 * apply method only where they differ. The cache holds true only while GL state changes go through
 * these methods; resetGLStates brings both back in step after foreign GL code. initialize must run
 * once the target's size is known, and the first draw after it sets up the whole GL state.
 */
#include <halvex/graphics/RenderTarget.hpp>

#include "graphics/GLConversions.hpp"
#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"

#include <halvex/graphics/Drawable.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/system/Err.hpp>

#include <cstddef>

namespace hx
{

// The cache starts with statesInitialized false, so its other values are not relied on before
// resetGLStates has applied real ones.
RenderTarget::RenderTarget() : defaultView(), view(), stateCache{false, false, BlendMode(), 0, false, {}} {}

RenderTarget::~RenderTarget() = default;

void RenderTarget::clear(const Color& color)
{
    if (!activate(true))
        return;

    // Going through applyTexture sets boundTextureId to 0 along with the unbinding, so the next
    // textured draw binds its texture again.
    applyTexture(nullptr);
    glClearColor(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void RenderTarget::setView(const View& newView)
{
    view = newView;
    // Only marks the view; the GL viewport and projection are loaded by the next vertex draw, so
    // several changes between two draws cost one update.
    stateCache.viewDirty = true;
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
    // Adding 0.5 before the cast rounds non-negative values to the nearest pixel: a width of 801
    // and a left of 0.5 give 400.5 + 0.5 = 401.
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
    // In a viewport 800 pixels wide starting at 0, pixel 200 gives 200 * 2 / 800 - 1 = -0.5.
    const float x =
        static_cast<float>(point.x - viewport.left) * 2.f / static_cast<float>(viewport.width) - 1.f;
    // Pixel rows grow downwards and normalised y grows upwards, hence the subtraction from 1: row
    // 150 of 600 gives 1 - 0.5 = 0.5.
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
    // The inverse of mapPixelToCoords, except that the cast drops the fraction. With a viewport
    // 800 wide at 0, a normalised x of -0.5 gives 0.5 * 0.5 * 800 = 200.
    return Vector2i(static_cast<int>(viewport.left + (normalized.x + 1.f) * 0.5f * viewport.width),
                    static_cast<int>(viewport.top + (1.f - normalized.y) * 0.5f * viewport.height));
}

void RenderTarget::draw(const Drawable& drawable, const RenderStates& states)
{
    drawable.draw(*this, states);
}

// Null or empty input returns before any GL call. The transform takes one of two routes by batch
// size; the remaining states are then applied, the shader last and only around the draw call
// itself.
void RenderTarget::draw(const Vertex* vertices, std::size_t vertexCount, PrimitiveType type,
                        const RenderStates& states)
{
    if (!vertices || (vertexCount == 0))
        return;

    if (!activate(true))
        return;

    if (!stateCache.statesInitialized)
        resetGLStates();

    // A batch this small is cheaper to transform here than to give it a
    // modelview matrix of its own.
    const bool small = vertexCount <= VertexCacheSize;
    if (small)
    {
        for (std::size_t i = 0; i < vertexCount; ++i)
        {
            Vertex& cached = stateCache.cachedVertices[i];
            cached.position = states.transform.transformPoint(vertices[i].position);
            cached.color = vertices[i].color;
            cached.texCoords = vertices[i].texCoords;
        }
        // When the previous draw was small too, the modelview matrix is already the identity.
        // Otherwise it must be loaded, or the positions transformed above would be transformed
        // twice.
        if (!stateCache.cacheVerticesInUse)
            applyTransform(Transform::Identity);
    }
    else
    {
        applyTransform(states.transform);
    }

    if (stateCache.viewDirty)
        applyCurrentView();

    if (states.blendMode != stateCache.appliedBlendMode)
        applyBlendMode(states.blendMode);

    // Textures are compared by cacheId rather than by address, with 0 standing for no texture.
    const std::uint64_t textureId = states.texture ? states.texture->cacheId : 0;
    if (textureId != stateCache.boundTextureId)
        applyTexture(states.texture);

    if (states.shader)
        applyShader(states.shader);

    // Between two small draws the pointers already aim at the cache.
    if (!(small && stateCache.cacheVerticesInUse))
    {
        // A large batch sets the pointers on every draw, since it reads straight from the caller's
        // array.
        const char* data = reinterpret_cast<const char*>(small ? stateCache.cachedVertices : vertices);
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), data + offsetof(Vertex, position));
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), data + offsetof(Vertex, color));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), data + offsetof(Vertex, texCoords));
    }

    glDrawArrays(priv::modes[type], 0, static_cast<GLsizei>(vertexCount));

    // The shader is not part of the cache: it is bound for this draw and unbound at once, so a
    // following draw without one needs no check.
    if (states.shader)
        applyShader(nullptr);

    // True tells the next draw two things: the pointers aim at cachedVertices and the modelview
    // matrix is the identity.
    stateCache.cacheVerticesInUse = small;
}

void RenderTarget::pushGLStates()
{
    if (activate(true))
    {
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        // Pushed before the glMatrixMode calls below, so the saved matrix mode is the caller's.
        // The attribute stacks do not hold the matrices, which is why those are pushed one by one.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
    }
    resetGLStates();
}

void RenderTarget::popGLStates()
{
    if (!activate(true))
        return;

    // Each matrix mode has its own stack, so these three pops need not mirror the order of the
    // pushes. stateCache is not updated here; the next pushGLStates resynchronises it through
    // resetGLStates.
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
    // First, before activating: the first availability test may make a
    // temporary context of its own current.
    const bool shadersAvailable = Shader::isAvailable();

    if (!activate(true))
        return;

    priv::ensureExtensionsInit();

    if (hxogl_ext_ARB_multitexture)
    {
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }

    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // applyTransform loads into whatever matrix is current, so this mode must stay selected
    // between calls; applyCurrentView returns to it after loading the projection.
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    stateCache.statesInitialized = true;

    // These calls skip the comparisons made in draw, so GL and the cache agree afterwards whatever
    // either held before.
    applyBlendMode(BlendAlpha);
    applyTransform(Transform::Identity);
    applyTexture(nullptr);
    if (shadersAvailable)
        applyShader(nullptr);

    // Makes the next draw set its vertex pointers again, as other code may have moved them.
    stateCache.cacheVerticesInUse = false;
    // Setting the same view again raises viewDirty, so the viewport and projection are reloaded
    // too.
    setView(getView());
}

void RenderTarget::initialize()
{
    defaultView.reset(FloatRect(0, 0, static_cast<float>(getSize().x), static_cast<float>(getSize().y)));
    view = defaultView;
    // Makes the next draw run resetGLStates, which also marks the new view for loading.
    stateCache.statesInitialized = false;
}

void RenderTarget::applyCurrentView()
{
    // OpenGL counts viewport rows from the bottom, views from the top.
    const IntRect viewport = getViewport(view);
    // In a target 600 pixels high, a viewport with top 100 and height 200 starts at 600 - 300 =
    // 300 from the bottom.
    const int top = static_cast<int>(getSize().y) - (viewport.top + viewport.height);
    glViewport(viewport.left, top, viewport.width, viewport.height);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(view.getTransform().getMatrix());
    glMatrixMode(GL_MODELVIEW);

    stateCache.viewDirty = false;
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
        // Without separate functions the colour factors also blend the alpha channel, and the
        // mode's alpha factors have no effect.
        glBlendFunc(factorToGlConstant(mode.colorSrcFactor), factorToGlConstant(mode.colorDstFactor));
    }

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
        // Shared by all targets, so the message appears once rather than at every change of mode.
        // A mode that only adds needs no extension and gives no warning.
        static bool warned = false;
        if (!warned)
        {
            err() << "OpenGL extension EXT_blend_minmax and/or EXT_blend_subtract unavailable" << std::endl;
            err() << "Selecting a blend equation not possible" << std::endl;
            err() << "Ensure that hardware acceleration is enabled if available" << std::endl;
            warned = true;
        }
    }

    // Recorded even when the driver could apply only part of the mode, so draws that repeat it do
    // not try again.
    stateCache.appliedBlendMode = mode;
}

void RenderTarget::applyTransform(const Transform& transform)
{
    // The matrix mode is always the modelview one here.
    glLoadMatrixf(transform.getMatrix());
}

void RenderTarget::applyTexture(const Texture* texture)
{
    Texture::bind(texture, Texture::Pixels);
    stateCache.boundTextureId = texture ? texture->cacheId : 0;
}

void RenderTarget::applyShader(const Shader* shader)
{
    Shader::bind(shader);
}

} // namespace hx
