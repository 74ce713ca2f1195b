#include "WindowFixture.hpp"

#include <halvex/window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using hxtest::CreatedWindow;
using hxtest::keyFlags;
using hxtest::point;
using hxtest::takeEvents;
using Strings = std::vector<std::string>;

// Builds the text form of a key event without modifiers, such as "KeyPressed 0" for code 0.
std::string key(const char* kind, int code)
{
    return std::string(kind) + " " + std::to_string(code);
}

TEST(EventTranslation, KeyMessagesOfEveryFormCarryTheMappedKey)
{
    struct KeyCase
    {
        WPARAM virtualKey;
        unsigned int scanCode;
        bool extended;
        hx::Keyboard::Key expected;
    };
    const KeyCase cases[] = {
        {'Q', 0x10, false, hx::Keyboard::Q},
        {VK_CONTROL, 0x1D, true, hx::Keyboard::RightControl},
        {VK_CAPITAL, 0x3A, false, hx::Keyboard::Unknown},
    };
    CreatedWindow window;
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "virtual key 0x" << std::hex << c.virtualKey);
        SendMessageW(window.hwnd(), WM_KEYDOWN, c.virtualKey, keyFlags(c.scanCode, c.extended));
        SendMessageW(window.hwnd(), WM_KEYUP, c.virtualKey, keyFlags(c.scanCode, c.extended, false, true));
        // The system-key forms translate the same way.
        SendMessageW(window.hwnd(), WM_SYSKEYDOWN, c.virtualKey, keyFlags(c.scanCode, c.extended));
        SendMessageW(window.hwnd(), WM_SYSKEYUP, c.virtualKey, keyFlags(c.scanCode, c.extended, false, true));
        EXPECT_EQ(takeEvents(*window),
                  (Strings{key("KeyPressed", c.expected), key("KeyReleased", c.expected),
                           key("KeyPressed", c.expected), key("KeyReleased", c.expected)}));
    }
}

TEST(EventTranslation, LeftShiftIsTheSystemsLeftShiftScanCode)
{
    // Whatever the keyboard layout says the left key's scan code is.
    const UINT left = MapVirtualKeyW(VK_LSHIFT, MAPVK_VK_TO_VSC);
    ASSERT_NE(left, 0u);
    CreatedWindow window;
    SendMessageW(window.hwnd(), WM_KEYDOWN, VK_SHIFT, keyFlags(left));
    // Any scan code other than the left key's counts as the right Shift, which left + 1 stands
    // for.
    SendMessageW(window.hwnd(), WM_KEYDOWN, VK_SHIFT, keyFlags(left + 1));
    SendMessageW(window.hwnd(), WM_KEYDOWN, VK_SHIFT,
                 keyFlags(left, true)); // the extended bit does not matter
    EXPECT_EQ(takeEvents(*window), (Strings{key("KeyPressed", hx::Keyboard::LeftShift),
                                            key("KeyPressed", hx::Keyboard::RightShift),
                                            key("KeyPressed", hx::Keyboard::LeftShift)}));
}

// Changes the system's real keyboard state, which messages sent straight to a window do not do.
// Keys pressed this way stay down until a second call releases them.
void sendKeys(std::initializer_list<WORD> keys, bool up)
{
    std::vector<INPUT> inputs;
    for (WORD virtualKey : keys)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    // One call passes the whole batch, so other input cannot slip in between its keys.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Under Wine, a window's activation reaching the display syncs the keyboard
// state with the display's, where no key is down: it would undo keys sent
// before it arrives, which on a loaded machine can be late. So the new window's
// messages are handled for a while first, and what they queued is dropped.
void letActivationArrive(CreatedWindow& window)
{
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < 200)
    {
        // PM_NOREMOVE leaves posted messages in the queue, but the call still delivers messages
        // that were sent to the window, which is what lets the activation through.
        PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE);
        Sleep(10);
    }
    takeEvents(*window);
}

// The key presses among the events, letters only.
Strings letterPresses(const Strings& events)
{
    Strings presses;
    for (const std::string& event : events)
    {
        const std::string prefix = "KeyPressed ";
        if (event.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int code = std::atoi(event.c_str() + prefix.size());
        if (code >= hx::Keyboard::A && code <= hx::Keyboard::Z)
            presses.push_back(event);
    }
    return presses;
}

TEST(EventTranslation, ModifiersAreThoseThatCameWithTheKeyEvenWhenTheThreadIsLate)
{
    // Ctrl+A, Shift+B, Alt+C and a plain D, typed while the window's thread
    // is held: by the time it handles them, every key is up again.
    const Strings expected = {
        key("KeyPressed", hx::Keyboard::A) + " control", key("KeyPressed", hx::Keyboard::B) + " shift",
        key("KeyPressed", hx::Keyboard::C) + " alt", key("KeyPressed", hx::Keyboard::D)};
    // A late activation can still undo the first keys; a fault of the
    // translation shows in every attempt.
    std::vector<Strings> attempts;
    while (attempts.size() < 3 && (attempts.empty() || attempts.back() != expected))
    {
        CreatedWindow window;
        window->pumping = true;
        letActivationArrive(window);
        for (const WORD modifier : {WORD(VK_LCONTROL), WORD(VK_LSHIFT), WORD(VK_LMENU), WORD(0)})
        {
            const WORD letter = modifier == VK_LCONTROL ? 'A'
                                : modifier == VK_LSHIFT ? 'B'
                                : modifier              ? 'C'
                                                        : 'D';
            if (modifier)
                sendKeys({modifier}, false);
            sendKeys({letter}, false);
            sendKeys({letter}, true);
            if (modifier)
                sendKeys({modifier}, true);
        }
        Sleep(300);
        // One poll takes what fits in its budget: poll until one brings nothing.
        Strings events;
        for (Strings more = takeEvents(*window); !more.empty(); more = takeEvents(*window))
            events.insert(events.end(), more.begin(), more.end());
        attempts.push_back(letterPresses(events));
    }
    EXPECT_EQ(attempts.back(), expected) << "after " << attempts.size() << " attempts; the first gave "
                                         << ::testing::PrintToString(attempts.front());
}

// Holding a key produces further key-down and character messages. With repetition off, only the
// first of each may come through, and the release is reported either way.
TEST(EventTranslation, RepeatedKeyDownsAndCharactersAreDroppedOnlyWithRepetitionOff)
{
    CreatedWindow window;
    // One press and three repeats, each with its character, and a release: nine events with
    // repetition on, three with it off.
    const auto sendHeldKey = [&] {
        SendMessageW(window.hwnd(), WM_KEYDOWN, 'Q', keyFlags(0x10));
        SendMessageW(window.hwnd(), WM_CHAR, 'q', keyFlags(0x10));
        for (int i = 0; i < 3; ++i)
        {
            SendMessageW(window.hwnd(), WM_KEYDOWN, 'Q', keyFlags(0x10, false, true));
            SendMessageW(window.hwnd(), WM_CHAR, 'q', keyFlags(0x10, false, true));
        }
        SendMessageW(window.hwnd(), WM_KEYUP, 'Q', keyFlags(0x10, false, false, true));
    };
    const std::string pressed = key("KeyPressed", hx::Keyboard::Q);
    // Text events are written in hexadecimal, and 'q' is 0x71.
    const std::string text = "TextEntered 71";

    sendHeldKey();
    EXPECT_EQ(takeEvents(*window), (Strings{pressed, text, pressed, text, pressed, text, pressed, text,
                                            key("KeyReleased", hx::Keyboard::Q)}));

    window->setKeyRepeatEnabled(false);
    sendHeldKey();
    EXPECT_EQ(takeEvents(*window), (Strings{pressed, text, key("KeyReleased", hx::Keyboard::Q)}));
}

// Characters outside the basic plane arrive as two messages, so the high half has to be remembered
// between them. A low half with nothing to pair with gives no event.
TEST(EventTranslation, CharactersJoinSurrogatePairsAndDropUnpairedLowHalves)
{
    CreatedWindow window;
    const auto sendChar = [&](WPARAM unit) { SendMessageW(window.hwnd(), WM_CHAR, unit, keyFlags(0)); };

    sendChar(0xD83D);
    EXPECT_EQ(takeEvents(*window), Strings{}); // half a character is no event yet
    sendChar(0xDE00);
    sendChar(L'a');
    sendChar(0xE9);
    sendChar(0xDE00); // its high half was used up by the pair above
    // This pair is the upper limit: 0x10000 + (0x3FF << 10) + 0x3FF is 0x10FFFF.
    sendChar(0xDBFF);
    sendChar(0xDFFF);
    // The pair D800 and DC00 is the lowest possible and gives 0x10000, even though the 'b' was
    // reported in between.
    sendChar(0xD800);
    sendChar(L'b'); // the high half stays pending across it
    sendChar(0xDC00);
    EXPECT_EQ(takeEvents(*window), (Strings{"TextEntered 1f600", "TextEntered 61", "TextEntered e9",
                                            "TextEntered 10ffff", "TextEntered 62", "TextEntered 10000"}));
}

// One notch is 120 units. A vertical turn gives two events, one with whole notches and one with
// the fraction, while a horizontal one gives just the second kind.
TEST(EventTranslation, WheelNotchesAndFractionsInClientCoordinates)
{
    CreatedWindow window;
    POINT origin = {0, 0};
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so the client
    // origin is added here and the events must have it taken off again.
    ClientToScreen(window.hwnd(), &origin);
    const LPARAM at = point(origin.x + 10, origin.y + 20);

    SendMessageW(window.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at);
    // The distance sits in the upper 16 bits and has to be read as signed; taken as unsigned, -120
    // would be 65416.
    SendMessageW(window.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), at);
    // Half a notch becomes 0 in whole notches, yet that event is still reported.
    SendMessageW(window.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 60), at);
    // -300 / 120 is -2.5, which the whole-notch event cuts toward zero to -2. The pointer lies 5
    // pixels left of the client area, so x must come out as -5.
    SendMessageW(window.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-300)),
                 point(origin.x - 5, origin.y));
    SendMessageW(window.hwnd(), WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), at);
    SendMessageW(window.hwnd(), WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), at);
    EXPECT_EQ(takeEvents(*window), (Strings{
                                       "MouseWheelMoved 1 at 10,20",
                                       "MouseWheelScrolled 0 1 at 10,20",
                                       "MouseWheelMoved -1 at 10,20",
                                       "MouseWheelScrolled 0 -1 at 10,20",
                                       "MouseWheelMoved 0 at 10,20",
                                       "MouseWheelScrolled 0 0.5 at 10,20",
                                       "MouseWheelMoved -2 at -5,0",
                                       "MouseWheelScrolled 0 -2.5 at -5,0",
                                       // Tilting to the right scrolls negative.
                                       "MouseWheelScrolled 1 -1 at 10,20",
                                       "MouseWheelScrolled 1 0.5 at 10,20",
                                   }));
}

// Coordinates are packed as two signed 16-bit halves and go negative when the pointer is outside
// the window. Several events use negative values, and the last one uses both ends of the range.
TEST(EventTranslation, ButtonsWithSignedCoordinates)
{
    CreatedWindow window;
    const HWND h = window.hwnd();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, point(1, 2));
    SendMessageW(h, WM_LBUTTONUP, 0, point(-3, 4));
    SendMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, point(5, -6));
    SendMessageW(h, WM_RBUTTONUP, 0, point(7, 8));
    SendMessageW(h, WM_MBUTTONDOWN, MK_MBUTTON, point(9, 10));
    SendMessageW(h, WM_MBUTTONUP, 0, point(11, 12));
    // Both extra buttons share one message, and the upper half of wParam says which of them it
    // was.
    SendMessageW(h, WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), point(13, 14));
    SendMessageW(h, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), point(15, 16));
    SendMessageW(h, WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), point(17, 18));
    SendMessageW(h, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), point(-32768, 32767));
    // A press may have given this window the capture, and a later test requires that no window
    // holds it when it starts.
    if (GetCapture() == h)
        ReleaseCapture();
    EXPECT_EQ(takeEvents(*window), (Strings{
                                       "MouseButtonPressed 0 at 1,2",
                                       "MouseButtonReleased 0 at -3,4",
                                       "MouseButtonPressed 1 at 5,-6",
                                       "MouseButtonReleased 1 at 7,8",
                                       "MouseButtonPressed 2 at 9,10",
                                       "MouseButtonReleased 2 at 11,12",
                                       "MouseButtonPressed 3 at 13,14",
                                       "MouseButtonReleased 3 at 15,16",
                                       "MouseButtonPressed 4 at 17,18",
                                       "MouseButtonReleased 4 at -32768,32767",
                                   }));
}

// Entering and leaving are worked out from the positions of successive moves. A position equal to
// the width or height still counts as inside, and one pixel further is outside. The MouseEntered
// or MouseLeft event comes before the move that caused it, and moves outside are reported as well.
TEST(EventTranslation, EnteringAndLeavingCountTheRightAndBottomEdgesInside)
{
    CreatedWindow window;
    const HWND h = window.hwnd();
    // The real client size is used because the expected border lies exactly on it.
    const hx::Vector2<unsigned int> size = window->getSize();
    const int w = static_cast<int>(size.x);
    const int ht = static_cast<int>(size.y);

    SendMessageW(h, WM_MOUSEMOVE, 0, point(w, ht)); // enters on the corner
    SendMessageW(h, WM_MOUSEMOVE, 0, point(0, 0));
    SendMessageW(h, WM_MOUSEMOVE, 0, point(w + 1, 0)); // leaves to the right
    SendMessageW(h, WM_MOUSEMOVE, 0, point(w + 2, 0));
    SendMessageW(h, WM_MOUSEMOVE, 0, point(3, ht)); // back in on the bottom edge
    SendMessageW(h, WM_MOUSEMOVE, 0, point(3, ht + 1));
    SendMessageW(h, WM_MOUSEMOVE, 0, point(3, 3));
    SendMessageW(h, WM_MOUSEMOVE, 0, point(-1, 3));
    SendMessageW(h, WM_MOUSEMOVE, 0, point(3, 3));
    // The system's own notice ends the stay without a move, so MouseLeft stands alone here.
    SendMessageW(h, WM_MOUSELEAVE, 0, 0);
    SendMessageW(h, WM_MOUSELEAVE, 0, 0); // not inside any more: nothing
    const std::string moved = "MouseMoved ";
    EXPECT_EQ(takeEvents(*window), (Strings{
                                       "MouseEntered",
                                       moved + std::to_string(w) + "," + std::to_string(ht),
                                       "MouseMoved 0,0",
                                       "MouseLeft",
                                       moved + std::to_string(w + 1) + ",0",
                                       moved + std::to_string(w + 2) + ",0",
                                       "MouseEntered",
                                       "MouseMoved 3," + std::to_string(ht),
                                       "MouseLeft",
                                       "MouseMoved 3," + std::to_string(ht + 1),
                                       "MouseEntered",
                                       "MouseMoved 3,3",
                                       "MouseLeft",
                                       "MouseMoved -1,3",
                                       "MouseEntered",
                                       "MouseMoved 3,3",
                                       "MouseLeft",
                                   }));
}

// A native window whose own procedure takes WM_WINDOWPOSCHANGED for itself, so
// that no WM_SIZE ever follows a change of its size.
LRESULT CALLBACK keepsPositionChanges(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling of this message is what sends WM_SIZE, so answering it here holds
    // WM_SIZE back.
    if (message == WM_WINDOWPOSCHANGED)
        return 0;
    return DefWindowProcW(handle, message, wParam, lParam);
}

// Checks that the border used for entering and leaving matches the current client area, both for a
// window the library created and for a foreign one it was attached to. The foreign window gets no
// WM_SIZE, so a size remembered from that message alone would go stale there.
TEST(EventTranslation, PointerTrackingFollowsTheClientAreaThroughEveryResize)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = keepsPositionChanges;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"KeepsPositionChanges";
    RegisterClassW(&windowClass);
    const HWND native = CreateWindowExW(0, L"KeepsPositionChanges", L"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48,
                                        NULL, NULL, GetModuleHandleW(NULL), NULL);
    ASSERT_NE(native, nullptr);
    CreatedWindow created;
    // This object works on a window it did not create, so the test destroys that window itself at
    // the end.
    std::unique_ptr<hx::priv::WindowImpl> adopted(hx::priv::WindowImpl::create(native));

    // Each resize drains what it queued (a created window reports Resized).
    const auto resize = [](HWND h, hx::priv::WindowImpl& window, int width, int height, UINT extraFlags) {
        SetWindowPos(h, NULL, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | extraFlags);
        takeEvents(window);
    };
    // Expects the pointer to be outside at the start and leaves it outside again, which allows one
    // call after another. The corner must count as inside and the pixel to its right as outside.
    const auto edgeThenBeyond = [](HWND h, hx::priv::WindowImpl& window) {
        RECT area;
        GetClientRect(h, &area);
        SendMessageW(h, WM_MOUSEMOVE, 0, point(area.right, area.bottom));
        SendMessageW(h, WM_MOUSEMOVE, 0, point(area.right + 1, area.bottom));
        const std::string corner = std::to_string(area.right) + "," + std::to_string(area.bottom);
        const std::string beyond = std::to_string(area.right + 1) + "," + std::to_string(area.bottom);
        return takeEvents(window) ==
               Strings{"MouseEntered", "MouseMoved " + corner, "MouseLeft", "MouseMoved " + beyond};
    };

    const std::pair<HWND, hx::priv::WindowImpl*> targets[] = {{created.hwnd(), &*created},
                                                              {native, adopted.get()}};
    for (const auto& [h, window] : targets)
    {
        const char* which = h == native ? "adopted" : "created";
        // Growing and shrinking catch different errors. With a stale smaller size the new corner
        // would not count as entered, and with a stale larger one the step beyond it would not
        // count as leaving.
        resize(h, *window, 400, 300, 0);
        EXPECT_TRUE(edgeThenBeyond(h, *window)) << which << ", larger";
        resize(h, *window, 120, 90, 0);
        EXPECT_TRUE(edgeThenBeyond(h, *window)) << which << ", smaller";
        // A new frame changes the client area inside an unchanged window rectangle.
        SetWindowLongW(h, GWL_STYLE, GetWindowLongW(h, GWL_STYLE) ^ WS_CAPTION);
        // SWP_FRAMECHANGED makes the system apply the toggled caption. The outer size stays 120 by
        // 90, so the client area is all that differs.
        resize(h, *window, 120, 90, SWP_FRAMECHANGED);
        EXPECT_TRUE(edgeThenBeyond(h, *window)) << which << ", new frame";
    }

    // The order matters: the object lets go of the window before it is destroyed, and the class
    // can be unregistered only once no window uses it.
    adopted.reset();
    DestroyWindow(native);
    UnregisterClassW(L"KeepsPositionChanges", GetModuleHandleW(NULL));
}

TEST(EventTranslation, APressCapturesThePointerUntilTheLastButtonIsUp)
{
    // The other window first: creating one takes the focus from the one before.
    CreatedWindow other;
    CreatedWindow window;
    const HWND h = window.hwnd();
    ASSERT_EQ(GetCapture(), nullptr);

    SendMessageW(h, WM_MOUSEMOVE, 0, point(5, 5));
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, point(5, 5));
    EXPECT_EQ(GetCapture(), h); // at the press, before any move
    SendMessageW(h, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, point(5, 5));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, point(-40, -50)); // dragged outside
    EXPECT_EQ(GetCapture(), h);
    SendMessageW(h, WM_LBUTTONUP, MK_RBUTTON, point(-40, -50));
    EXPECT_EQ(GetCapture(), h); // one button is still down
    SendMessageW(h, WM_RBUTTONUP, 0, point(-40, -50));
    EXPECT_EQ(GetCapture(), nullptr);

    // Capture taken by another window while a button is down: its release
    // will go there, so it is reported here, where the pointer was last seen.
    SendMessageW(h, WM_MBUTTONDOWN, MK_MBUTTON, point(7, 8));
    SetCapture(other.hwnd());
    ReleaseCapture();

    // A move with a button held captures too, and a move never takes the
    // capture away from another window.
    for (WPARAM button : {WPARAM(MK_RBUTTON), WPARAM(MK_MBUTTON), WPARAM(MK_XBUTTON1), WPARAM(MK_XBUTTON2)})
    {
        SendMessageW(h, WM_MOUSEMOVE, button | MK_SHIFT, point(5, 5));
        EXPECT_EQ(GetCapture(), h) << "button flag " << button;
        SetCapture(other.hwnd());
        SendMessageW(h, WM_MOUSEMOVE, 0, point(5, 5));
        EXPECT_EQ(GetCapture(), other.hwnd()) << "button flag " << button;
        ReleaseCapture();
    }

    EXPECT_EQ(takeEvents(*window),
              (Strings{"MouseEntered", "MouseMoved 5,5", "MouseButtonPressed 0 at 5,5",
                       "MouseButtonPressed 1 at 5,5", "MouseLeft", "MouseMoved -40,-50",
                       "MouseButtonReleased 0 at -40,-50", "MouseButtonReleased 1 at -40,-50",
                       "MouseButtonPressed 2 at 7,8", "MouseButtonReleased 2 at 7,8", "MouseEntered",
                       "MouseMoved 5,5", "MouseMoved 5,5", "MouseMoved 5,5", "MouseMoved 5,5",
                       "MouseMoved 5,5", "MouseMoved 5,5", "MouseMoved 5,5", "MouseMoved 5,5"}));
}

// While the user drags the border, sizes are held back and reported once at the end. Otherwise a
// Resized event is sent only when the size differs from the last one reported.
TEST(EventTranslation, ResizedOncePerDragAndNeverForMinimiseOrSameSize)
{
    CreatedWindow window(hx::VideoMode(200, 150), hx::Style::Default);
    const HWND h = window.hwnd();

    // A plain resize reports at once; setting the same size again reports nothing.
    window->setSize({300, 200});
    window->setSize({300, 200});
    EXPECT_EQ(takeEvents(*window), Strings{"Resized 300x200"});

    // These two messages are what the system sends around a drag. The three sizes between them
    // lead to one event with the last of them.
    SendMessageW(h, WM_ENTERSIZEMOVE, 0, 0);
    window->setSize({320, 210});
    window->setSize({340, 220});
    window->setSize({360, 230});
    EXPECT_EQ(takeEvents(*window), Strings{});
    SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(takeEvents(*window), Strings{"Resized 360x230"});

    // A drag that ends where it began reports nothing.
    SendMessageW(h, WM_ENTERSIZEMOVE, 0, 0);
    window->setSize({400, 300});
    window->setSize({360, 230});
    SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(takeEvents(*window), Strings{});

    // Minimising and restoring move the focus too; only the sizes matter here.
    ShowWindow(h, SW_MINIMIZE);
    ShowWindow(h, SW_RESTORE);
    // A WM_SIZE that claims minimisation is ignored whatever the client size.
    SendMessageW(h, WM_SIZE, SIZE_MINIMIZED, 0);
    // This size equals the last one reported, so it must stay silent too, even directly after the
    // minimise message.
    SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(360, 230));
    // Focus events may be mixed in, so each event is searched for "Resized" instead of comparing
    // the whole list.
    for (const std::string& event : takeEvents(*window))
        EXPECT_EQ(event.find("Resized"), std::string::npos) << event;
    EXPECT_EQ(window->getSize().x, 360u);
}

// Focus changes and the close request become events, and messages with no meaning for the library
// leave the queue empty.
TEST(EventTranslation, FocusCloseAndUntranslatedMessages)
{
    CreatedWindow window;
    const HWND h = window.hwnd();
    SendMessageW(h, WM_SETFOCUS, 0, 0);
    SendMessageW(h, WM_KILLFOCUS, 0, 0);
    // The request is answered with 0 and queued as an event; passing it to the default handling
    // would destroy the window.
    EXPECT_EQ(SendMessageW(h, WM_CLOSE, 0, 0), 0);
    SendMessageW(h, WM_USER + 1, 0, 0);
    SendMessageW(h, WM_PAINT, 0, 0);
    EXPECT_EQ(takeEvents(*window), (Strings{"GainedFocus", "LostFocus", "Closed"}));
    EXPECT_TRUE(IsWindow(h)); // closing is left to the application
}

// Windows normally limits a window to about the size of the desktop, and this message is where the
// limit can be raised.
TEST(EventTranslation, MinMaxInfoAllowsWindowsLargerThanTheDesktop)
{
    CreatedWindow window;
    // The structure starts zeroed, so the limits found afterwards were written by the window.
    MINMAXINFO info = {};
    SendMessageW(window.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, 50000);
    EXPECT_EQ(info.ptMaxTrackSize.y, 50000);

    window->setSize({3000, 2500});
    EXPECT_EQ(window->getSize().x, 3000u);
    EXPECT_EQ(window->getSize().y, 2500u);
}

// Windows asks for the cursor with WM_SETCURSOR and gives the part of the window under the pointer
// in the low half of lParam. The library may answer for the client area only.
TEST(EventTranslation, CursorOverTheClientAreaIsTheWindowsCursor)
{
    CreatedWindow window;
    const HWND h = window.hwnd();
    const HCURSOR arrow = LoadCursorW(NULL, IDC_ARROW);

    window->setMouseCursorVisible(false);
    // Begins with a visible cursor, so the null found afterwards must come from handling the
    // message.
    SetCursor(arrow);
    SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), nullptr);

    // Outside the client area the cursor is the system's business.
    SetCursor(arrow);
    SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), arrow);

    window->setMouseCursorVisible(true);
    // Begins with no cursor this time, so finding the arrow shows that the window set it.
    SetCursor(NULL);
    SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), arrow);
}

// Watches a window's messages without touching them.
HWND watched = NULL;
// Kept outside the test because a hook procedure has no parameter through which a test could pass
// its own data. The test resets them before installing the hook.
std::vector<WPARAM> sentCommands;
int menuLoops = 0;

// Called with each message sent to a window of the hooked thread, before that window handles it.
// It records the system commands and menu loops of the watched window.
LRESULT CALLBACK watchMessages(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == watched)
    {
        // The system uses the low four bits of a command for itself, so they are masked off before
        // the value is compared with SC_KEYMENU.
        if (message->message == WM_SYSCOMMAND)
            sentCommands.push_back(message->wParam & 0xFFF0);
        if (message->message == WM_ENTERMENULOOP)
        {
            ++menuLoops;
            // Leave the loop again rather than hang a failing test.
            EndMenu();
        }
    }
    // Passing the call on lets other hooks of the thread see the message as well.
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// Pressing and releasing Alt alone normally opens the window menu, which stops the program in a
// menu loop until it is closed. The window must swallow that command while the Alt messages still
// get their default handling.
TEST(EventTranslation, AltAloneDoesNotEnterTheSystemMenu)
{
    CreatedWindow window;
    watched = window.hwnd();
    sentCommands.clear();
    menuLoops = 0;
    // The thread id limits the hook to this thread, where the window lives.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watchMessages, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    // The key messages of a lone Alt, as the system sends them; their default
    // handling turns them into the menu command.
    const LPARAM altDown = LPARAM(1) << 29;
    SendMessageW(watched, WM_SYSKEYDOWN, VK_MENU, keyFlags(0x38) | altDown);
    SendMessageW(watched, WM_SYSKEYUP, VK_MENU, keyFlags(0x38, false, false, true) | altDown);
    // Sends the menu command directly as well. Together with the one produced by the lone Alt this
    // makes the two commands counted below, and the answer 0 shows that it was handled.
    const LRESULT direct = SendMessageW(watched, WM_SYSCOMMAND, SC_KEYMENU, 0);

    // The hook is removed before the checks, so it does not outlive the test when one of them
    // fails.
    UnhookWindowsHookEx(hook);
    watched = NULL;

    EXPECT_EQ(direct, 0);
    // The lone Alt did become the menu command...
    EXPECT_EQ(std::count(sentCommands.begin(), sentCommands.end(), WPARAM(SC_KEYMENU)), 2);
    // ...which entered no menu.
    EXPECT_EQ(menuLoops, 0);
}

} // namespace
