/*
 * Starts the demo as a separate process for each test and judges it from outside, by its window
 * styles and sizes, its exit code and its error text. The window tests share one order: copy the
 * pictures, start, wait for the host window, post messages to it or its button, then wait for the
 * exit code. The picture tests leave files out on purpose and expect the process to end by itself.
 * Each DemoProcess is a local, so its destructor cleans up even when an ASSERT leaves the test
 * early.
 */
#include "DemoProcess.hpp"

#include <gtest/gtest.h>

namespace
{

using demotest::DemoProcess;

// A hung demo must fail the test, not the suite's time-out.
const DWORD startTimeout = 20000;
// When it runs out, waitForExit kills the demo and returns -1, so a hang shows as a failed
// comparison with 0.
const DWORD exitTimeout = 10000;

HWND findButton(HWND host)
{
    // FindWindowExW looks at direct children only and needs both class and title to match.
    return FindWindowExW(host, nullptr, L"BUTTON", L"Quit");
}

TEST(DemoHost, WindowLayout)
{
    DemoProcess demo(L"layout");
    // The demo runs with the test's directory as its current one and opens its pictures by
    // relative path, so they must be there before start.
    demo.copyResource(L"image1.jpg");
    demo.copyResource(L"image2.jpg");
    ASSERT_TRUE(demo.start());
    HWND host = demo.waitForHostWindow(startTimeout);
    ASSERT_NE(host, nullptr);

    const LONG style = GetWindowLongW(host, GWL_STYLE);
    EXPECT_EQ(style & (WS_VISIBLE | WS_SYSMENU), WS_VISIBLE | WS_SYSMENU);
    // The mask picks out just the styles that must be absent; other bits the system may set do not
    // matter.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0);
    RECT bounds;
    GetWindowRect(host, &bounds);
    // GetWindowRect measures the whole window, frame and caption included, not the client area.
    EXPECT_EQ(bounds.right - bounds.left, 660);
    EXPECT_EQ(bounds.bottom - bounds.top, 520);

    HWND button = findButton(host);
    ASSERT_NE(button, nullptr);
    // The count comes first because the loop below would pass without checking anything if there
    // were no panels.
    EXPECT_EQ(demotest::countChildren(host, L"STATIC"), 2);
    for (HWND child = FindWindowExW(host, nullptr, L"STATIC", nullptr); child;
         child = FindWindowExW(host, child, L"STATIC", nullptr))
    {
        EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS),
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
        RECT panel;
        GetWindowRect(child, &panel);
        EXPECT_EQ(panel.right - panel.left, 300);
        EXPECT_EQ(panel.bottom - panel.top, 400);
    }

    PostMessageW(host, WM_CLOSE, 0, 0);
    EXPECT_EQ(demo.waitForExit(exitTimeout), 0);
}

TEST(DemoHost, QuitButtonEndsWithZero)
{
    DemoProcess demo(L"quit");
    demo.copyResource(L"image1.jpg");
    demo.copyResource(L"image2.jpg");
    ASSERT_TRUE(demo.start());
    HWND host = demo.waitForHostWindow(startTimeout);
    ASSERT_NE(host, nullptr);
    HWND button = findButton(host);
    ASSERT_NE(button, nullptr);

    // BM_CLICK goes through the button's own press and release, which then
    // notifies the host with WM_COMMAND carrying the button's handle.
    PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(demo.waitForExit(exitTimeout), 0);
    // Windows destroys a process's windows when it ends, so the old handle must no longer name
    // one.
    EXPECT_FALSE(IsWindow(host));
}

TEST(DemoHost, CloseMessageEndsWithZero)
{
    DemoProcess demo(L"close");
    demo.copyResource(L"image1.jpg");
    demo.copyResource(L"image2.jpg");
    ASSERT_TRUE(demo.start());
    HWND host = demo.waitForHostWindow(startTimeout);
    ASSERT_NE(host, nullptr);

    PostMessageW(host, WM_CLOSE, 0, 0);
    EXPECT_EQ(demo.waitForExit(exitTimeout), 0);
}

TEST(DemoHost, OtherCommandsDoNotEndIt)
{
    DemoProcess demo(L"command");
    demo.copyResource(L"image1.jpg");
    demo.copyResource(L"image2.jpg");
    ASSERT_TRUE(demo.start());
    HWND host = demo.waitForHostWindow(startTimeout);
    ASSERT_NE(host, nullptr);

    // A menu or accelerator command carries lParam 0; another control's handle
    // is not the button's either.
    PostMessageW(host, WM_COMMAND, MAKEWPARAM(1, 0), 0);
    // BN_CLICKED makes this look like a real button notification, so only the handle in lParam
    // tells it from the Quit button.
    HWND panel = FindWindowExW(host, nullptr, L"STATIC", nullptr);
    PostMessageW(host, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), reinterpret_cast<LPARAM>(panel));
    // Both are handled before the next frame; a reply to a sent message proves it.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(host, WM_NULL, 0, 0, SMTO_NORMAL, exitTimeout, &ignored));
    // A demo that wrongly took a command as its button would need a moment to shut down; checking
    // at once could still find it running.
    Sleep(300);
    EXPECT_TRUE(demo.isRunning());
    EXPECT_TRUE(IsWindow(host));

    // Quitting normally afterwards shows that the demo still reacts to its button.
    PostMessageW(findButton(host), BM_CLICK, 0, 0);
    EXPECT_EQ(demo.waitForExit(exitTimeout), 0);
}

TEST(DemoHost, MissingPicturesEndWithOne)
{
    struct Case
    {
        const wchar_t* name;
        // Null copies no picture at all.
        const wchar_t* present;
        const wchar_t* expectedMessage;
        const wchar_t* unexpectedMessage;
    };
    // With both missing, only the first picture's line appears: the second is
    // never opened once the first has failed.
    const Case cases[] = {
        {L"none", nullptr, L"Failed to load image \"resources/image1.jpg\"", L"image2.jpg"},
        {L"first", L"image2.jpg", L"Failed to load image \"resources/image1.jpg\"", L"image2.jpg"},
        {L"second", L"image1.jpg", L"Failed to load image \"resources/image2.jpg\"", L"image1.jpg"},
    };
    for (const Case& c : cases)
    {
        DemoProcess demo(std::wstring(L"missing-") + c.name);
        if (c.present)
            demo.copyResource(c.present);
        ASSERT_TRUE(demo.start());
        // The longer start time-out applies, as the wait covers the whole run from launch to
        // failure.
        EXPECT_EQ(demo.waitForExit(startTimeout), 1) << c.name;
        const std::wstring& error = demo.getStandardError();
        EXPECT_NE(error.find(c.expectedMessage), std::wstring::npos) << c.name;
        // In the case "second", image1.jpg loads, so its name must not appear among the errors.
        EXPECT_EQ(error.find(c.unexpectedMessage), std::wstring::npos) << c.name;
    }
}

} // namespace
