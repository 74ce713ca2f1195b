#include "window/GlContext.hpp"

#include "window/win32/WglContext.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>
#include <halvex/system/ThreadLocal.hpp>

// <GL/gl.h> needs only these two from <windows.h>; defining them keeps the Win32
// headers out of this portable file.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <set>

namespace
{

// Built in this order by static initialisation and destroyed in reverse.
hx::Mutex mutex;
hx::ThreadLocal currentContext(nullptr);
hx::ThreadLocal internalContext(nullptr);
std::set<hx::priv::GlContext*> internalContexts;
hx::Mutex internalContextsMutex;
hx::priv::GlContext* sharedContext = nullptr;

// Each global clean-up starts a new generation. A thread's slots are trusted
// only when stamped with the current one: clean-up destroys contexts that other
// threads still name, and a later context may reuse one of those addresses.
std::atomic<std::uintptr_t> generation(1);
hx::ThreadLocal currentGeneration(nullptr);
hx::ThreadLocal internalGeneration(nullptr);

std::atomic<unsigned int> liveCount(0);

void* stamp()
{
    return reinterpret_cast<void*>(generation.load());
}

hx::priv::GlContext* current()
{
    if (currentGeneration.getValue() != stamp())
        return nullptr;
    return static_cast<hx::priv::GlContext*>(currentContext.getValue());
}

void setCurrent(hx::priv::GlContext* context)
{
    currentContext.setValue(context);
    currentGeneration.setValue(stamp());
}

void writeSettings(std::ostream& out, const hx::ContextSettings& settings)
{
    const bool core = (settings.attributeFlags & hx::ContextSettings::CoreProfile) != 0;
    const bool debug = (settings.attributeFlags & hx::ContextSettings::DebugContext) != 0;
    out << "version = " << settings.majorVersion << "." << settings.minorVersion
        << " ; depth bits = " << settings.depthBits << " ; stencil bits = " << settings.stencilBits
        << " ; AA level = " << settings.antialiasingLevel << " ; core = " << (core ? "true" : "false")
        << " ; debug = " << (debug ? "true" : "false") << std::endl;
}

} // namespace

namespace hx::priv
{

void GlContext::globalInit()
{
    Lock lock(mutex);

    sharedContext = new WglContext(nullptr);
    sharedContext->initialize();

    // The shared context only holds the objects; drawing goes to the thread's
    // internal context, which this also creates.
    if (current() == sharedContext)
        sharedContext->setActive(false);
}

void GlContext::globalCleanup()
{
    Lock lock(mutex);

    delete sharedContext;
    sharedContext = nullptr;

    {
        Lock internalLock(internalContextsMutex);
        for (GlContext* context : internalContexts)
            delete context;
        internalContexts.clear();
    }

    ++generation;
}

void GlContext::ensureContext()
{
    if (!current())
        getInternalContext()->setActive(true);
}

GlContext* GlContext::create()
{
    Lock lock(mutex);

    GlContext* context = new WglContext(static_cast<WglContext*>(sharedContext));
    context->initialize();
    return context;
}

GlContext* GlContext::create(const ContextSettings& settings, unsigned int width, unsigned int height)
{
    // WGL extension entry points are resolved through the current context.
    ensureContext();

    Lock lock(mutex);

    GlContext* context = new WglContext(static_cast<WglContext*>(sharedContext), settings, width, height);
    context->initialize();
    context->checkSettings(settings);
    return context;
}

GlContext* GlContext::create(const ContextSettings& settings, const WindowImpl* owner,
                             unsigned int bitsPerPixel)
{
    ensureContext();

    Lock lock(mutex);

    GlContext* context =
        new WglContext(static_cast<WglContext*>(sharedContext), settings, owner, bitsPerPixel);
    context->initialize();
    context->checkSettings(settings);
    return context;
}

GlFunctionPointer GlContext::getFunction(const char* name)
{
    Lock lock(mutex);
    return WglContext::getFunction(name);
}

GlContext* GlContext::getActiveContext()
{
    return current();
}

unsigned int GlContext::getLiveCount()
{
    return liveCount.load();
}

GlContext::GlContext()
{
    ++liveCount;
}

GlContext::~GlContext()
{
    if (sharedContext && current() == this)
        setActive(false);

    // Without a shared context (global clean-up) nothing replaces this one; the
    // thread must not keep a record of a destroyed context.
    if (current() == this)
        setCurrent(nullptr);

    --liveCount;
}

const ContextSettings& GlContext::getSettings() const
{
    return settings;
}

bool GlContext::setActive(bool active)
{
    if (active)
    {
        if (current() == this)
            return true;

        Lock lock(mutex);
        const bool done = makeCurrent();
        if (done)
            setCurrent(this);
        return done;
    }

    if (current() != this)
        return true;

    GlContext* internal = getInternalContext();
    if (internal == current())
        return true;

    Lock lock(mutex);
    const bool done = internal->makeCurrent();
    if (done)
        setCurrent(internal);
    return done;
}

GlContext* GlContext::getInternalContext()
{
    GlContext* context = static_cast<GlContext*>(internalContext.getValue());
    if (context && internalGeneration.getValue() == stamp())
    {
        Lock internalLock(internalContextsMutex);
        if (internalContexts.count(context))
            return context;
    }

    {
        Lock lock(mutex);
        context = new WglContext(static_cast<WglContext*>(sharedContext));
        context->initialize();
    }

    internalContext.setValue(context);
    internalGeneration.setValue(stamp());
    Lock internalLock(internalContextsMutex);
    internalContexts.insert(context);
    return context;
}

void GlContext::initialize()
{
    setActive(true);

    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);

    if (glGetError() == GL_INVALID_ENUM)
    {
        // Before 3.0 the version is only in the string, "major.minor[...]".
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version)
        {
            settings.majorVersion = 1;
            settings.minorVersion = 1;
            settings.attributeFlags = ContextSettings::Default;
            if (settings.antialiasingLevel > 0)
                glEnable(GL_MULTISAMPLE);
            return;
        }
        major = version[0] - '0';
        minor = (version[0] != '\0' && version[1] != '\0') ? version[2] - '0' : 0;
    }

    settings.majorVersion = static_cast<unsigned int>(major);
    settings.minorVersion = static_cast<unsigned int>(minor);
    settings.attributeFlags = ContextSettings::Default;

    if (settings.majorVersion >= 3)
    {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        if (flags & GL_CONTEXT_FLAG_DEBUG_BIT)
            settings.attributeFlags |= ContextSettings::DebugContext;

        if (settings.majorVersion == 3 && settings.minorVersion == 1)
        {
            // 3.1 has no profile query: it is core unless it offers the
            // compatibility extension.
            settings.attributeFlags |= ContextSettings::CoreProfile;

            Lock lock(mutex);
            auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(getFunction("glGetStringi"));
            if (getStringi)
            {
                GLint count = 0;
                glGetIntegerv(GL_NUM_EXTENSIONS, &count);
                for (GLint i = 0; i < count; ++i)
                {
                    const char* name =
                        reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
                    if (name && std::strstr(name, "GL_ARB_compatibility"))
                    {
                        settings.attributeFlags &= ~static_cast<unsigned int>(ContextSettings::CoreProfile);
                        break;
                    }
                }
            }
        }
        else if (settings.majorVersion > 3 || settings.minorVersion >= 2)
        {
            GLint profile = 0;
            glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
            if (profile & GL_CONTEXT_CORE_PROFILE_BIT)
                settings.attributeFlags |= ContextSettings::CoreProfile;
        }
    }

    if (settings.antialiasingLevel > 0)
        glEnable(GL_MULTISAMPLE);
}

void GlContext::checkSettings(const ContextSettings& requested)
{
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (vendor && renderer && std::strcmp(vendor, "Microsoft Corporation") == 0 &&
        std::strcmp(renderer, "GDI Generic") == 0)
    {
        err() << "Warning: Detected \"Microsoft Corporation GDI Generic\" OpenGL implementation" << std::endl
              << "The current OpenGL implementation is not hardware-accelerated" << std::endl;
    }

    const int version = static_cast<int>(settings.majorVersion * 10 + settings.minorVersion);
    const int requestedVersion = static_cast<int>(requested.majorVersion * 10 + requested.minorVersion);

    if (version < requestedVersion || settings.attributeFlags != requested.attributeFlags ||
        settings.stencilBits < requested.stencilBits ||
        settings.antialiasingLevel < requested.antialiasingLevel || settings.depthBits < requested.depthBits)
    {
        std::ostream& out = err();
        const std::ios_base::fmtflags flags = out.flags();
        out.flags(std::ios_base::dec);
        out << "Warning: The created OpenGL context does not fully meet the settings that were requested"
            << std::endl;
        out << "Requested: ";
        writeSettings(out, requested);
        out << "Created: ";
        writeSettings(out, settings);
        out.flags(flags);
    }
}

int GlContext::evaluateFormat(unsigned int bitsPerPixel, const ContextSettings& settings, int colorBits,
                              int depthBits, int stencilBits, int antialiasing, bool accelerated)
{
    // Summed in 64 bits and saturated: an absurd request must rank last, not
    // wrap around to a small score.
    const auto weigh = [](long long difference) {
        return std::llabs(difference > 0 ? difference * 100000 : difference);
    };

    long long score = weigh(static_cast<long long>(bitsPerPixel) - colorBits) +
                      weigh(static_cast<long long>(settings.depthBits) - depthBits) +
                      weigh(static_cast<long long>(settings.stencilBits) - stencilBits) +
                      weigh(static_cast<long long>(settings.antialiasingLevel) - antialiasing);
    if (!accelerated)
        score += 100000000;

    return static_cast<int>(std::min<long long>(score, INT_MAX));
}

} // namespace hx::priv
