#include "window/GlContext.hpp"

#include "window/GlContextImpl.hpp"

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

using hx::priv::GlContext;

// What one thread believes. `current` is the context made current here by this
// file; it is only written under `mutex`, by the thread itself or by whichever
// thread destroys that context, so no record ever names a destroyed context,
// whose address a new one may take. `internal` is created and destroyed by its
// own thread alone, because only that thread can free its window, and free its
// WGL context while it is current there.
struct ThreadRecord
{
    std::atomic<GlContext*> current{nullptr};
    GlContext* internal = nullptr;
    // Set by a clean-up on another thread: `internal` shares with a shared
    // context that is gone, and its thread replaces or frees it.
    std::atomic<bool> retired{false};
};

// Built in this order by static initialisation and destroyed in reverse.
hx::Mutex mutex;
hx::ThreadLocal threadRecord(nullptr); // the calling thread's ThreadRecord
std::set<ThreadRecord*> records;       // every thread's, under `mutex`
GlContext* sharedContext = nullptr;

std::atomic<unsigned int> liveCount(0);

// Windows still reports ends of threads after static destruction (the main
// thread's, at the very end); by then there is nothing left to free.
std::atomic<bool> recordsGone(false);
struct RecordsGuard
{
    ~RecordsGuard() { recordsGone.store(true); }
} recordsGuard;

ThreadRecord* ownRecordIfAny()
{
    return static_cast<ThreadRecord*>(threadRecord.getValue());
}

GlContext* current()
{
    const ThreadRecord* record = ownRecordIfAny();
    return record ? record->current.load() : nullptr;
}

// The calling thread's record, made on first use; `mutex` held.
ThreadRecord& ownRecord()
{
    ThreadRecord* record = ownRecordIfAny();
    if (!record)
    {
        record = new ThreadRecord;
        records.insert(record);
        threadRecord.setValue(record);
        hx::priv::GlContextImpl::watchThreadEnd(record);
    }
    return *record;
}

// `mutex` held.
void setCurrent(GlContext* context)
{
    ownRecord().current.store(context);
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

    sharedContext = new GlContextImpl(nullptr);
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

    // Another thread's internal context may be current there, and its window is
    // that thread's: deleting either from here would fail and leak them for
    // good. That thread frees it when it next needs a context, or when it ends.
    for (ThreadRecord* record : records)
    {
        if (record == ownRecordIfAny() || !record->internal)
            continue;
        record->retired.store(true);
        if (record->current.load() == record->internal)
            record->current.store(nullptr);
    }

    ThreadRecord* own = ownRecordIfAny();
    if (own && own->internal)
    {
        GlContext* internal = own->internal;
        own->internal = nullptr;
        delete internal;
    }

    GlContextImpl::deleteDeferred();
}

void GlContext::ensureContext()
{
    if (!current())
        getInternalContext()->setActive(true);
}

GlContext* GlContext::create()
{
    Lock lock(mutex);

    GlContext* context = new GlContextImpl(static_cast<GlContextImpl*>(sharedContext));
    context->initialize();
    return context;
}

GlContext* GlContext::create(const ContextSettings& settings, unsigned int width, unsigned int height)
{
    // WGL extension entry points are resolved through the current context.
    ensureContext();

    Lock lock(mutex);

    GlContext* context =
        new GlContextImpl(static_cast<GlContextImpl*>(sharedContext), settings, width, height);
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
        new GlContextImpl(static_cast<GlContextImpl*>(sharedContext), settings, owner, bitsPerPixel);
    context->initialize();
    context->checkSettings(settings);
    return context;
}

GlFunctionPointer GlContext::getFunction(const char* name)
{
    Lock lock(mutex);
    return GlContextImpl::getFunction(name);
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

    // Every thread that still names this context forgets it, this one too when
    // nothing replaced it (global clean-up): a later context at the same address
    // must not pass for current.
    {
        Lock lock(mutex);
        for (ThreadRecord* record : records)
            if (record->current.load() == this)
                record->current.store(nullptr);
    }

    --liveCount;
}

bool GlContext::isCurrentOnAnotherThread() const
{
    Lock lock(mutex);
    for (const ThreadRecord* record : records)
        if (record != ownRecordIfAny() && record->current.load() == this)
            return true;
    return false;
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
    const ThreadRecord* record = ownRecordIfAny();
    if (record && record->internal && !record->retired.load())
        return record->internal;

    Lock lock(mutex);
    ThreadRecord& own = ownRecord();
    if (own.internal)
    {
        // Retired by a clean-up elsewhere: this thread alone can free it.
        GlContext* retired = own.internal;
        own.internal = nullptr;
        own.retired.store(false);
        delete retired;
    }

    GlContext* context = new GlContextImpl(static_cast<GlContextImpl*>(sharedContext));
    own.internal = context;
    context->initialize();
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
        writeShortfall(requested, settings);
}

void GlContext::writeShortfall(const ContextSettings& requested, const ContextSettings& obtained)
{
    std::ostream& out = err();
    const std::ios_base::fmtflags flags = out.flags();
    out.flags(std::ios_base::dec);
    out << "Warning: The created OpenGL context does not fully meet the settings that were requested"
        << std::endl;
    out << "Requested: ";
    writeSettings(out, requested);
    out << "Created: ";
    writeSettings(out, obtained);
    out.flags(flags);
}

void GlContext::threadEnded(void* value)
{
    if (recordsGone.load())
        return;

    // A fiber deleted on another thread reports its values there; the record
    // stays with the thread it belongs to.
    auto* record = static_cast<ThreadRecord*>(value);
    if (record != ownRecordIfAny())
        return;

    Lock lock(mutex);

    // Forgotten first, so that destroying the internal context does not fall
    // back to a new one.
    threadRecord.setValue(nullptr);
    records.erase(record);
    delete record->internal;
    delete record;

    // Whatever the thread still has current is let go, so that its owner can
    // delete it, and so are handles that waited for this thread.
    GlContextImpl::releaseThread();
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
