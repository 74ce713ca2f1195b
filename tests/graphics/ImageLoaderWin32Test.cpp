#include <halvex/graphics/Image.hpp>

#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace
{

using hxtest::ErrCapture;

// A write that fails after the file opened: the far end of a pipe goes away
// as soon as we connect, so the encoded bytes have nowhere to go.
TEST(ImageSave, FailedWriteIsASaveFailure)
{
    for (const char* extension : {"png", "bmp", "jpg"})
    {
        const std::string name =
            "\\\\.\\pipe\\hx-image-" + std::to_string(GetCurrentProcessId()) + "." + extension;
        HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1, 1,
                                       0, nullptr);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
        HANDLE closer = CreateThread(
            nullptr, 0,
            [](LPVOID server) -> DWORD {
                ConnectNamedPipe(static_cast<HANDLE>(server), nullptr);
                CloseHandle(static_cast<HANDLE>(server));
                return 0;
            },
            pipe, 0, nullptr);
        ASSERT_NE(closer, nullptr);

        hx::Image noise;
        noise.create(256, 256);
        unsigned int seed = 7;
        for (unsigned int y = 0; y < 256; ++y)
            for (unsigned int x = 0; x < 256; ++x)
            {
                seed = seed * 1103515245u + 12345u;
                noise.setPixel(x, y, hx::Color(seed >> 24, seed >> 16, seed >> 8, 255));
            }
        ErrCapture capture;
        EXPECT_FALSE(noise.saveToFile(name)) << extension;
        // The system says why the write failed.
        const std::string message = capture.take();
        const std::string expected = "Failed to save image \"" + name + "\". Reason: Unable to write file: ";
        EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
        EXPECT_GT(message.size(), expected.size() + 1) << message;
        WaitForSingleObject(closer, INFINITE);
        CloseHandle(closer);
    }
}

} // namespace
