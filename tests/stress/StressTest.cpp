// Loops and floods bounded in count and time: resources come back to where
// they started and nothing is lost or reordered. Suite "Stress".
#include "StressSupport.hpp"
#include "graphics/GLFixture.hpp"

#include "window/GlContext.hpp"

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/window/Context.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/Window.hpp>
#include <halvex/window/WindowStyle.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using hxtest::ProcessLevels;

// Room for what a process settles into after its first rounds (heap pages,
// driver caches); a leak per iteration over a thousand iterations is far above.
constexpr DWORD handleMargin = 16;
constexpr std::uint64_t memoryMargin = 8ull * 1024 * 1024;
constexpr DWORD guiMargin = 16;

void expectLevelsBack(const char* what, const ProcessLevels& before, const ProcessLevels& after)
{
    hxtest::printLevels(what, before, after);
    EXPECT_LE(after.handles, before.handles + handleMargin) << what;
    EXPECT_LE(after.privateBytes, before.privateBytes + memoryMargin) << what;
    EXPECT_LE(after.gdiObjects, before.gdiObjects + guiMargin) << what;
    EXPECT_LE(after.userObjects, before.userObjects + guiMargin) << what;
    EXPECT_EQ(after.threadWindows, before.threadWindows) << what;
}

using IsNameFunction = GLboolean(APIENTRY*)(GLuint);

IsNameFunction isProgramFunction()
{
    return reinterpret_cast<IsNameFunction>(hx::Context::getFunction("glIsProgram"));
}

// NOTE: under Wine on Xvfb with no window manager, DestroyWindow of a shown
// top-level window waits 2 s for the X server (measured with bare Win32 calls)
// unless Wine leaves its windows unmanaged, as the test harness asks; then one
// costs ~40 ms. A thousand run where windows are that cheap, and a count that
// fits the time where they are not, as the warm-up shows.
constexpr int windowCount = 1000;
constexpr int slowWindowCount = 25;
constexpr double slowWarmUpSeconds = 1.0;

// Stuck, not slow: each loop below is bounded by its count, and its watchdog
// allows several times the longest run seen on a loaded machine (the window
// loop's warm-up also keeps its count at 25 when one window costs more than a
// third of a second, so 1000 take at most 340 s). The test program's CTest
// time-out is longer still, so the watchdog can say how far the loop got.
constexpr auto loopWatchdog = 600s;

std::string countProgress(const std::atomic<int>& done, const char* what)
{
    return std::to_string(done.load()) + " " + what + " done";
}

TEST(Stress, WindowsLeaveNothingBehind)
{
    std::atomic<int> done(0);
    hxtest::Watchdog watchdog("windows", loopWatchdog, [&] { return countProgress(done, "windows"); });
    // Held throughout, as an application would: each window then costs only its
    // own context, not a restart of the whole machinery.
    hx::Context keeper;
    hxtest::ErrCapture errors;

    const auto round = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            hx::Window window(hx::VideoMode(32, 32), "stress", hx::Style::None);
            ASSERT_TRUE(window.isOpen());
            ASSERT_TRUE(window.setActive(true));
            hx::Event event;
            while (window.pollEvent(event))
            {
            }
            ++done;
        }
    };

    const auto warmStart = std::chrono::steady_clock::now();
    round(3);
    const double warmUp = std::chrono::duration<double>(std::chrono::steady_clock::now() - warmStart).count();
    std::printf("[run] 3 warm-up windows in %.2f s\n", warmUp);
    const int count = warmUp < slowWarmUpSeconds ? windowCount : slowWindowCount;
    const ProcessLevels before = ProcessLevels::read();
    const unsigned int contextsBefore = hx::priv::GlContext::getLiveCount();

    const auto start = std::chrono::steady_clock::now();
    round(count);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    hxtest::pumpMessages();

    std::printf("[run] %d windows in %.2f s\n", count, seconds);
    expectLevelsBack("library windows", before, ProcessLevels::read());
    EXPECT_EQ(hx::priv::GlContext::getLiveCount(), contextsBefore);
    EXPECT_EQ(errors.text(), "");
}

TEST(Stress, ThousandRenderWindowsOnAdoptedPanels)
{
    std::atomic<int> done(0);
    hxtest::Watchdog watchdog("render windows", loopWatchdog,
                              [&] { return countProgress(done, "render windows"); });
    hxtest::HostWindow host;
    ASSERT_NE(host.handle, nullptr);
    hx::Context keeper;
    hxtest::ErrCapture errors;

    unsigned int wrongPixels = 0;
    const auto round = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            HWND panel = host.panel(40, 30);
            ASSERT_NE(panel, nullptr);
            {
                hx::RenderWindow window(panel);
                ASSERT_TRUE(window.setActive(true));
                const hx::Color color(static_cast<std::uint8_t>(i * 13), 200, static_cast<std::uint8_t>(i),
                                      255);
                window.clear(color);
                // A sample of the views is read back: a context that lost its
                // window or its pixel format would show here.
                if (i % 100 == 0)
                {
                    const hx::Image shot = window.capture();
                    if (shot.getSize() != hx::Vector2u(40, 30) || shot.getPixel(20, 15) != color)
                        ++wrongPixels;
                }
                window.display();
            }
            DestroyWindow(panel);
            ++done;
        }
    };

    round(20);
    hxtest::pumpMessages();
    const ProcessLevels before = ProcessLevels::read();
    const unsigned int contextsBefore = hx::priv::GlContext::getLiveCount();

    const auto start = std::chrono::steady_clock::now();
    round(1000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    hxtest::pumpMessages();

    std::printf("[run] 1000 render windows on panels in %.2f s\n", seconds);
    expectLevelsBack("1000 render windows", before, ProcessLevels::read());
    EXPECT_EQ(wrongPixels, 0u);
    EXPECT_EQ(hx::priv::GlContext::getLiveCount(), contextsBefore);
    EXPECT_EQ(errors.text(), "");
}

TEST(Stress, TenThousandTexturesDeleteEveryName)
{
    hxtest::Watchdog watchdog("textures", 60s);
    hx::Context maker;
    hx::Context checker;
    hxtest::ErrCapture errors;

    std::vector<std::uint8_t> pixels(16 * 16 * 4, 0x7f);
    std::vector<GLuint> names;
    names.reserve(10000);
    unsigned int failures = 0;

    const auto round = [&](int count, bool record) {
        ASSERT_TRUE(maker.setActive(true));
        for (int i = 0; i < count; ++i)
        {
            hx::Texture texture;
            if (!texture.create(16, 16))
                ++failures;
            texture.update(pixels.data());
            if (record)
                names.push_back(texture.getNativeHandle());
            // Now and then the name is looked up from the other context while
            // the texture lives: the check below could not pass by accident.
            if (record && i % 1000 == 0)
            {
                ASSERT_TRUE(checker.setActive(true));
                EXPECT_TRUE(glIsTexture(texture.getNativeHandle())) << i;
                ASSERT_TRUE(maker.setActive(true));
            }
        }
    };

    round(100, false);
    const ProcessLevels before = ProcessLevels::read();
    const auto start = std::chrono::steady_clock::now();
    round(10000, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[run] 10000 textures in %.2f s\n", seconds);
    expectLevelsBack("10000 textures", before, ProcessLevels::read());

    EXPECT_EQ(failures, 0u);
    ASSERT_EQ(names.size(), 10000u);
    ASSERT_TRUE(checker.setActive(true));
    unsigned int alive = 0;
    for (GLuint name : names)
        alive += glIsTexture(name) ? 1 : 0;
    EXPECT_EQ(alive, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(errors.text(), "");
}

// Per thread: a context of its own, a texture of its colour and a shader that
// passes it through; what lands in the framebuffer must be that colour.
struct WorkerResult
{
    unsigned int rounds = 0;
    unsigned int failures = 0;
    std::string firstFailure;
    std::vector<GLuint> textures;
    std::vector<GLuint> programs;
};

void fail(WorkerResult& result, const std::string& what)
{
    if (result.failures++ < 3)
        result.firstFailure += what + "; ";
}

void drawForTenSeconds(unsigned int index, std::chrono::steady_clock::time_point end, WorkerResult& result)
{
    const char* fragment = "uniform sampler2D image;\n"
                           "void main() { gl_FragColor = texture2D(image, gl_TexCoord[0].xy); }\n";
    const GLubyte red = static_cast<GLubyte>(40 + index * 50);
    std::vector<GLubyte> pixels(8 * 8 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i + 0] = red;
        pixels[i + 1] = 100;
        pixels[i + 2] = static_cast<GLubyte>(255 - red);
        pixels[i + 3] = 255;
    }

    while (std::chrono::steady_clock::now() < end)
    {
        hx::Context context(hx::ContextSettings(), 32, 32);
        if (!context.setActive(true))
        {
            fail(result, "activation");
            continue;
        }
        hx::Texture texture;
        hx::Shader shader;
        if (!texture.create(8, 8))
            fail(result, "texture");
        texture.update(pixels.data());
        if (!shader.loadFromMemory(fragment, hx::Shader::Fragment))
            fail(result, "shader");
        shader.setParameter("image", hx::Shader::CurrentTexture);
        result.textures.push_back(texture.getNativeHandle());
        result.programs.push_back(shader.getNativeHandle());

        glViewport(0, 0, 32, 32);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        hx::Texture::bind(&texture);
        hx::Shader::bind(&shader);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        hx::Shader::bind(nullptr);
        hx::Texture::bind(nullptr);

        GLubyte seen[4] = {};
        glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, seen);
        if (seen[0] != red || seen[1] != 100 || seen[2] != 255 - red)
        {
            const hx::Image back = texture.copyToImage();
            const hx::Color texel = back.getSize().x ? back.getPixel(4, 4) : hx::Color();
            fail(result, "round " + std::to_string(result.rounds) + " pixel " + std::to_string(seen[0]) +
                             "," + std::to_string(seen[1]) + "," + std::to_string(seen[2]) + " texel " +
                             std::to_string(texel.r) + "," + std::to_string(texel.g) + " program " +
                             std::to_string(shader.getNativeHandle()) + " texture " +
                             std::to_string(texture.getNativeHandle()));
        }
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR)
            fail(result, "GL error " + std::to_string(error));
        ++result.rounds;
    }
}

TEST(Stress, FourThreadsDrawOffScreenForTenSeconds)
{
    hxtest::Watchdog watchdog("four threads", 60s);
    hx::Context checker;
    // No texture or shader exists before the threads start, so they race for
    // the one-time set-up (extensions, limits) as a real program's would.
    hxtest::ErrCapture errors;

    const unsigned int threadCount = 4;
    std::vector<WorkerResult> results(threadCount);
    std::vector<std::thread> threads;
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (unsigned int i = 0; i < threadCount; ++i)
        threads.emplace_back(drawForTenSeconds, i, end, std::ref(results[i]));
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_TRUE(checker.setActive(true));
    const IsNameFunction isProgram = isProgramFunction();
    ASSERT_NE(isProgram, nullptr);
    unsigned int rounds = 0;
    for (unsigned int i = 0; i < threadCount; ++i)
    {
        const WorkerResult& result = results[i];
        rounds += result.rounds;
        EXPECT_GT(result.rounds, 0u) << "thread " << i;
        EXPECT_EQ(result.failures, 0u) << "thread " << i << ", first: " << result.firstFailure;
        unsigned int alive = 0;
        for (GLuint name : result.textures)
            alive += glIsTexture(name) ? 1 : 0;
        for (GLuint name : result.programs)
            alive += isProgram(name) ? 1 : 0;
        EXPECT_EQ(alive, 0u) << "thread " << i;
    }
    std::printf("[run] %u threads, 10 s: %u rounds (", threadCount, rounds);
    for (unsigned int i = 0; i < threadCount; ++i)
        std::printf(i ? ", %u" : "%u", results[i].rounds);
    std::printf(")\n");
    EXPECT_EQ(errors.text(), "");
}

// The coordinates of a posted button message carry a sequence number, 10 bits
// in x and the rest in y, and the message kind alternates with it.
LPARAM encode(unsigned int sequence)
{
    return MAKELPARAM(sequence & 0x3ff, sequence >> 10);
}

unsigned int decode(const hx::Event& event)
{
    return static_cast<unsigned int>(event.mouseButton.x) |
           (static_cast<unsigned int>(event.mouseButton.y) << 10);
}

// The flood's time bound comes from what posting and retrieving a message
// costs on this machine, measured before it, within these limits; the watchdog
// outlives the largest bound plus the set-up, and the test program's CTest
// time-out outlives the watchdog.
constexpr unsigned int floodTotal = 1000000;
constexpr double floodSlack = 4.0;
constexpr auto floodMinimumBound = 60s;
constexpr auto floodMaximumBound = 480s;
constexpr auto floodStall = 30s;
constexpr auto floodWatchdog = floodMaximumBound + 120s;

TEST(Stress, MillionPostedMessagesArriveOnceInOrder)
{
    std::atomic<unsigned int> posted(0);
    std::atomic<unsigned int> received(0);
    std::atomic<int> phase(0);
    const auto progress = [&] {
        static const char* const names[] = {"probing the queue", "flooding", "draining"};
        return std::string(names[phase.load()]) + ", " + std::to_string(posted.load()) + " posted, " +
               std::to_string(received.load()) + " of " + std::to_string(floodTotal) + " received";
    };
    hxtest::Watchdog watchdog("event flood", std::chrono::duration_cast<std::chrono::seconds>(floodWatchdog),
                              progress);
    hx::Window window(hx::VideoMode(64, 64), "flood", hx::Style::None);
    ASSERT_TRUE(window.isOpen());
    const HWND handle = window.getSystemHandle();
    hx::Event event;
    while (window.pollEvent(event))
    {
    }

    // How many posts the queue takes before it refuses, measured here rather
    // than assumed (Windows refuses past 10000 by default), and what a post and
    // its retrieval cost on this machine now, which sets the flood's bound.
    const unsigned int probeLimit = 50000;
    const auto probeStart = std::chrono::steady_clock::now();
    unsigned int accepted = 0;
    while (accepted < probeLimit && PostMessageW(handle, WM_NULL, 0, 0))
        ++accepted;
    const DWORD refusal = accepted < probeLimit ? GetLastError() : 0;
    hxtest::pumpMessages();
    const std::chrono::duration<double> probeTime = std::chrono::steady_clock::now() - probeStart;
    const std::chrono::duration<double> estimate = probeTime * (double(floodTotal) / std::max(accepted, 1u));
    const std::chrono::duration<double> bound = std::min<std::chrono::duration<double>>(
        std::max<std::chrono::duration<double>>(estimate * floodSlack, floodMinimumBound), floodMaximumBound);
    std::printf("[run] posted-message queue took %u posts%s (error %lu) in %.2f s: the flood should take "
                "%.0f s, bound %.0f s\n",
                accepted, accepted < probeLimit ? " then refused" : " without refusing",
                static_cast<unsigned long>(refusal), probeTime.count(), estimate.count(), bound.count());
    std::fflush(stdout);

    phase = 1;
    std::atomic<bool> stop(false);
    std::atomic<unsigned long long> retries(0);
    std::thread producer([&] {
        for (unsigned int sequence = 0; sequence < floodTotal && !stop; ++sequence)
        {
            const UINT message = (sequence & 1) ? WM_LBUTTONUP : WM_LBUTTONDOWN;
            // A full queue refuses the post; a producer waits for room, unless
            // the reader has given up.
            while (!PostMessageW(handle, message, 0, encode(sequence)))
            {
                if (stop)
                    return;
                ++retries;
                std::this_thread::yield();
            }
            posted = sequence + 1;
        }
    });

    unsigned int expected = 0;
    unsigned int wrong = 0;
    unsigned int others = 0;
    const auto start = std::chrono::steady_clock::now();
    auto lastEvent = start;
    bool stalled = false;
    while (expected < floodTotal && std::chrono::steady_clock::now() - start < bound)
    {
        bool any = false;
        while (expected < floodTotal && window.pollEvent(event))
        {
            any = true;
            if (event.type != hx::Event::MouseButtonPressed && event.type != hx::Event::MouseButtonReleased)
            {
                ++others;
                continue;
            }
            const bool pressed = event.type == hx::Event::MouseButtonPressed;
            if (decode(event) != expected || pressed != ((expected & 1) == 0) ||
                event.mouseButton.button != hx::Mouse::Left)
            {
                if (wrong++ == 0)
                    ADD_FAILURE() << "event " << expected << " arrived as " << decode(event);
            }
            received = ++expected;
        }
        const auto now = std::chrono::steady_clock::now();
        if (any)
            lastEvent = now;
        else if (now - lastEvent > floodStall)
        {
            stalled = true;
            break;
        }
        // Waiting for the next post instead of asking again at once leaves the
        // Wine server, which both sides go through, to the producer.
        if (!any)
            MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLPOSTMESSAGE, MWMO_INPUTAVAILABLE);
    }
    phase = 2;
    stop = true;
    producer.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Anything left over would be a duplicate.
    unsigned int extra = 0;
    while (window.pollEvent(event))
        if (event.type == hx::Event::MouseButtonPressed || event.type == hx::Event::MouseButtonReleased)
            ++extra;

    std::printf("[run] %u of %u events in %.2f s, %llu refused posts retried, %u other events\n", expected,
                floodTotal, seconds, retries.load(), others);
    EXPECT_FALSE(stalled) << "no event for " << floodStall.count() << " s; " << progress();
    EXPECT_EQ(expected, floodTotal) << progress();
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(extra, 0u);
}

} // namespace
