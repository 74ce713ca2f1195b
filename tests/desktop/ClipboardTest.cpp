#include "DesktopSupport.hpp"

#include "support/ChildProcess.hpp"
#include "system/ErrCapture.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/window/Clipboard.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{

using hx::Clipboard;
using hx::String;
using namespace hxtest;

struct Text
{
    const char* what;
    String text;
};

std::vector<Text> texts()
{
    std::u32string big;
    // 1 MB of UTF-8, with a character of every length in it.
    while (big.size() < 300000)
        big += U"a\u00e9\u65e5\U0001F600";
    return {
        {"ASCII", String::fromUtf8("plain text, with\ttabs and\r\nlines")},
        {"CJK", String::fromUtf8("日本語のテキスト，中文")},
        {"emoji beyond the BMP", String::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x8E\x89 \xF4\x8F\xBF\xBD")},
        {"empty", String()},
        {"1 MB", String(std::basic_string<unsigned int>(big.begin(), big.end()))},
    };
}

TEST(Clipboard, RoundTripsInOneProcess)
{
    for (const Text& t : texts())
    {
        ASSERT_TRUE(Clipboard::setString(String("something else"))) << t.what;
        ASSERT_TRUE(Clipboard::setString(t.text)) << t.what;
        EXPECT_TRUE(Clipboard::getString() == t.text)
            << t.what << ": " << utf8(Clipboard::getString()).substr(0, 80);
    }
}

// What one process sets, another reads.
TEST(Clipboard, AChildProcessReadsWhatTheParentSet)
{
    const String text = String::fromUtf8("from the parent: Grüße \xF0\x9F\x98\x80");
    ASSERT_TRUE(Clipboard::setString(text));

    testsupport::ChildProcess child(L"clipboard-child");
    ASSERT_TRUE(child.start(testsupport::executableDirectory() + L"\\halvex-clipboard-child.exe"));
    EXPECT_EQ(child.waitForExit(10000), 0);
    const std::string output = child.readStandardOutput();
    EXPECT_EQ(output, utf8(text));
}

// The X side: other programs of the desktop read and set the same clipboard.
TEST(Clipboard, XProgramsReadWhatWeSetAndSetWhatWeRead)
{
    const String ours = String::fromUtf8("to X: 日本語 \xF0\x9F\x98\x80 é");
    ASSERT_TRUE(Clipboard::setString(ours));
    HostResult read;
    for (int i = 0; i < 20; ++i)
    {
        read = runOnHost("xclip -selection clipboard -o");
        if (read.output == utf8(ours))
            break;
        settle(100);
    }
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(hex(read.output), hex(utf8(ours)));

    const std::string theirs = "from X: Grüße – 中文 \xF0\x9F\x8E\x89";
    const std::string file = scratchPath("clip.txt");
    ASSERT_TRUE(writeFile(file, theirs));
    // xclip serves the selection until another program takes it, or 20 s.
    ASSERT_EQ(runOnHost("(timeout 20 xclip -quiet -selection clipboard -i " + file + " >/dev/null 2>&1 &)")
                  .exitCode,
              0);
    String got;
    for (int i = 0; i < 30 && utf8(got) != theirs; ++i)
    {
        settle(100);
        got = Clipboard::getString();
    }
    EXPECT_EQ(hex(utf8(got)), hex(theirs));
    // Ours again, which ends the xclip above.
    Clipboard::setString(String("done"));
    DeleteFileA(windowsPath(file).c_str());
}

// Held open by someone else for a second: each call gives up after its bound
// with the system's reason, and works again once the clipboard is free.
TEST(Clipboard, AClipboardHeldElsewhereFailsWithinTheBound)
{
    ASSERT_TRUE(Clipboard::setString(String("before")));
    std::atomic<bool> opened(false);
    std::thread holder([&opened] {
        HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
        opened = OpenClipboard(owner) != FALSE;
        Sleep(1000);
        CloseClipboard();
        DestroyWindow(owner);
    });
    while (!opened)
        Sleep(1);

    hxtest::ErrCapture capture;
    hx::Clock clock;
    EXPECT_FALSE(Clipboard::setString(String("during")));
    const float setTook = clock.restart().asSeconds();
    EXPECT_TRUE(Clipboard::getString().isEmpty());
    const float getTook = clock.getElapsedTime().asSeconds();
    // 100 ms of retries; far below the second the clipboard is held.
    EXPECT_GE(setTook, 0.09f);
    EXPECT_LT(setTook, 0.5f);
    EXPECT_LT(getTook, 0.5f);
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u) << capture.text();
    EXPECT_EQ(lines[0].rfind("Failed to set the clipboard: ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("Failed to set the clipboard: ").size()) << "the system's reason";
    EXPECT_EQ(lines[1].rfind("Failed to read the clipboard: ", 0), 0u) << lines[1];

    holder.join();
    EXPECT_TRUE(Clipboard::getString() == String("before"));
}

} // namespace
