// Faults provoked for real: each must end in the library's own message and an
// object that can still be used or destroyed safely. Suite "Faults".
#include "StressSupport.hpp"
#include "graphics/GLFixture.hpp"

#include "window/win32/WglContext.hpp"

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/window/Context.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/VideoMode.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// The thread still draws: a texture made now holds what was put in.
::testing::AssertionResult textureStillWorks()
{
    hx::Texture texture;
    if (!texture.create(2, 2))
        return ::testing::AssertionFailure() << "create failed";
    const std::vector<std::uint8_t> pixels(2 * 2 * 4, 0x42);
    texture.update(pixels.data());
    const hx::Image image = texture.copyToImage();
    if (image.getSize() != hx::Vector2u(2, 2) || image.getPixel(1, 1) != hx::Color(0x42, 0x42, 0x42, 0x42))
        return ::testing::AssertionFailure() << "read-back differs";
    return ::testing::AssertionSuccess();
}

// Whatever the window was, these must return without harm and report failure.
void expectHarmless(hx::RenderWindow& window)
{
    window.clear(hx::Color(1, 2, 3, 255));
    window.display();
    hx::Event event;
    while (window.pollEvent(event))
    {
    }
    EXPECT_FALSE(window.setActive(true));
    EXPECT_EQ(window.capture().getSize(), hx::Vector2u(0, 0));
}

TEST(Faults, PixelFormatThatCannotBeSet)
{
    hxtest::Watchdog watchdog("pixel format", 60s);
    hxtest::HostWindow host;
    hx::Context keeper;
    const HWND panel = host.panel(40, 30);
    ASSERT_NE(panel, nullptr);

    // A window takes one pixel format for life: give it another than the one
    // the library will choose, so that its SetPixelFormat is refused.
    const HDC dc = GetDC(panel);
    const int chosen = hx::priv::WglContext::selectBestPixelFormat(
        dc, hx::VideoMode::getDesktopMode().bitsPerPixel, hx::ContextSettings());
    PIXELFORMATDESCRIPTOR descriptor = {};
    const int count = DescribePixelFormat(dc, 1, sizeof(descriptor), &descriptor);
    int other = 0;
    for (int format = 1; format <= count && !other; ++format)
        if (format != chosen && DescribePixelFormat(dc, format, sizeof(descriptor), &descriptor) &&
            (descriptor.dwFlags & PFD_SUPPORT_OPENGL))
            other = format;
    ASSERT_NE(other, 0);
    ASSERT_TRUE(SetPixelFormat(dc, other, &descriptor));
    ReleaseDC(panel, dc);

    hxtest::ErrCapture errors;
    {
        hx::RenderWindow window(panel);
        const std::string text = errors.text();
        EXPECT_EQ(text.find("Failed to set pixel format for device context: "), 0u) << text;
        EXPECT_NE(text.find("Cannot create OpenGL context\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Failed to activate the window's context\n"), std::string::npos) << text;
        EXPECT_TRUE(window.isOpen());
        expectHarmless(window);
    }
    EXPECT_TRUE(textureStillWorks());
    DestroyWindow(panel);
}

TEST(Faults, ContextOnAWindowThatNoLongerExists)
{
    hxtest::Watchdog watchdog("stale handle", 60s);
    hxtest::HostWindow host;
    hx::Context keeper;
    const HWND panel = host.panel(40, 30);
    ASSERT_NE(panel, nullptr);
    DestroyWindow(panel);

    hxtest::ErrCapture errors;
    {
        // No device context can be had for it, so no context is created.
        hx::RenderWindow window(panel);
        EXPECT_NE(errors.text().find("Failed to activate the window's context\n"), std::string::npos)
            << errors.text();
        expectHarmless(window);
    }
    EXPECT_TRUE(textureStillWorks());
}

TEST(Faults, WindowDestroyedBehindItsBack)
{
    hxtest::Watchdog watchdog("destroyed window", 60s);
    hxtest::HostWindow host;
    hx::Context keeper;
    const HWND panel = host.panel(40, 30);
    ASSERT_NE(panel, nullptr);

    hxtest::ErrCapture errors;
    {
        hx::RenderWindow window(panel);
        ASSERT_TRUE(window.setActive(true));
        EXPECT_EQ(errors.text(), "");
        DestroyWindow(panel);
        hxtest::pumpMessages();

        window.clear(hx::Color(1, 2, 3, 255));
        window.display();
        window.setSize(hx::Vector2u(20, 20));
        hx::Event event;
        while (window.pollEvent(event))
        {
        }
        const hx::Image shot = window.capture();
        std::printf("[run] after DestroyWindow: capture %ux%u, messages: \"%s\"\n", shot.getSize().x,
                    shot.getSize().y, errors.text().c_str());
    }
    EXPECT_TRUE(textureStillWorks());
}

TEST(Faults, TextureOnAThreadWithNoContext)
{
    hxtest::Watchdog watchdog("texture thread", 60s);
    hx::Texture texture;
    ASSERT_TRUE(texture.create(4, 4));
    const std::vector<std::uint8_t> red(4 * 4 * 4, 0);
    std::vector<std::uint8_t> pixels = red;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 3] = 255;

    hxtest::ErrCapture errors;
    hx::Image seen;
    std::thread worker([&] {
        // Nothing was ever made current here; the texture must find a context
        // of its own that shares its name.
        texture.update(pixels.data());
        seen = texture.copyToImage();
        hx::Texture local;
        local.create(2, 2);
    });
    worker.join();

    ASSERT_EQ(seen.getSize(), hx::Vector2u(4, 4));
    EXPECT_EQ(seen.getPixel(3, 3), hx::Color(255, 0, 0, 255));
    EXPECT_EQ(texture.copyToImage().getPixel(0, 0), hx::Color(255, 0, 0, 255));
    EXPECT_EQ(errors.text(), "");
}

// The first texture and the first shader of a process run one-time queries in
// a temporary context; ending it must not leave the caller on another one.
// Each test runs in a process of its own, so these are the first.
TEST(Faults, FirstTextureAndShaderKeepTheCallersContext)
{
    hx::Context context(hx::ContextSettings(), 16, 16);
    ASSERT_TRUE(context.setActive(true));
    const HGLRC callers = wglGetCurrentContext();

    hx::Texture texture;
    ASSERT_TRUE(texture.create(4, 4));
    EXPECT_EQ(wglGetCurrentContext(), callers);

    hx::Shader shader;
    EXPECT_TRUE(shader.loadFromMemory("void main() { gl_FragColor = vec4(1.0); }", hx::Shader::Fragment));
    EXPECT_EQ(wglGetCurrentContext(), callers);
}

} // namespace
