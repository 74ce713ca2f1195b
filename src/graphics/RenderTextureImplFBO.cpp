/*
 * Draws into a texture through framebuffer objects, keeping one set of names for each context that
 * draws. create() makes the shared renderbuffers and the first set; activate() finds or makes the
 * set of the current context and binds it through that context's AppliedStates record. With
 * multisampling, drawing goes to a colour renderbuffer and updateTexture() blits it into the
 * texture; without it, the texture itself is the colour attachment. The record must keep matching
 * the real binding, because activate(false) and makeFramebuffers() rely on it.
 */
#include "graphics/RenderTextureImplFBO.hpp"

#include "graphics/AppliedStates.hpp"
#include "graphics/GLLoader.hpp"
#include "window/ContextSupport.hpp"

#include <halvex/system/Err.hpp>

#include <algorithm>
#include <ios>
#include <ostream>

namespace
{

// Leaves the new renderbuffer bound, so the caller has to save and restore the binding. With
// samples at 0 it allocates plain storage.
GLuint makeRenderbuffer(GLsizei samples, GLenum format, GLsizei width, GLsizei height)
{
    GLuint name = 0;
    glGenRenderbuffersEXT(1, &name);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    if (samples > 0)
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, format, width, height);
    else
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, width, height);
    return name;
}

// Asks the driver what the storage really got, which may differ from what was requested. This also
// changes the renderbuffer binding.
unsigned int renderbufferValue(GLuint name, GLenum what)
{
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    GLint value = 0;
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, what, &value);
    return static_cast<unsigned int>(value);
}

// Takes the name by reference and zeroes it, so a second call does nothing; 0 means there is no
// renderbuffer.
void deleteRenderbuffer(unsigned int& name)
{
    if (!name)
        return;
    GLuint renderbuffer = name;
    glDeleteRenderbuffersEXT(1, &renderbuffer);
    name = 0;
}

// Complete, or said why not.
bool complete()
{
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    std::ostream& out = hx::err();
    // std::hex stays set on a stream, so the flags are saved here and put back after the message;
    // otherwise later numbers would print in hexadecimal too.
    const std::ios_base::fmtflags flags = out.flags();
    out << "Failed to create render texture, its framebuffer is incomplete (status 0x" << std::hex << status
        << ")" << std::endl;
    out.flags(flags);
    return false;
}

} // namespace

namespace hx::priv
{

bool RenderTextureImplFBO::isAvailable()
{
    return hxogl_ext_EXT_framebuffer_object != 0;
}

// The deletions need a current context, which may not be one this render texture was drawn in.
// Framebuffer names are therefore deleted together with the id of their context, while the shared
// renderbuffers can go from here.
RenderTextureImplFBO::~RenderTextureImplFBO()
{
    ensureActiveContext();
    for (const Framebuffers& names : framebuffers)
    {
        AppliedStates::deleteFramebuffer(names.context, names.draw);
        if (names.resolve)
            AppliedStates::deleteFramebuffer(names.context, names.resolve);
    }
    deleteRenderbuffer(colorBuffer);
    deleteRenderbuffer(depthBuffer);
    deleteRenderbuffer(stencilBuffer);
}

bool RenderTextureImplFBO::create(unsigned int newWidth, unsigned int newHeight, unsigned int newTexture,
                                  const ContextSettings& requested)
{
    ensureActiveContext();
    AppliedStates* states = AppliedStates::ofActiveContext();
    if (!states)
        return false;

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &maxSize);
    if ((newWidth > static_cast<unsigned int>(maxSize)) || (newHeight > static_cast<unsigned int>(maxSize)))
    {
        err() << "Failed to create render texture, its size is too high (" << newWidth << "x" << newHeight
              << ", maximum is " << maxSize << "x" << maxSize << ")" << std::endl;
        return false;
    }

    width = newWidth;
    height = newHeight;
    texture = newTexture;

    // Multisampled drawing needs a blit to reach the texture.
    samples = 0;
    if ((requested.antialiasingLevel > 0) && hxogl_ext_EXT_framebuffer_multisample &&
        hxogl_ext_EXT_framebuffer_blit)
    {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
        // The limit is raised to at least 0 before the cast, since a negative value would turn
        // into a huge unsigned one. A request for 8 with a limit of 4 gives 4; a limit of 0 turns
        // multisampling off.
        samples = std::min(requested.antialiasingLevel, static_cast<unsigned int>(std::max(maxSamples, 0)));
    }

    const GLsizei w = static_cast<GLsizei>(width);
    const GLsizei h = static_cast<GLsizei>(height);
    const GLsizei s = static_cast<GLsizei>(samples);
    // The helpers below rebind the renderbuffer target; the caller's binding is restored once the
    // sizes have been read back.
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &previous);
    if (samples > 0)
        colorBuffer = makeRenderbuffer(s, GL_RGBA8, w, h);
    // One buffer serves both depth and stencil. A request for stencil alone therefore gets depth
    // as well, and depthBits then reports it.
    packed = (requested.stencilBits > 0) && hxogl_ext_EXT_packed_depth_stencil;
    if (packed)
    {
        depthBuffer = makeRenderbuffer(s, GL_DEPTH24_STENCIL8_EXT, w, h);
    }
    else
    {
        // Separate buffers, each made only when asked for. Depth has two sizes: a request for 16
        // or 24 bits takes the 24-bit format, 32 takes the 32-bit one.
        if (requested.depthBits > 0)
            depthBuffer = makeRenderbuffer(
                s, requested.depthBits > 24 ? GL_DEPTH_COMPONENT32 : GL_DEPTH_COMPONENT24, w, h);
        if (requested.stencilBits > 0)
            stencilBuffer = makeRenderbuffer(s, GL_STENCIL_INDEX8_EXT, w, h);
    }

    // Starts from the request, then replaces each value with what was obtained. Getting less is
    // reported below but does not make creation fail: 8 samples asked and 4 obtained still gives a
    // usable render texture.
    settings = requested;
    settings.depthBits = depthBuffer ? renderbufferValue(depthBuffer, GL_RENDERBUFFER_DEPTH_SIZE_EXT) : 0;
    const unsigned int stencilHolder = packed ? depthBuffer : stencilBuffer;
    settings.stencilBits =
        stencilHolder ? renderbufferValue(stencilHolder, GL_RENDERBUFFER_STENCIL_SIZE_EXT) : 0;
    settings.antialiasingLevel =
        colorBuffer ? renderbufferValue(colorBuffer, GL_RENDERBUFFER_SAMPLES_EXT) : 0;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<GLuint>(previous));

    // The drawing lives in the context it is made in: its version is the
    // render texture's.
    settings.majorVersion = getActiveContextSettings().majorVersion;
    settings.minorVersion = getActiveContextSettings().minorVersion;
    if ((settings.depthBits < requested.depthBits) || (settings.stencilBits < requested.stencilBits) ||
        (settings.antialiasingLevel < requested.antialiasingLevel))
        writeSettingsShortfall(requested, settings);

    // Making the first set now lets an incomplete framebuffer fail creation rather than the first
    // drawing.
    if (!framebuffersIn(*states))
        return false;
    // The texture's and renderbuffers' storage must reach the contexts of
    // other threads, which make framebuffers of their own around it.
    glFlush();
    return true;
}

bool RenderTextureImplFBO::activate(bool active)
{
    // Deactivating succeeds even when there is nothing to unbind. Another target's framebuffer
    // stays bound, because both the context id and the bound name must match; the same name in
    // another context is a different object.
    if (!active)
    {
        // Only where this render texture's drawing is bound.
        auto* states = static_cast<AppliedStates*>(getActiveContextAttachment());
        if (states)
            for (const Framebuffers& names : framebuffers)
                if ((names.context == states->getId()) && (states->getFramebuffer() == names.draw))
                    states->bindFramebuffer(0);
        return true;
    }

    ensureActiveContext();
    AppliedStates* states = AppliedStates::ofActiveContext();
    if (!states)
        return false;
    const Framebuffers* names = framebuffersIn(*states);
    if (!names)
        return false;
    states->bindFramebuffer(names->draw);
    return true;
}

void RenderTextureImplFBO::updateTexture(unsigned int)
{
    // Without multisampling the drawing is already in the texture, and only the flush is needed.
    if (samples > 0)
    {
        auto* states = static_cast<AppliedStates*>(getActiveContextAttachment());
        const Framebuffers* names = states ? framebuffersIn(*states) : nullptr;
        if (names)
        {
            const GLint w = static_cast<GLint>(width);
            const GLint h = static_cast<GLint>(height);
            // These binds go past the record, which still names the draw framebuffer. Binding
            // GL_FRAMEBUFFER_EXT afterwards sets both the read and the draw target, so record and
            // driver agree again.
            glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, names->draw);
            glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, names->resolve);
            glBlitFramebufferEXT(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // Back to what the record says is bound.
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, names->draw);
        }
    }
    // Other contexts, on other threads too, see the texture's new contents
    // only once this context's commands are on their way.
    glFlush();
}

// The returned pointer points into the vector, so it holds only until a later call adds or erases
// an entry. Entries are matched by context id.
const RenderTextureImplFBO::Framebuffers* RenderTextureImplFBO::framebuffersIn(AppliedStates& states)
{
    for (const Framebuffers& names : framebuffers)
        if (names.context == states.getId())
            return &names;

    // Names of contexts that are gone went with them.
    framebuffers.erase(
        std::remove_if(framebuffers.begin(), framebuffers.end(),
                       [](const Framebuffers& names) { return !AppliedStates::exists(names.context); }),
        framebuffers.end());

    // Stored only once complete, so a failed attempt leaves no entry and the next call tries
    // again.
    Framebuffers made{states.getId(), 0, 0};
    if (!makeFramebuffers(states, made))
        return nullptr;
    framebuffers.push_back(made);
    return &framebuffers.back();
}

bool RenderTextureImplFBO::makeFramebuffers(AppliedStates& states, Framebuffers& made)
{
    // Building binds the new framebuffers through the record; both the success and the failure
    // path return to this binding.
    const unsigned int previous = states.getFramebuffer();
    const auto attachTexture = [this] {
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    };
    // Rebinds the earlier framebuffer before deleting, so the one being deleted is no longer
    // bound. A resolve name of 0 means that it was not reached.
    const auto fail = [&] {
        states.bindFramebuffer(previous);
        AppliedStates::deleteFramebuffer(made.context, made.draw);
        if (made.resolve)
            AppliedStates::deleteFramebuffer(made.context, made.resolve);
        return false;
    };

    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    made.draw = name;
    states.bindFramebuffer(made.draw);
    if (colorBuffer)
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                     colorBuffer);
    else
        attachTexture();
    if (depthBuffer)
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                     depthBuffer);
    // When packed, the depth renderbuffer is attached a second time, as the stencil.
    if (stencilBuffer || packed)
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                     packed ? depthBuffer : stencilBuffer);
    if (!complete())
        return fail();

    // The resolve framebuffer has only the texture as its colour: the blit copies no depth or
    // stencil.
    if (samples > 0)
    {
        glGenFramebuffersEXT(1, &name);
        made.resolve = name;
        states.bindFramebuffer(made.resolve);
        attachTexture();
        if (!complete())
            return fail();
    }

    states.bindFramebuffer(previous);
    return true;
}

} // namespace hx::priv
