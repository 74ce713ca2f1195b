/*
 * Tests a window's desktop side against the running system: file drops, fullscreen, re-creation,
 * the title and DPI changes. Most checks send or post a native message, or call the library, and
 * then read the result from Win32, from the window's events or, for the title, from the X server
 * through a host program. Posted messages and queued events arrive only when the window is polled,
 * so eventsOf is also called where its result is not needed. Two helpers measure settings that
 * should outlast a change: the frame limit and key repeat.
 */
#include "DesktopSupport.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/window/Window.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using hx::String;
using hx::Window;
using namespace hxtest;

// A drop as the shell makes it: DROPFILES, then the names, each ended by a
// zero, and one more zero.
HGLOBAL makeDrop(const std::vector<std::wstring>& names, POINT point)
{
    // The names "a" and "b" become a, zero, b, zero, zero: five characters.
    std::wstring list;
    for (const std::wstring& name : names)
        list += name + L'\0';
    list += L'\0';
    // GHND gives movable, zeroed memory, which has to be locked before it can be written. The size
    // is in bytes, hence the factor for wide characters.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    // An offset in bytes from the start of the structure; the names follow right after it.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = point;
    // The point is in client coordinates, which is why the test can expect it unchanged in the
    // event.
    drop->fNC = FALSE;
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    // The caller owns the block until it hands it over with a message.
    return block;
}

TEST(FileDrop, ADropGivesOneEventAndItsNamesEachDropItsOwn)
{
    Window window(hx::VideoMode(300, 200), "drop test");
    const std::vector<std::wstring> first = {L"C:\\drops\\Gr\u00fc\u00dfe.txt",
                                             L"C:\\drops\\\u65e5\u672c\u8a9e.png"};
    const std::vector<std::wstring> second = {L"C:\\drops\\\U0001F600.wav"};

    // Not accepted: the window is left alone.
    HGLOBAL ignored = makeDrop(first, {1, 2});
    ASSERT_TRUE(PostMessageW(window.getSystemHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(ignored), 0));
    EXPECT_TRUE(eventsOf(window, hx::Event::FilesDropped, 100).empty());
    // The window did not take this drop, so the test still owns the block. The polling above has
    // already let the message through.
    GlobalFree(ignored);

    window.setFileDropAccepted(true);
    // Both drops are queued before the first poll, so the names of one could be mixed up with the
    // other's.
    ASSERT_TRUE(PostMessageW(window.getSystemHandle(), WM_DROPFILES,
                             reinterpret_cast<WPARAM>(makeDrop(first, {12, 34})), 0));
    ASSERT_TRUE(PostMessageW(window.getSystemHandle(), WM_DROPFILES,
                             reinterpret_cast<WPARAM>(makeDrop(second, {56, 78})), 0));

    std::vector<hx::Event> drops;
    std::vector<std::vector<String>> names;
    hx::Event event;
    // Gives up after 50 rounds of 5 ms, about a quarter of a second.
    for (int i = 0; i < 50 && drops.size() < 2; ++i, Sleep(5))
        while (window.pollEvent(event))
            if (event.type == hx::Event::FilesDropped)
            {
                drops.push_back(event);
                // getDroppedFiles takes no event, so the names must be read before the next event
                // is polled.
                names.push_back(window.getDroppedFiles());
            }
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].fileDrop.count, 2u);
    EXPECT_EQ(drops[0].fileDrop.x, 12);
    EXPECT_EQ(drops[0].fileDrop.y, 34);
    ASSERT_EQ(names[0].size(), 2u);
    EXPECT_EQ(names[0][0].toWideString(), first[0]);
    EXPECT_EQ(names[0][1].toWideString(), first[1]);
    EXPECT_EQ(drops[1].fileDrop.count, 1u);
    EXPECT_EQ(drops[1].fileDrop.x, 56);
    ASSERT_EQ(names[1].size(), 1u);
    EXPECT_EQ(names[1][0].toWideString(), second[0]);
    // Nine characters for the folder, one for the emoji and four for the extension. In UTF-16 the
    // emoji takes two units, which would make 15.
    EXPECT_EQ(names[1][0].getSize(), 14u) << "the emoji is one code point";
}

// The low bits hold a repeat count of 1, bits 16 to 23 the scan code, and bit 30 the previous
// state. The message is sent, so the window has handled it before its events are read.
bool repeatedKeyGivesAnEvent(Window& window)
{
    // A key-down whose previous state was down: an auto-repeat.
    SendMessageW(window.getSystemHandle(), WM_KEYDOWN, 'A', 1 | (0x1E << 16) | (1 << 30));
    return !eventsOf(window, hx::Event::KeyPressed, 50).empty();
}

// The smallest of three frame intervals, which the limit holds from below.
double shortestFrame(Window& window)
{
    // Not timed: how long this call waits depends on what happened before it. It gives the first
    // measured frame a fresh start.
    window.display();
    double shortest = 1e9;
    for (int i = 0; i < 3; ++i)
    {
        hx::Clock clock;
        window.display();
        shortest = std::min(shortest, static_cast<double>(clock.getElapsedTime().asSeconds()));
    }
    return shortest;
}

TEST(WindowDesktop, FullscreenInPlaceKeepsTheNativeWindowAndItsSettings)
{
    Window window(hx::VideoMode(320, 240), "fullscreen test", hx::Style::Default);
    window.setPosition({150, 120});
    window.setFramerateLimit(20);
    window.setKeyRepeatEnabled(false);
    settle(50);
    HWND handle = window.getSystemHandle();
    RECT before = {};
    GetWindowRect(handle, &before);
    const LONG styleBefore = GetWindowLongW(handle, GWL_STYLE);

    window.setFullscreen(true);
    settle(50);
    EXPECT_EQ(window.getSystemHandle(), handle);
    RECT full = {};
    GetWindowRect(handle, &full);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(full.bottom, GetSystemMetrics(SM_CYSCREEN));
    // WS_CAPTION is made of two style bits, and both must be gone.
    EXPECT_EQ(GetWindowLongW(handle, GWL_STYLE) & WS_CAPTION, 0);
    // Called for its polling, so that the window has handled the resize before its size is read.
    eventsOf(window, hx::Event::Resized, 50);
    EXPECT_EQ(window.getSize(), hx::Vector2u(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));

    window.setFullscreen(false);
    settle(50);
    RECT after = {};
    GetWindowRect(handle, &after);
    EXPECT_TRUE(EqualRect(&before, &after))
        << after.left << "," << after.top << " " << after.right << "," << after.bottom;
    // The whole style is compared, so a bit lost on the way through fullscreen shows as well.
    EXPECT_EQ(GetWindowLongW(handle, GWL_STYLE), styleBefore);
    eventsOf(window, hx::Event::Resized, 50);
    EXPECT_EQ(window.getSize(), hx::Vector2u(320, 240));

    // A limit of 20 means 50 ms a frame; 5 ms are left for timer inaccuracy.
    EXPECT_GE(shortestFrame(window), 0.045) << "the frame limit of 20";
    EXPECT_FALSE(repeatedKeyGivesAnEvent(window)) << "key repeat stays off";
}

TEST(WindowDesktop, CreateKeepsWhatWasSetOnTheWindow)
{
    Window window(hx::VideoMode(200, 150), "first");
    window.setFramerateLimit(20);
    window.setKeyRepeatEnabled(false);
    window.setFileDropAccepted(true);
    HWND first = window.getSystemHandle();

    window.create(hx::VideoMode(240, 160), "second");
    // Another handle proves that the native window was replaced, so the settings below had to be
    // applied again.
    ASSERT_NE(window.getSystemHandle(), first);
    EXPECT_GE(shortestFrame(window), 0.045) << "the frame limit of 20";
    EXPECT_FALSE(repeatedKeyGivesAnEvent(window)) << "key repeat stays off";
    EXPECT_TRUE(GetWindowLongW(window.getSystemHandle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    // A new object starts from the defaults.
    Window fresh(hx::VideoMode(200, 150), "fresh");
    // Also shows that both helpers can give the opposite answer.
    EXPECT_LT(shortestFrame(fresh), 0.045);
    EXPECT_TRUE(repeatedKeyGivesAnEvent(fresh));
}

TEST(WindowDesktop, AUtf8TitleReadsBackFromXAsTheSameText)
{
    const char* title = "Grüße – 日本語 \xF0\x9F\x98\x80";
    Window window(hx::VideoMode(200, 150), String::fromUtf8(title));
    settle(100);
    // Wine keeps the X window's id as a property of the native window; without the property this
    // is 0.
    const auto xWindow =
        reinterpret_cast<UINT_PTR>(GetPropW(window.getSystemHandle(), L"__wine_x11_whole_window"));
    ASSERT_NE(xWindow, 0u) << "no X window behind the window";
    const HostResult name = runOnHost(hostTool("x_probe") + " title " + std::to_string(xWindow));
    ASSERT_EQ(name.exitCode, 0) << name.output;
    // The probe prints the title's bytes in hexadecimal, so no code page can change the text on
    // its way here.
    EXPECT_EQ(name.output, hex(title) + "\n");

    window.setTitle(String::fromUtf8(std::string_view("again: ß", 10)));
    settle(100);
    EXPECT_EQ(runOnHost(hostTool("x_probe") + " title " + std::to_string(xWindow)).output,
              hex("again: ß") + "\n");
}

TEST(WindowDesktop, DpiChangeAppliesTheSuggestedRectangleAndGivesOneEvent)
{
    Window window(hx::VideoMode(300, 200), "dpi test");
    EXPECT_FLOAT_EQ(window.getContentScale(), 1.f) << "a screen of 96 DPI";
    // Drops what creation may have queued, so that the count below covers the DPI change alone.
    eventsOf(window, hx::Event::ContentScaleChanged, 50);

    RECT suggested = {100, 80, 100 + 470, 80 + 330};
    // Sent rather than posted, because the message carries a pointer to a local rectangle that
    // must be valid while it is handled.
    SendMessageW(window.getSystemHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT now = {};
    GetWindowRect(window.getSystemHandle(), &now);
    EXPECT_TRUE(EqualRect(&now, &suggested))
        << now.left << "," << now.top << " " << now.right << "," << now.bottom;
    const std::vector<hx::Event> changes = eventsOf(window, hx::Event::ContentScaleChanged, 100);
    ASSERT_EQ(changes.size(), 1u);
    // 144 DPI against the standard 96 is a scale of 1.5.
    EXPECT_FLOAT_EQ(changes[0].contentScale.scale, 1.5f);
}

} // namespace
