// input: prints every keyboard, text, mouse, joystick and sensor event that
// reaches a window, one line each, as it arrives, and tries the desktop
// around it: Ctrl+C copies the text typed so far, Ctrl+V pastes into it; the
// cursor is a hand over the top-left quarter and a text cursor over the
// top-right one; G grabs the mouse, R turns raw motion on and off; files
// dropped on the window are listed; button A of a gamepad makes it vibrate.
// The window is cleared and presented every frame, so that nothing stale
// stays on it (a closed menu's image, for one).
//
// Escape or closing the window quits. `--seconds S` quits after S seconds,
// for runs without anyone at the keyboard.
#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/system/Clock.hpp>
#include <halvex/window/Clipboard.hpp>
#include <halvex/window/Cursor.hpp>
#include <halvex/window/Joystick.hpp>

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace
{

// Opens a window, lists the joysticks already connected, then drains the event queue about every
// 10 ms. Each event goes through print, which writes its line with the help of the name functions
// and answers whether to go on. That answer ends both loops in main, as does the optional time
// limit, which is checked only between drains.
std::string keyName(hx::Keyboard::Key key)
{
    // The letter, digit and function key ranges rely on consecutive enumerators: the key two after
    // A becomes 'A' + 2, or "C", and the one eleven after F1 becomes "F12".
    if (key >= hx::Keyboard::A && key <= hx::Keyboard::Z)
        return std::string(1, static_cast<char>('A' + (key - hx::Keyboard::A)));
    if (key >= hx::Keyboard::Digit0 && key <= hx::Keyboard::Digit9)
        return std::string(1, static_cast<char>('0' + (key - hx::Keyboard::Digit0)));
    if (key >= hx::Keyboard::F1 && key <= hx::Keyboard::F15)
        return "F" + std::to_string(key - hx::Keyboard::F1 + 1);
    switch (key)
    {
    case hx::Keyboard::Escape:
        return "Escape";
    case hx::Keyboard::Space:
        return "Space";
    case hx::Keyboard::Enter:
        return "Enter";
    case hx::Keyboard::Backspace:
        return "Backspace";
    case hx::Keyboard::Tab:
        return "Tab";
    case hx::Keyboard::Left:
        return "Left";
    case hx::Keyboard::Right:
        return "Right";
    case hx::Keyboard::Up:
        return "Up";
    case hx::Keyboard::Down:
        return "Down";
    case hx::Keyboard::LeftShift:
        return "LeftShift";
    case hx::Keyboard::RightShift:
        return "RightShift";
    case hx::Keyboard::LeftControl:
        return "LeftControl";
    case hx::Keyboard::RightControl:
        return "RightControl";
    case hx::Keyboard::LeftAlt:
        return "LeftAlt";
    case hx::Keyboard::RightAlt:
        return "RightAlt";
    case hx::Keyboard::Unknown:
        return "unknown";
    default:
        // The numbering of Keyboard::Key is part of the interface.
        return "key " + std::to_string(static_cast<int>(key));
    }
}

const char* buttonName(hx::Mouse::Button button)
{
    // Indexed by the button's value, so the names must stay in enumeration order, with one entry
    // for each value below ButtonCount.
    static const char* const names[] = {"left", "right", "middle", "extra 1", "extra 2"};
    return button < hx::Mouse::ButtonCount ? names[button] : "unknown";
}

const char* axisName(hx::Joystick::Axis axis)
{
    // The names stand in the order of the axis values: 0 gives "X" and 7 gives "PovY".
    static const char* const names[] = {"X", "Y", "Z", "R", "U", "V", "PovX", "PovY"};
    return names[axis];
}

const char* sensorName(hx::Sensor::Type type)
{
    // Also in enumeration order; a new sensor type below Count needs its name added at the
    // matching place.
    static const char* const names[] = {"accelerometer", "gyroscope",         "magnetometer",
                                        "gravity",       "user acceleration", "orientation"};
    return type < hx::Sensor::Count ? names[type] : "unknown";
}

std::string utf8(const hx::String& text)
{
    const std::basic_string<unsigned char> bytes = text.toUtf8();
    return std::string(bytes.begin(), bytes.end());
}

void printModifiers(const hx::Event::KeyEvent& key)
{
    // Each modifier brings its own leading space, as it continues the line that print has begun:
    // "key pressed C +control +shift".
    if (key.alt)
        std::cout << " +alt";
    if (key.control)
        std::cout << " +control";
    if (key.shift)
        std::cout << " +shift";
    if (key.win)
        std::cout << " +win";
}

// The keys whose press was printed and whose release was not.
std::bitset<hx::Keyboard::KeyCount> keysDown;

// Returns false when the event asks to quit.
bool print(const hx::Event& event)
{
    switch (event.type)
    {
    case hx::Event::Closed:
        std::cout << "closed";
        break;
    case hx::Event::Resized:
        std::cout << "resized to " << event.size.width << " x " << event.size.height;
        break;
    case hx::Event::LostFocus:
        std::cout << "focus lost";
        break;
    case hx::Event::GainedFocus:
        std::cout << "focus gained";
        break;
    case hx::Event::TextEntered:
    {
        const unsigned int code = event.text.codePoint;
        const char* digits = "0123456789ABCDEF";
        std::string hex;
        for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
            hex += digits[(code >> shift) & 0xF];
        std::cout << "text U+" << hex;
        if (code >= 0x20 && code < 0x7F)
            std::cout << " '" << static_cast<char>(code) << "'";
        break;
    }
    case hx::Event::KeyPressed:
    case hx::Event::KeyReleased:
    {
        const bool pressed = event.type == hx::Event::KeyPressed;
        std::cout << (pressed ? "key pressed " : "key released ") << keyName(event.key.code);
        printModifiers(event.key);
        if (event.key.code >= 0 && event.key.code < hx::Keyboard::KeyCount)
        {
            // A menu's loop takes the keys typed while it is open: the key that
            // closes it (Escape, Enter) arrives released without its press.
            // The keys that opened it (Alt, Space) are released when it closes.
            if (!pressed && !keysDown[event.key.code])
                std::cout << " (its press went to the system menu)";
            keysDown[event.key.code] = pressed;
        }
        break;
    }
    case hx::Event::MouseWheelMoved:
        // The older, whole-notch form of MouseWheelScrolled; both arrive.
        return true;
    case hx::Event::MouseWheelScrolled:
        std::cout << "mouse wheel "
                  << (event.mouseWheelScroll.wheel == hx::Mouse::VerticalWheel ? "vertical " : "horizontal ")
                  << event.mouseWheelScroll.delta << " at " << event.mouseWheelScroll.x << ", "
                  << event.mouseWheelScroll.y;
        break;
    case hx::Event::MouseButtonPressed:
    case hx::Event::MouseButtonReleased:
        std::cout << "mouse button " << buttonName(event.mouseButton.button)
                  << (event.type == hx::Event::MouseButtonPressed ? " pressed at " : " released at ")
                  << event.mouseButton.x << ", " << event.mouseButton.y;
        break;
    case hx::Event::MouseMoved:
        std::cout << "mouse moved to " << event.mouseMove.x << ", " << event.mouseMove.y;
        break;
    case hx::Event::MouseEntered:
        std::cout << "mouse entered";
        break;
    case hx::Event::MouseLeft:
        std::cout << "mouse left";
        break;
    case hx::Event::JoystickButtonPressed:
    case hx::Event::JoystickButtonReleased:
        std::cout << "joystick " << event.joystickButton.joystick << " button " << event.joystickButton.button
                  << (event.type == hx::Event::JoystickButtonPressed ? " pressed" : " released");
        break;
    case hx::Event::JoystickMoved:
        std::cout << "joystick " << event.joystickMove.joystick << " axis "
                  << axisName(event.joystickMove.axis) << " at " << event.joystickMove.position;
        break;
    case hx::Event::JoystickConnected:
        std::cout << "joystick " << event.joystickConnect.joystick << " connected: "
                  << hx::Joystick::getIdentification(event.joystickConnect.joystick).name.toAnsiString();
        break;
    case hx::Event::JoystickDisconnected:
        std::cout << "joystick " << event.joystickConnect.joystick << " disconnected";
        break;
    case hx::Event::MouseMovedRaw:
        std::cout << "raw motion " << event.mouseMoveRaw.deltaX << ", " << event.mouseMoveRaw.deltaY;
        break;
    case hx::Event::FilesDropped:
        // The names follow, from the window (see Desktop::act).
        std::cout << event.fileDrop.count << " files dropped at " << event.fileDrop.x << ", "
                  << event.fileDrop.y;
        break;
    case hx::Event::ContentScaleChanged:
        std::cout << "content scale changed to " << event.contentScale.scale;
        break;
    case hx::Event::SensorChanged:
        std::cout << "sensor " << sensorName(event.sensor.type) << ": " << event.sensor.x << ", "
                  << event.sensor.y << ", " << event.sensor.z;
        break;
    default:
        std::cout << "event " << static_cast<int>(event.type);
        break;
    }
    std::cout << std::endl;

    return event.type != hx::Event::Closed &&
           !(event.type == hx::Event::KeyPressed && event.key.code == hx::Keyboard::Escape);
}

// What the example does with the desktop around the window.
class Desktop
{
public:
    explicit Desktop(hx::Window& window) : window(window)
    {
        hand.loadFromSystem(hx::Cursor::Hand);
        text.loadFromSystem(hx::Cursor::Text);
        window.setFileDropAccepted(true);
    }

    void act(const hx::Event& event)
    {
        switch (event.type)
        {
        case hx::Event::TextEntered:
            // Windows types Ctrl+C and Ctrl+V as the control characters
            // U+0003 and U+0016, decided by the keyboard as the keys went down.
            if (event.text.codePoint == 0x03)
                copy();
            else if (event.text.codePoint == 0x16)
                paste();
            else if (event.text.codePoint >= 0x20 && event.text.codePoint != 0x7F)
                typed += hx::String(event.text.codePoint);
            break;
        case hx::Event::KeyPressed:
            key(event.key);
            break;
        case hx::Event::MouseMoved:
            pointAt(hx::Vector2i(event.mouseMove.x, event.mouseMove.y));
            break;
        case hx::Event::FilesDropped:
            for (const hx::String& name : window.getDroppedFiles())
                std::cout << "  " << utf8(name) << std::endl;
            break;
        case hx::Event::JoystickButtonPressed:
        case hx::Event::JoystickButtonReleased:
            // Only XInput controllers vibrate; the call says false elsewhere.
            if (event.joystickButton.button == 0)
            {
                const float speed = event.type == hx::Event::JoystickButtonPressed ? 0.5f : 0.f;
                if (hx::Joystick::setVibration(event.joystickButton.joystick, speed, speed) && speed > 0.f)
                    std::cout << "joystick " << event.joystickButton.joystick << " vibrating" << std::endl;
            }
            break;
        default:
            break;
        }
    }

private:
    void copy()
    {
        if (hx::Clipboard::setString(typed))
            std::cout << "copied: " << utf8(typed) << std::endl;
    }

    void paste()
    {
        const hx::String pasted = hx::Clipboard::getString();
        typed += pasted;
        std::cout << "pasted: " << utf8(pasted) << std::endl;
    }

    void key(const hx::Event::KeyEvent& key)
    {
        if (!key.control && key.code == hx::Keyboard::G)
        {
            grabbed = !grabbed;
            window.setMouseCursorGrabbed(grabbed);
            std::cout << "mouse grab " << (grabbed ? "on" : "off") << std::endl;
        }
        else if (!key.control && key.code == hx::Keyboard::R)
        {
            raw = !raw;
            window.setRawMouseMotionEnabled(raw);
            std::cout << "raw motion " << (raw ? "on" : "off") << std::endl;
        }
    }

    void pointAt(const hx::Vector2i& position)
    {
        const hx::Vector2u size = window.getSize();
        const int halfWidth = static_cast<int>(size.x / 2), halfHeight = static_cast<int>(size.y / 2);
        const hx::IntRect handArea(0, 0, halfWidth, halfHeight);
        const hx::IntRect textArea(halfWidth, 0, halfWidth, halfHeight);
        const char* now =
            handArea.contains(position) ? "hand" : (textArea.contains(position) ? "text" : "arrow");
        if (now == shown)
            return;
        shown = now;
        window.setMouseCursor(now == std::string("hand") ? hand
                                                         : (now == std::string("text") ? text : arrow));
        std::cout << "cursor " << now << std::endl;
    }

    hx::Window& window;
    hx::Cursor hand, text, arrow;
    const char* shown = "arrow";
    hx::String typed;
    bool grabbed = false;
    bool raw = false;
};

} // namespace

int main(int argc, char* argv[])
{
    float seconds = 0.f;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
        {
            seconds = std::strtof(argv[++i], nullptr);
        }
        else
        {
            std::cerr << "input: unknown option or missing value: " << argv[i]
                      << "\nusage: input [--seconds S]" << std::endl;
            return 2;
        }
    }

    hx::RenderWindow window(hx::VideoMode(400, 300), "halvex input");
    if (!window.isOpen())
        return 1;
    // display() sleeps what is left of each 1/60 s.
    window.setFramerateLimit(60);

    // Devices present now are part of the starting state: a window reports
    // only what connects, moves or presses from here on.
    hx::Joystick::update();
    unsigned int joysticks = 0;
    for (unsigned int i = 0; i < hx::Joystick::Count; ++i)
    {
        if (!hx::Joystick::isConnected(i))
            continue;
        ++joysticks;
        std::cout << "joystick " << i << ": " << hx::Joystick::getIdentification(i).name.toAnsiString()
                  << ", " << hx::Joystick::getButtonCount(i) << " buttons" << std::endl;
    }
    if (joysticks == 0)
        std::cout << "joysticks: none connected (one plugged in later is reported)" << std::endl;
    std::cout << "sensors: none on this platform, so no sensor event will arrive" << std::endl;
    std::cout << "content scale: " << window.getContentScale() << std::endl;
    Desktop desktop(window);

    hx::Clock clock;
    bool running = true;
    while (running)
    {
        hx::Event event;
        while (running && window.pollEvent(event))
        {
            running = print(event);
            desktop.act(event);
        }
        if (seconds > 0.f && clock.getElapsedTime().asSeconds() >= seconds)
            running = false;
        window.clear(hx::Color(24, 32, 40));
        window.display();
    }
    return 0;
}
