#include "ExampleProcess.hpp"
#include "window/SyntheticInput.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace exampletest;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        // Text output on Windows ends lines with CR LF and getline removes only the LF: "a\r\nb"
        // gives "a" and "b". Empty lines are kept.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
    }
    return result;
}

TEST(InputExample, PrintsTheInputItReceivesAndSaysWhatIsAbsent)
{
    ExampleProcess example("input");
    ASSERT_TRUE(example.start({"--seconds", "60"}));
    HWND window = example.waitForWindow(L"halvex input", 20000);
    ASSERT_NE(window, nullptr);

    const LPARAM keyA = 1 | (static_cast<LPARAM>(MapVirtualKeyW('A', 0)) << 16);
    PostMessageW(window, WM_KEYDOWN, 'A', keyA);
    PostMessageW(window, WM_KEYUP, 'A', keyA | (1u << 30) | (1u << 31));
    // A character beyond ASCII, straight as the text message a keyboard
    // layout would produce.
    PostMessageW(window, WM_CHAR, 0xE9, 1);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 40));
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(41, 31));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(41, 31));
    POINT screen = {50, 60};
    ClientToScreen(window, &screen);
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)),
                 MAKELPARAM(screen.x, screen.y));
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(example.waitForExit(30000), 0) << example.standardError();

    const std::vector<std::string> printed = lines(example.standardOutput());
    // Wine here has no joystick and the library no sensor on Windows.
    ASSERT_GE(printed.size(), 2u) << example.standardOutput();
    EXPECT_EQ(printed[0], "joysticks: none connected (one plugged in later is reported)");
    EXPECT_EQ(printed[1], "sensors: none on this platform, so no sensor event will arrive");
    EXPECT_EQ(printed[2], "content scale: 1");

    // In the order posted; the window may add focus and mouse-tracking lines
    // of its own in between.
    const char* const expected[] = {
        "key pressed A", "key released A", "text U+00E9", "mouse moved to 40, 30", "mouse moved to 300, 40",
        // The real pointer's moves may come between, but
        // they cannot reach the top-right quarter.
        "cursor text", "mouse moved to 40, 30", "mouse button left pressed at 41, 31",
        "mouse button left released at 41, 31", "mouse wheel vertical -2 at 50, 60", "closed"};
    std::size_t next = 3;
    for (const char* line : expected)
    {
        while (next < printed.size() && printed[next] != line)
            ++next;
        EXPECT_LT(next, printed.size()) << "missing, or out of order: " << line << "\n"
                                        << example.standardOutput();
        next = next < printed.size() ? next + 1 : 3;
    }
    EXPECT_EQ(printed.back(), "closed");
    EXPECT_EQ(example.standardError(), "");
}

TEST(InputExample, KeysTakenByTheSystemMenuAreReleasedAndTheWindowRedrawn)
{
    ExampleProcess example("input");
    ASSERT_TRUE(example.start({"--seconds", "60"}));
    HWND window = example.waitForWindow(L"halvex input", 20000);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    Sleep(300);

    // Alt+Space opens the system menu over the client area; two Escapes close
    // the menu and leave the menu mode.
    hxtest::keyboardKey(VK_MENU, true);
    hxtest::keyboardKey(VK_SPACE, true);
    hxtest::keyboardKey(VK_SPACE, false);
    hxtest::keyboardKey(VK_MENU, false);
    Sleep(500);
    for (int i = 0; i < 2; ++i)
    {
        hxtest::keyboardKey(VK_ESCAPE, true);
        hxtest::keyboardKey(VK_ESCAPE, false);
        Sleep(300);
    }

    // Where the menu was: the clear colour again, not the menu's image.
    POINT where = {20, 20};
    ClientToScreen(window, &where);
    HDC screen = GetDC(nullptr);
    const COLORREF pixel = GetPixel(screen, where.x, where.y);
    ReleaseDC(nullptr, screen);

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(example.waitForExit(30000), 0) << example.standardError();
    const std::string output = example.standardOutput();
    EXPECT_NE(output.find("key pressed LeftAlt"), std::string::npos) << output;
    EXPECT_NE(output.find("key released LeftAlt"), std::string::npos) << output;
    EXPECT_NE(output.find("key released Space"), std::string::npos) << output;
    EXPECT_NE(output.find("key released Escape (its press went to the system menu)"), std::string::npos)
        << output;
    EXPECT_EQ(pixel, RGB(24, 32, 40)) << std::hex << pixel;
}

// Typed text goes to the clipboard with Ctrl+C, and Ctrl+V pastes, through
// real key presses, which the keyboard turns into control characters.
TEST(InputExample, CopiesTheTypedTextAndPastesTheClipboard)
{
    ExampleProcess example("input");
    ASSERT_TRUE(example.start({"--seconds", "60"}));
    HWND window = example.waitForWindow(L"halvex input", 20000);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CHAR, 'h', 1);
    PostMessageW(window, WM_CHAR, 0xE9, 1);

    auto printedLine = [&example](const std::string& line) {
        for (int i = 0; i < 100; ++i, Sleep(20))
            if (example.standardOutput().find(line + "\n") != std::string::npos ||
                example.standardOutput().find(line + "\r\n") != std::string::npos)
                return true;
        return false;
    };

    // Another test's window may take the focus; the keys then go there.
    auto pressUntilPrinted = [&](WORD key, const std::string& line) {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            SetForegroundWindow(window);
            Sleep(100);
            hxtest::keyboardKey(VK_CONTROL, true);
            hxtest::keyboardKey(key, true);
            hxtest::keyboardKey(key, false);
            hxtest::keyboardKey(VK_CONTROL, false);
            if (printedLine(line))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(pressUntilPrinted('C', "copied: h\xC3\xA9")) << example.standardOutput();
    EXPECT_TRUE(pressUntilPrinted('V', "pasted: h\xC3\xA9")) << example.standardOutput();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(example.waitForExit(30000), 0);
}

} // namespace
