#include <halvex/system/Err.hpp>
#include <halvex/window/Context.hpp>
#include <halvex/window/GlResource.hpp>

#include "system/ErrCapture.hpp"
#include "window/GlContext.hpp"
#include "window/win32/DpiAwareness.hpp"
#include "window/win32/WglContext.hpp"
#include "window/win32/WglExtensions.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using hx::ContextSettings;
using hx::priv::GlContext;
using hx::priv::WglContext;
using hxtest::ErrCapture;

// Its lifetime is what matters: the first one brings the hidden contexts into being and the last
// one to go takes them away, so tests declare one to have a current context on their thread.
struct Resource : hx::GlResource
{
};

// Reaches the protected scoring and settings check; never made current.
class ProbeContext : public GlContext
{
public:
    using GlContext::checkSettings;
    using GlContext::evaluateFormat;
    // Fills the inherited settings directly, standing in for what a driver would have granted, so
    // checkSettings can be run without any real context.
    void setSettings(const ContextSettings& s) { settings = s; }
    void display() override {}
    void setVerticalSyncEnabled(bool) override {}

protected:
    // Reports failure, as there is no handle behind this class; a probe must therefore not be used
    // where a current context is needed.
    bool makeCurrent() override { return false; }
};

// The cast is unchecked, so the argument must really be a WglContext, as those from
// GlContext::create are here. A ProbeContext must not be passed.
HGLRC handleOf(const GlContext* context)
{
    return static_cast<const WglContext*>(context)->getHandle();
}

// A texture name bound once, so that glIsTexture knows it in every context
// that shares with the one it was made in.
GLuint makeTexture()
{
    // Needs a current context on the calling thread. The name stays 0 if generation fails, which
    // callers can test for.
    GLuint name = 0;
    glGenTextures(1, &name);
    // glGenTextures merely reserves a name; the first bind turns it into a texture object, and
    // until then glIsTexture would answer GL_FALSE even in this context.
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// A context that shares nothing with the library's, as a control.
class UnsharedContext
{
public:
    // Built with plain WGL calls and no wglShareLists, so its object names form a separate space.
    // The pixel format has to be set on the device context before wglCreateContext, which takes
    // its format from there.
    UnsharedContext()
    {
        window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 32;
        SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
        context = wglCreateContext(dc);
    }
    // Releases in reverse order of creation: the rendering context first, then the device context,
    // and last the window that both depend on.
    ~UnsharedContext()
    {
        wglDeleteContext(context);
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
    HDC dc;
    HGLRC context;

private:
    HWND window;
};

// One row of the scoring table: what was asked for, what a candidate format offers, and the score
// it should get. Lower is better and 0 is a perfect match.
struct ScoreCase
{
    const char* what;
    unsigned int bitsPerPixel;
    ContextSettings settings;
    int color, depth, stencil, samples;
    bool accelerated;
    // A missing bit or sample costs 100000, a surplus one costs 1, and a lack of acceleration adds
    // 100000000. Asking for 24 depth bits and getting 16 gives 8 * 100000 = 800000.
    int expected;
};

// The weights make any ordinary shortage outweigh a surplus, and missing acceleration outweigh
// both. The last row asks for 100000 depth bits and gets none: 100000 * 100000 is far beyond an
// int, so the score must stop at INT_MAX instead of wrapping to a low or negative value that would
// win.
TEST(GlContext, EvaluateFormatScores)
{
    const ContextSettings want(24, 8, 0);
    const ContextSettings none;
    const ScoreCase cases[] = {
        {"exact", 32, want, 32, 24, 8, 0, true, 0},
        {"8 depth bits short", 32, want, 32, 16, 8, 0, true, 800000},
        {"exact but unaccelerated", 32, want, 32, 24, 8, 0, false, 100000000},
        {"surplus counts unweighted", 32, want, 32, 32, 16, 4, true, 8 + 8 + 4},
        {"colour short", 32, none, 24, 0, 0, 0, true, 800000},
        {"colour surplus", 24, none, 32, 0, 0, 0, true, 8},
        {"every difference adds", 32, ContextSettings(24, 8, 4), 24, 16, 0, 0, false,
         800000 + 800000 + 800000 + 400000 + 100000000},
        {"absurd request saturates", 32, ContextSettings(100000), 32, 0, 0, 0, true, INT_MAX},
    };
    for (const ScoreCase& c : cases)
        EXPECT_EQ(ProbeContext::evaluateFormat(c.bitsPerPixel, c.settings, c.color, c.depth, c.stencil,
                                               c.samples, c.accelerated),
                  c.expected)
            << c.what;
}

// One row of the settings check: the request, the settings pretended to have been created, and the
// detail lines expected after the warning.
struct CheckCase
{
    const char* what;
    ContextSettings requested;
    ContextSettings created;
    // Empty when the result is good enough, in which case even the warning line must be absent.
    const char* expected;
};

TEST(GlContext, CheckSettingsWarnsOnlyWhenTheResultFallsShort)
{
    const char* const warning =
        "Warning: The created OpenGL context does not fully meet the settings that were requested\n";
    const CheckCase cases[] = {
        {"newer core for 3.3 core", ContextSettings(0, 0, 0, 3, 3, ContextSettings::CoreProfile),
         ContextSettings(24, 8, 0, 4, 5, ContextSettings::CoreProfile), ""},
        {"same", ContextSettings(), ContextSettings(), ""},
        {"defaults answered by 3.2 core", ContextSettings(), ContextSettings(0, 0, 0, 3, 2, 1),
         "Requested: version = 1.1 ; depth bits = 0 ; stencil bits = 0 ; AA level = 0 ; core = false ; debug "
         "= "
         "false\n"
         "Created: version = 3.2 ; depth bits = 0 ; stencil bits = 0 ; AA level = 0 ; core = true ; debug = "
         "false\n"},
        {"older version", ContextSettings(0, 0, 0, 4, 5), ContextSettings(0, 0, 0, 4, 4),
         "Requested: version = 4.5 ; depth bits = 0 ; stencil bits = 0 ; AA level = 0 ; core = false ; debug "
         "= "
         "false\n"
         "Created: version = 4.4 ; depth bits = 0 ; stencil bits = 0 ; AA level = 0 ; core = false ; debug = "
         "false\n"},
        {"missing debug, depth, stencil and samples", ContextSettings(24, 8, 4, 3, 0, 4),
         ContextSettings(16, 0, 0, 3, 0, 0),
         "Requested: version = 3.0 ; depth bits = 24 ; stencil bits = 8 ; AA level = 4 ; core = false ; "
         "debug = "
         "true\n"
         "Created: version = 3.0 ; depth bits = 16 ; stencil bits = 0 ; AA level = 0 ; core = false ; debug "
         "= "
         "false\n"},
    };
    for (const CheckCase& c : cases)
    {
        // Names the row in any failure message, since all rows run through the same assertions.
        SCOPED_TRACE(c.what);
        ProbeContext probe;
        probe.setSettings(c.created);
        ErrCapture capture;
        hx::err() << std::hex << std::showbase; // the check must print decimal and leave this as it was
        probe.checkSettings(c.requested);
        // Builds the full text only for rows that expect a complaint; the warning is the common
        // first line, so the table holds just the part that differs.
        const std::string expected = *c.expected ? std::string(warning) + c.expected : std::string();
        EXPECT_EQ(capture.text(), expected);
        // The base and showbase flags belong to a stream shared by the whole process, so a check
        // that switched to decimal and left it there would change the caller's later output.
        EXPECT_TRUE(hx::err().flags() & std::ios_base::hex);
        EXPECT_TRUE(hx::err().flags() & std::ios_base::showbase);
        // Undoes the flags set above so that following rows and tests start from plain decimal.
        hx::err() << std::dec << std::noshowbase;
    }
}

TEST(GlContextGL, ResourceLifecycleCreatesAndDestroysTheHiddenContexts)
{
    // Precondition for the exact counts below: a context left over from an earlier test would
    // shift all of them.
    ASSERT_EQ(GlContext::getLiveCount(), 0u);
    ASSERT_EQ(wglGetCurrentContext(), nullptr);

    // The second round shows that the teardown leaves a state from which the hidden contexts can
    // be built again.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        SCOPED_TRACE(cycle);
        {
            Resource resource;
            // The shared context and this thread's internal one, the latter current.
            EXPECT_EQ(GlContext::getLiveCount(), 2u);
            GlContext* internal = GlContext::getActiveContext();
            // A fatal assertion, because handleOf dereferences the pointer.
            ASSERT_NE(internal, nullptr);
            ASSERT_NE(handleOf(internal), nullptr);
            EXPECT_EQ(wglGetCurrentContext(), handleOf(internal));

            // Creating a context also makes it current, so after both calls the second is the
            // active one and the first is merely alive. The count goes from 2 to 4.
            std::unique_ptr<GlContext> first(GlContext::create());
            std::unique_ptr<GlContext> second(GlContext::create());
            EXPECT_EQ(GlContext::getLiveCount(), 4u);
            EXPECT_EQ(GlContext::getActiveContext(), second.get());
            EXPECT_EQ(wglGetCurrentContext(), handleOf(second.get()));

            // Not current: nothing changes.
            EXPECT_TRUE(first->setActive(false));
            // The library's record and WGL's own answer are checked side by side here and below,
            // since one could be updated without the other.
            EXPECT_EQ(GlContext::getActiveContext(), second.get());
            EXPECT_EQ(wglGetCurrentContext(), handleOf(second.get()));

            // Current: the thread falls back to its internal context, not a new one.
            EXPECT_TRUE(second->setActive(false));
            EXPECT_EQ(GlContext::getActiveContext(), internal);
            EXPECT_EQ(wglGetCurrentContext(), handleOf(internal));
            EXPECT_EQ(GlContext::getLiveCount(), 4u);

            // Made current again so that the reset that follows destroys a context in use on this
            // thread.
            EXPECT_TRUE(first->setActive(true));
            EXPECT_EQ(wglGetCurrentContext(), handleOf(first.get()));
            first.reset(); // destroying the current context hands back to the internal one
            EXPECT_EQ(wglGetCurrentContext(), handleOf(internal));
        }
        // The last resource took the hidden contexts with it, and the thread
        // keeps no record of them.
        EXPECT_EQ(GlContext::getLiveCount(), 0u);
        EXPECT_EQ(GlContext::getActiveContext(), nullptr);
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
    }
}

// The name is made once and looked up from a second context on the same thread, from a context on
// another thread and from one outside the share group. The last lookup must fail, otherwise the
// first two would prove nothing about sharing.
TEST(GlContextGL, ObjectsAreSharedAcrossContextsAndThreads)
{
    hx::Context first;
    const GLuint texture = makeTexture();
    ASSERT_NE(texture, 0u);
    ASSERT_EQ(glIsTexture(texture), GL_TRUE);

    {
        hx::Context second(ContextSettings(), 16, 16);
        EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    }

    // Both results start at values that fail the checks, so a worker that never gets to write them
    // cannot pass by accident.
    GLboolean seenOnThread = GL_FALSE;
    GLenum threadError = GL_INVALID_OPERATION;
    // Captures locals by reference, which works because join comes before they are read or go out
    // of scope.
    std::thread worker([&] {
        hx::Context context;
        seenOnThread = glIsTexture(texture);
        threadError = glGetError();
    });
    worker.join();
    EXPECT_EQ(seenOnThread, GL_TRUE);
    EXPECT_EQ(threadError, static_cast<GLenum>(GL_NO_ERROR));

    // The control: a context outside the library does not see the name.
    UnsharedContext control;
    ASSERT_NE(control.context, nullptr);
    // Bypasses the library, so its record of the active context no longer matches WGL from here
    // until a library context is activated again.
    ASSERT_TRUE(wglMakeCurrent(control.dc, control.context));
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
    wglMakeCurrent(nullptr, nullptr);

    // The library still believes `first` is current; reassert it before cleaning up.
    ASSERT_TRUE(first.setActive(false));
    // glDeleteTextures acts on the share group of the current context, so one of the library's
    // contexts has to be current when the name is deleted.
    ASSERT_TRUE(first.setActive(true));
    glDeleteTextures(1, &texture);
}

// Runs uploads and read-backs on four contexts of one share group at once, looking for texture
// data that gets mixed up and for contexts left behind by the workers.
TEST(GlContextGL, FourThreadsWorkAtOnce)
{
    {
        Resource resource;
        ASSERT_EQ(GlContext::getLiveCount(), 2u);

        // Atomic because the workers add to it without a lock; gtest assertions are left to the
        // main thread after the join.
        std::atomic<int> failures(0);
        std::atomic<int> ready(0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back([&, t] {
                hx::Context context;
                // Counted only once the context exists, so the wait below starts the loops with
                // four live contexts and not with threads still being set up.
                ++ready;
                while (ready.load() < 4) // all four hold a context at the same time
                    std::this_thread::yield();
                for (int i = 0; i < 50; ++i)
                {
                    // Room for a 4 by 4 image of 4 bytes per pixel: 64 bytes. The fill depends on
                    // thread, round and position, for example 1 * 61 + 2 * 7 + 3 = 78, so two
                    // threads in the same round upload different data and a swapped texture shows
                    // up in the comparison.
                    unsigned char pixels[16 * 4];
                    for (int p = 0; p < 64; ++p)
                        pixels[p] = static_cast<unsigned char>(t * 61 + i * 7 + p);
                    GLuint texture = 0;
                    glGenTextures(1, &texture);
                    glBindTexture(GL_TEXTURE_2D, texture);
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                    // Zeroed so that a read-back that writes nothing is seen as a mismatch and not
                    // as leftover stack contents.
                    unsigned char back[16 * 4] = {};
                    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
                    glDeleteTextures(1, &texture);
                    // A round counts as one failure whether the name, the GL error state or the
                    // bytes are wrong.
                    if (texture == 0 || glGetError() != GL_NO_ERROR ||
                        std::memcmp(pixels, back, sizeof back) != 0)
                        ++failures;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        EXPECT_EQ(failures.load(), 0);
        // The workers are joined by now, so their own and internal contexts must be gone, leaving
        // the shared one and the main thread's.
        EXPECT_EQ(GlContext::getLiveCount(), 2u);
    }
    EXPECT_EQ(GlContext::getLiveCount(), 0u);
}

// Adapts a std::function to the signature CreateThread wants. It receives only a pointer, so the
// caller must keep the function object alive until the thread has ended.
DWORD WINAPI runFunction(void* function)
{
    (*static_cast<std::function<void()>*>(function))();
    return 0;
}

// Ten workers run one after another for each way of starting a thread. If their internal contexts
// were kept, the count would climb from 2 to 12 instead of returning to 2.
TEST(GlContextGL, AFinishedThreadFreesItsInternalContext)
{
    Resource resource;
    ASSERT_EQ(GlContext::getLiveCount(), 2u);

    // What a worker leaves behind: its internal context, current once its own
    // context is gone.
    struct Left
    {
        HGLRC internal = nullptr;
        unsigned int liveInThread = 0;
    };
    const std::function<void(Left&)> work = [](Left& left) {
        {
            // Creating a context gives the thread an internal one as well; the inner scope
            // destroys the explicit one, so the handle read next is the internal context.
            hx::Context context;
        }
        left.internal = wglGetCurrentContext();
        left.liveInThread = GlContext::getLiveCount();
    };

    // The second round uses a bare Win32 thread, so the clean-up may not depend on the thread
    // having been started by the C++ library.
    for (const bool plainWin32 : {false, true})
    {
        SCOPED_TRACE(plainWin32 ? "CreateThread" : "std::thread");
        std::vector<Left> left(10);
        for (Left& l : left)
        {
            if (plainWin32)
            {
                std::function<void()> function = [&] { work(l); };
                const HANDLE thread = CreateThread(nullptr, 0, runFunction, &function, 0, nullptr);
                ASSERT_NE(thread, nullptr);
                // The wait covers the whole life of the thread. It also keeps `function` valid,
                // since that is a local of this block and the thread works through its address.
                WaitForSingleObject(thread, INFINITE);
                CloseHandle(thread);
            }
            else
            {
                std::thread([&] { work(l); }).join();
            }
        }
        EXPECT_EQ(GlContext::getLiveCount(), 2u);
        for (const Left& l : left)
        {
            ASSERT_NE(l.internal, nullptr);
            // Shared, main internal and this worker's internal context: 3. A higher number would
            // mean that an earlier worker had left one behind.
            EXPECT_EQ(l.liveInThread, 3u);
            // Deleted for real: WGL no longer knows the handle.
            EXPECT_FALSE(wglDeleteContext(l.internal));
        }
    }
}

// Runs the steps of a worker thread one at a time, in between the main thread's.
class Stepper
{
public:
    // The thread holds its own copy of the steps, though what they capture by reference must still
    // outlive it. Each step runs with the mutex held, so main cannot get past step() until it is
    // finished.
    explicit Stepper(std::vector<std::function<void()>> steps)
        : worker([this, steps] {
              for (const std::function<void()>& step : steps)
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  wake.wait(lock, [this] { return pending > 0; });
                  step();
                  --pending;
                  wake.notify_all();
              }
          })
    {
    }
    // Joins without releasing anything, so step() must have been called once for each step; with
    // one still outstanding, this would wait for ever.
    ~Stepper() { worker.join(); }
    // Raises pending to 1, wakes the worker and blocks until it is back at 0. Calling it more
    // often than there are steps would hang, as no one is left to lower the count. The mutex also
    // makes what one side wrote visible to the other.
    void step()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++pending;
        wake.notify_all();
        wake.wait(lock, [this] { return pending == 0; });
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    int pending = 0;
    // Declared last on purpose: members are initialised in this order, and the thread uses the
    // mutex, the condition and the counter as soon as it starts.
    std::thread worker;
};

// Only its own thread can free a thread's internal context (WGL refuses to
// delete a context current elsewhere, and a window is its thread's), so one
// alive at the last clean-up waits for its thread.
TEST(GlContextGL, AWorkerAliveAtTheLastCleanupFreesItsInternalContextItself)
{
    for (const bool usesLibraryAgain : {true, false})
    {
        SCOPED_TRACE(usesLibraryAgain ? "the worker uses the library again" : "the worker just ends");
        HGLRC oldInternal = nullptr;
        HWND oldWindow = nullptr;
        unsigned int countWithWorker = 0;
        bool workerCurrentIsLive = false;
        bool oldFreedOnWorker = false;

        std::vector<std::function<void()>> steps = {[&] {
            {
                hx::Context context;
            }
            // With the explicit context destroyed, the internal one is current, and its window can
            // be found through the current device context. Both handles are kept to see later
            // whether they were really released.
            oldInternal = wglGetCurrentContext();
            oldWindow = WindowFromDC(wglGetCurrentDC());
        }};
        // The second step keeps the worker alive until after the clean-up.
        steps.push_back([&] {
            if (!usesLibraryAgain)
                return;
            Resource resource;
            // Expected to be 3: shared, main internal and a fresh internal for this thread. Were
            // the old one still around, it would be 4.
            countWithWorker = GlContext::getLiveCount();
            GlContext* active = GlContext::getActiveContext();
            workerCurrentIsLive = active && wglGetCurrentContext() == handleOf(active);
            // Gone while the thread still lives.
            oldFreedOnWorker = !IsWindow(oldWindow) && !wglDeleteContext(oldInternal);
        });

        // Held by pointer so that the main thread can drop the last resource at a chosen moment
        // while the worker still lives.
        std::unique_ptr<Resource> first(new Resource);
        {
            Stepper worker(steps);
            // Up to the end of this block the checks are non-fatal. An early return would skip a
            // step, and the destructor of the stepper would then wait on it for ever.
            worker.step();
            EXPECT_EQ(GlContext::getLiveCount(), 3u); // shared, main internal, worker internal
            first.reset();
            // The worker's is still counted: it is not freed yet.
            EXPECT_EQ(GlContext::getLiveCount(), 1u);
            // Declared after the worker, so it is destroyed before the worker is joined. That
            // makes a second clean-up happen with the worker still alive, and its new internal
            // context also has to go when the thread ends.
            std::unique_ptr<Resource> second(usesLibraryAgain ? new Resource : nullptr);
            if (second)
            {
                EXPECT_EQ(GlContext::getLiveCount(), 3u);
            }
            worker.step();
        }
        EXPECT_EQ(GlContext::getLiveCount(), 0u);
        EXPECT_NE(oldWindow, nullptr);
        EXPECT_FALSE(IsWindow(oldWindow));
        ASSERT_NE(oldInternal, nullptr);
        EXPECT_FALSE(wglDeleteContext(oldInternal));
        if (usesLibraryAgain)
        {
            EXPECT_EQ(countWithWorker, 3u);
            EXPECT_TRUE(workerCurrentIsLive);
            EXPECT_TRUE(oldFreedOnWorker);
        }
    }
}

// Guards against a stale record being taken for a live context. If the worker still held the dead
// pointer, a new context at the same address would look as if it were already active, and
// activating it would do nothing.
TEST(GlContextGL, AContextDestroyedWhileCurrentOnAnotherThreadIsForgottenThere)
{
    Resource resource;
    std::unique_ptr<GlContext> first(GlContext::create());
    GlContext* const address = first.get();
    const HGLRC oldHandle = handleOf(first.get());
    // Creation made it current on this thread, and WGL lets a context be current on one thread at
    // a time, so it has to be released before the worker can take it.
    ASSERT_TRUE(first->setActive(false));

    std::unique_ptr<GlContext> reused;
    bool firstCurrentOnWorker = false;
    // Starts as the stale address, the very value a failing library would report, so the check for
    // null cannot pass unless the step ran.
    GlContext* activeAfterDestruction = address;
    bool reusedActivated = false;
    HGLRC currentOnWorker = nullptr;
    {
        Stepper worker(
            {[&] { firstCurrentOnWorker = first->setActive(true) && wglGetCurrentContext() == oldHandle; },
             [&] {
                 // Read before anything is activated on this thread, as activation would overwrite
                 // the record under test.
                 activeAfterDestruction = GlContext::getActiveContext();
                 if (!reused)
                     return;
                 reusedActivated = reused->setActive(true);
                 currentOnWorker = wglGetCurrentContext();
                 // Released here because the main thread destroys it at the end of the test.
                 reused->setActive(false);
             }});
        worker.step();
        // Destroyed on the main thread while still current on the worker, which is the situation
        // under test.
        first.reset();

        // A new context at the dead one's address; the allocator hands the
        // block back at once, but allow it a few tries.
        std::vector<std::unique_ptr<GlContext>> others;
        // Contexts at other addresses are kept in `others`; freeing them at once would let the
        // allocator offer the same unsuitable block on the next try.
        for (int i = 0; i < 8 && !reused; ++i)
        {
            std::unique_ptr<GlContext> context(GlContext::create());
            if (context.get() == address)
                reused = std::move(context);
            else
                others.push_back(std::move(context));
        }
        // Non-fatal, since the second step must still be run for the worker to finish; the fatal
        // version follows after the join.
        EXPECT_NE(reused, nullptr) << "no context reused the address";
        if (reused)
        {
            EXPECT_TRUE(reused->setActive(false)); // a context is current on one thread at a time
        }
        worker.step();
    }

    EXPECT_TRUE(firstCurrentOnWorker);
    EXPECT_EQ(activeAfterDestruction, nullptr);
    ASSERT_NE(reused, nullptr);
    EXPECT_TRUE(reusedActivated);
    EXPECT_EQ(currentOnWorker, handleOf(reused.get()));
    // The handle that WGL refused to delete while the worker had it current
    // was deleted once the worker let go of it.
    EXPECT_FALSE(wglDeleteContext(oldHandle));
}

// Top-level windows of a thread: the ones a broadcast waits for.
unsigned int topLevelWindowsOf(DWORD thread)
{
    unsigned int count = 0;
    EnumThreadWindows(
        thread,
        [](HWND, LPARAM counter) -> BOOL {
            // The callback has no captures, as a plain function pointer is required, and so
            // reaches the counter through the LPARAM. Returning TRUE keeps the enumeration going.
            ++*reinterpret_cast<unsigned int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// A broadcast waits on each top-level window in turn, so a hidden one owned by a thread without a
// message loop would stall other programs. The test checks the cause, the number of such windows,
// and the effect, the time taken.
TEST(GlContextGL, HiddenWindowsOfAThreadThatNeverPumpsDoNotHoldUpBroadcasts)
{
    Resource resource;
    std::mutex mutex;
    std::condition_variable wake;
    bool ready = false;
    bool stop = false;
    DWORD workerId = 0;
    unsigned char pixel[4] = {};
    std::thread worker([&] {
        // An off-screen context drawn into and read back: WGL takes the
        // hidden window for real drawing, not only for creation.
        hx::Context context(ContextSettings(), 16, 8);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The far corner of a 16 by 8 surface, where x runs to 15 and y to 7, so the reading also
        // shows that drawing covers the requested size. The clear colour 1, 0, 1 must come back as
        // 255, 0, 255.
        glReadPixels(15, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        std::unique_lock<std::mutex> lock(mutex);
        workerId = GetCurrentThreadId();
        ready = true;
        wake.notify_all();
        wake.wait(lock, [&] { return stop; }); // holds its contexts and never pumps
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers the case where the worker signals before this wait begins. Once it
        // returns, the worker's id is set and its contexts exist.
        wake.wait(lock, [&] { return ready; });
    }

    EXPECT_EQ(topLevelWindowsOf(workerId), 0u);
    const auto start = std::chrono::steady_clock::now();
    DWORD_PTR result = 0;
    // WM_NULL has no effect on its receivers, so only the waiting time is observed; the limit of
    // 3000 ms applies to each window separately.
    SendMessageTimeoutW(HWND_BROADCAST, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &result);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("[measure] broadcast with a non-pumping worker holding contexts: %lld ms\n",
                static_cast<long long>(took.count()));
    // A single window that does not answer costs the whole 3000 ms.
    EXPECT_LT(took.count(), 1500);

    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so that the change cannot fall between the worker's test of the
        // predicate and its going to sleep, which would lose the wake-up.
        stop = true;
    }
    wake.notify_all();
    worker.join();
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
}

// Whether the library had asked for DPI awareness when the thread's first
// window was made; -1 while none was.
int awareAtFirstWindow = -1;

// The hook is called before a window is finished being made, so the flag is sampled at that
// moment. The test for a negative value lets the first window alone decide; later ones would hide
// a request that came too late.
LRESULT CALLBACK recordFirstWindow(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && awareAtFirstWindow < 0)
        awareAtFirstWindow = hx::priv::wasProcessDpiAwareRequested() ? 1 : 0;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A window keeps the awareness in force when it was made, so the library asks
// for it before the first window of its own, a hidden one. (Wine here makes
// every process aware from the start, so the order is what can be checked.) A
// fresh process is needed: the request is made once per process.
TEST(GlContextGLDeathTest, DpiAwarenessIsRequestedBeforeTheFirstHiddenWindow)
{
    // The child process reports through its exit code: 11 is 10 + 1, awareness requested before
    // the first window. 10 means the window came first, 9 that no window was made, and 2 that the
    // hook could not be installed.
    EXPECT_EXIT(
        {
            const HHOOK hook = SetWindowsHookExW(WH_CBT, recordFirstWindow, nullptr, GetCurrentThreadId());
            {
                Resource resource;
            }
            UnhookWindowsHookEx(hook);
            std::exit(hook ? 10 + awareAtFirstWindow : 2);
        },
        ::testing::ExitedWithCode(11), "");
}

// Compares the settings the library reports with what the driver says about the same context, so
// values merely copied from the request would be noticed.
TEST(GlContextGL, ReadsBackTheRealVersionAndProfile)
{
    Resource resource;
    struct ProfileCase
    {
        ContextSettings requested;
        bool core;
    };
    const ProfileCase cases[] = {
        {ContextSettings(0, 0, 0, 3, 3, ContextSettings::CoreProfile), true},
        {ContextSettings(0, 0, 0, 2, 1), false},
    };
    for (const ProfileCase& c : cases)
    {
        SCOPED_TRACE(c.requested.majorVersion);
        ErrCapture capture;
        std::unique_ptr<GlContext> context(GlContext::create(c.requested, 32, 32));
        const ContextSettings& got = context->getSettings();

        const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        std::ostringstream expected;
        expected << got.majorVersion << "." << got.minorVersion;
        // Compares just the leading part, because a version string carries more text after the
        // number. For settings of 4.5 the string has to begin with "4.5".
        EXPECT_EQ(version.compare(0, expected.str().size(), expected.str()), 0) << version;
        // Packs both numbers into one for the comparison: 3.3 becomes 33 and 4.5 becomes 45. A
        // newer version than requested is accepted.
        EXPECT_GE(got.majorVersion * 10 + got.minorVersion,
                  c.requested.majorVersion * 10 + c.requested.minorVersion);
        EXPECT_EQ((got.attributeFlags & ContextSettings::CoreProfile) != 0, c.core);
        // Starts at 0 because a context too old to know the query raises an error and leaves the
        // variable alone, which then counts as not core.
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        EXPECT_EQ((profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0, c.core);
        EXPECT_EQ(capture.text(), "");
    }
}

// Stands in for the driver's wglCreateContextAttribsARB: records each request
// and refuses what lies above a version limit or carries refused flags.
struct AttemptRecorder
{
    struct Attempt
    {
        int major, minor, profile, flags;
        // Lets whole vectors of attempts be compared, so number and order count as well as
        // content.
        bool operator==(const Attempt& o) const
        {
            return major == o.major && minor == o.minor && profile == o.profile && flags == o.flags;
        }
    };

    static HGLRC WINAPI create(HDC dc, HGLRC share, const int* attributes)
    {
        // Profile and flags start at -1, so an attribute left out of the list can be told from one
        // passed as 0.
        Attempt attempt = {0, 0, -1, -1};
        // The list holds name and value pairs and ends with a zero name, hence the step of 2.
        for (const int* a = attributes; *a; a += 2)
        {
            if (a[0] == WGL_CONTEXT_MAJOR_VERSION_ARB)
                attempt.major = a[1];
            else if (a[0] == WGL_CONTEXT_MINOR_VERSION_ARB)
                attempt.minor = a[1];
            else if (a[0] == WGL_CONTEXT_PROFILE_MASK_ARB)
                attempt.profile = a[1];
            else if (a[0] == WGL_CONTEXT_FLAGS_ARB)
                attempt.flags = a[1];
        }
        // Recorded before the decision, so refused attempts are part of the walk too.
        attempts.push_back(attempt);
        // With a limit of 43, the requests for 4.5 and 4.4 are 45 and 44 and are refused, while
        // 4.3 passes. Flags of 0 or -1 are not refused, so a walk that drops its flags can
        // succeed.
        if (attempt.major * 10 + attempt.minor > versionLimit || (refuseFlags && attempt.flags > 0))
            return nullptr;
        // Accepted requests go to the real function, so the test ends up with a context that can
        // be used and shares objects.
        return real(dc, share, attributes);
    }

    static std::vector<Attempt> attempts;
    static int versionLimit;
    static bool refuseFlags;
    static PFNWGLCREATECONTEXTATTRIBSARBPROC real;
};
std::vector<AttemptRecorder::Attempt> AttemptRecorder::attempts;
int AttemptRecorder::versionLimit = 0;
bool AttemptRecorder::refuseFlags = false;
PFNWGLCREATECONTEXTATTRIBSARBPROC AttemptRecorder::real = nullptr;

// At each version the walk tries the requested attributes, then compatibility without flags, and
// then goes one minor version down with the original attributes restored. Starting at 4.5 core
// debug with a limit of 4.3, that makes five attempts, the fifth succeeding with core and debug
// intact. When nothing is left to try, or the major version is 0, the legacy call is used.
TEST(GlContextGL, VersionWalkStepsDownFlagsThenVersions)
{
    using Attempt = AttemptRecorder::Attempt;
    const int core = WGL_CONTEXT_CORE_PROFILE_BIT_ARB;
    const int compat = WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB;
    const int debug = WGL_CONTEXT_DEBUG_BIT_ARB;
    const std::string profileLine =
        "Selecting a profile during context creation is not supported,disabling comptibility and debug\n";

    struct WalkCase
    {
        const char* what;
        ContextSettings requested;
        int versionLimit;
        bool refuseFlags;
        bool profileExtension;
        // Values of -1 here mean the attribute must not be passed at all, which is what happens
        // without the profile extension.
        std::vector<Attempt> attempts;
        // Expected once for each version tried: a limit of 31 refuses 3.3 and 3.2 and accepts 3.1,
        // so the line appears three times.
        std::string messages;
    };
    const WalkCase cases[] = {
        {"4.5 core debug down to 4.3",
         ContextSettings(0, 0, 0, 4, 5, 5),
         43,
         false,
         true,
         {{4, 5, core, debug},
          {4, 5, compat, 0},
          {4, 4, core, debug},
          {4, 4, compat, 0},
          {4, 3, core, debug}},
         ""},
        {"flags refused at every version",
         ContextSettings(0, 0, 0, 3, 3, 4),
         99,
         true,
         true,
         {{3, 3, compat, debug}, {3, 3, compat, 0}},
         ""},
        {"3.2 core without the profile extension",
         ContextSettings(0, 0, 0, 3, 2, 1),
         99,
         false,
         false,
         {{3, 2, -1, -1}},
         profileLine},
        {"the profile line again for every version tried",
         ContextSettings(0, 0, 0, 3, 3, 1),
         31,
         false,
         false,
         {{3, 3, -1, -1}, {3, 2, -1, -1}, {3, 1, -1, -1}},
         profileLine + profileLine + profileLine},
        {"1.1 refused falls back to the legacy call",
         ContextSettings(),
         0,
         false,
         true,
         {{1, 1, compat, 0}, {1, 0, compat, 0}},
         ""},
        {"major version 0 goes straight to the legacy call",
         ContextSettings(0, 0, 0, 0, 0),
         99,
         false,
         true,
         {},
         ""},
    };

    // Comes before the pointer is replaced, so the hidden contexts are made by the real function
    // and leave no entries among the recorded attempts.
    Resource resource;
    const GLuint texture = makeTexture();
    ASSERT_EQ(hxwgl_ext_ARB_create_context, 1);
    ASSERT_EQ(hxwgl_ext_ARB_create_context_profile, 1);
    // Saved before the swap, since the recorder forwards to it; in the other order it would end up
    // calling itself.
    AttemptRecorder::real = hx_ptrc_wglCreateContextAttribsARB;
    hx_ptrc_wglCreateContextAttribsARB = AttemptRecorder::create;

    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        AttemptRecorder::attempts.clear();
        AttemptRecorder::versionLimit = c.versionLimit;
        AttemptRecorder::refuseFlags = c.refuseFlags;
        hxwgl_ext_ARB_create_context_profile = c.profileExtension ? 1 : 0;

        ErrCapture capture;
        std::unique_ptr<GlContext> context(GlContext::create(c.requested, 8, 8));
        const std::string text = capture.text();
        EXPECT_EQ(AttemptRecorder::attempts, c.attempts);
        // Only the beginning is compared, as text may follow, such as the warning when the context
        // falls short of the request.
        EXPECT_EQ(text.compare(0, c.messages.size(), c.messages), 0) << text;
        ASSERT_NE(handleOf(context.get()), nullptr);
        EXPECT_EQ(wglGetCurrentContext(), handleOf(context.get()));
        // Whichever path made it, the new context shares the library's objects.
        EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    }

    // Pointer and flag are global, so they are put back for whatever creates contexts later in the
    // process.
    hx_ptrc_wglCreateContextAttribsARB = AttemptRecorder::real;
    hxwgl_ext_ARB_create_context_profile = 1;
}

// Candidate formats and their attributes, served in place of the driver's.
struct FormatTable
{
    struct Format
    {
        int index, color, depth, stencil, acceleration;
        bool readable;
    };

    // Hands out the indices in table order, up to the caller's maximum. The order matters to the
    // test, as ties go to the first candidate.
    static BOOL WINAPI choose(HDC, const int*, const FLOAT*, UINT max, int* formats, UINT* count)
    {
        *count = 0;
        for (const Format& f : table)
            if (*count < max)
                formats[(*count)++] = f.index;
        return TRUE;
    }

    static BOOL WINAPI attributes(HDC, int format, int, UINT count, const int* names, int* values)
    {
        for (const Format& f : table)
        {
            if (f.index != format)
                continue;
            if (!f.readable)
            {
                // Sets an error code as a failing driver call would, so the message under test has
                // something to report.
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            for (UINT i = 0; i < count; ++i)
            {
                switch (names[i])
                {
                case WGL_RED_BITS_ARB:
                case WGL_GREEN_BITS_ARB:
                case WGL_BLUE_BITS_ARB:
                case WGL_ALPHA_BITS_ARB:
                    // Colour depth is spread evenly over the four channels: 32 is reported as 8
                    // each. Table values should therefore be multiples of 4.
                    values[i] = f.color / 4;
                    break;
                case WGL_DEPTH_BITS_ARB:
                    values[i] = f.depth;
                    break;
                case WGL_STENCIL_BITS_ARB:
                    values[i] = f.stencil;
                    break;
                case WGL_ACCELERATION_ARB:
                    values[i] = f.acceleration;
                    break;
                default:
                    // Attributes outside the table read as absent.
                    values[i] = 0;
                }
            }
            return TRUE;
        }
        // Reached when the index is not in the table.
        return FALSE;
    }

    static std::vector<Format> table;
};
std::vector<FormatTable::Format> FormatTable::table;

// Rows ask for 32 bits of colour, 24 of depth and 8 of stencil. In the acceleration row format 7
// matches exactly but scores 100000000, while format 3 lacks 8 depth and 8 stencil bits for
// 1600000 and wins. In the last row format 3 would score 0, yet 7 with 800000 is kept because the
// unreadable format in between ends the search.
TEST(GlContext, SelectBestPixelFormatTakesTheLowestScoreAndTheFirstOnTies)
{
    const int full = WGL_FULL_ACCELERATION_ARB;
    const int none = WGL_NO_ACCELERATION_ARB;
    struct SelectCase
    {
        const char* what;
        std::vector<FormatTable::Format> table;
        int expected;
        bool message;
    };
    const SelectCase cases[] = {
        {"first of equal scores", {{7, 32, 24, 8, full, true}, {3, 32, 24, 8, full, true}}, 7, false},
        {"a better later one", {{7, 32, 16, 8, full, true}, {3, 32, 24, 8, full, true}}, 3, false},
        {"surplus beats shortage", {{7, 32, 16, 8, full, true}, {3, 32, 32, 8, full, true}}, 3, false},
        {"accelerated beats exact", {{7, 32, 24, 8, none, true}, {3, 32, 16, 0, full, true}}, 3, false},
        {"unreadable candidate stops the examination",
         {{7, 32, 16, 8, full, true}, {5, 32, 24, 8, full, false}, {3, 32, 24, 8, full, true}},
         7,
         true},
    };

    // Saved because other tests in the process use the same globals with the real driver.
    const int savedPixelFormat = hxwgl_ext_ARB_pixel_format;
    const int savedMultisample = hxwgl_ext_ARB_multisample;
    const auto savedChoose = hx_ptrc_wglChoosePixelFormatARB;
    const auto savedAttributes = hx_ptrc_wglGetPixelFormatAttribivARB;
    // Forces the extension path whatever the machine offers, and turns multisampling off so that
    // the sample count plays no part in the scores.
    hxwgl_ext_ARB_pixel_format = 1;
    hxwgl_ext_ARB_multisample = 0;
    hx_ptrc_wglChoosePixelFormatARB = FormatTable::choose;
    hx_ptrc_wglGetPixelFormatAttribivARB = FormatTable::attributes;

    for (const SelectCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        FormatTable::table = c.table;
        ErrCapture capture;
        // A null device context is enough, as neither replacement function looks at it.
        EXPECT_EQ(WglContext::selectBestPixelFormat(nullptr, 32, ContextSettings(24, 8)), c.expected);
        const std::string text = capture.text();
        // Searching backwards from position 0 is a starts-with test. Its result must equal the
        // flag, so the message is required in one row and ruled out in the others.
        EXPECT_EQ(text.rfind("Failed to retrieve pixel format information: ", 0) == 0, c.message) << text;
    }

    hxwgl_ext_ARB_pixel_format = savedPixelFormat;
    hxwgl_ext_ARB_multisample = savedMultisample;
    hx_ptrc_wglChoosePixelFormatARB = savedChoose;
    hx_ptrc_wglGetPixelFormatAttribivARB = savedAttributes;
}

TEST(GlContextGL, GetFunctionFindsExtensionAndCoreEntryPoints)
{
    // Gives this thread a current context, without which WGL cannot resolve extension functions.
    Resource resource;
    const HMODULE opengl = GetModuleHandleA("opengl32.dll");
    ASSERT_NE(opengl, nullptr);
    // WGL does not hand out 1.1 functions; they come from the module.
    EXPECT_EQ(reinterpret_cast<void*>(hx::Context::getFunction("glClear")),
              reinterpret_cast<void*>(GetProcAddress(opengl, "glClear")));
    // The names stand for a core function newer than 1.1 and a WGL extension; the made-up name
    // after them must give null and not some placeholder address.
    EXPECT_NE(hx::Context::getFunction("glGetStringi"), nullptr);
    EXPECT_NE(hx::Context::getFunction("wglCreateContextAttribsARB"), nullptr);
    EXPECT_EQ(hx::Context::getFunction("hxNoSuchFunction"), nullptr);
}

// Reads the interval back from the driver, so it checks that the setting arrives and not just that
// the call returns.
TEST(GlContextGL, VerticalSync)
{
    Resource resource;
    std::unique_ptr<GlContext> context(GlContext::create(ContextSettings(), 16, 16));
    ASSERT_EQ(hxwgl_ext_EXT_swap_control, 1);

    ErrCapture capture;
    context->setVerticalSyncEnabled(true);
    EXPECT_EQ(hx_ptrc_wglGetSwapIntervalEXT(), 1);
    context->setVerticalSyncEnabled(false);
    EXPECT_EQ(hx_ptrc_wglGetSwapIntervalEXT(), 0);
    EXPECT_EQ(capture.text(), "");

    // Without the extension the warning comes once per process.
    hxwgl_ext_EXT_swap_control = 0;
    context->setVerticalSyncEnabled(true);
    context->setVerticalSyncEnabled(true);
    EXPECT_EQ(capture.text(), "Setting vertical sync not supported\n");
    // Still 0 from the last successful call: without the extension the request to enable it must
    // not reach the driver.
    EXPECT_EQ(hx_ptrc_wglGetSwapIntervalEXT(), 0);
    // Restored because the flag is shared by the whole process.
    hxwgl_ext_EXT_swap_control = 1;
}

} // namespace
