#pragma once

#include <halvex/window/Joystick.hpp>
#include <halvex/window/Keyboard.hpp>
#include <halvex/window/Mouse.hpp>
#include <halvex/window/Sensor.hpp>

namespace hx
{

// One window or input notification: read `type`, then only the member it names.
class Event
{
public:
    struct SizeEvent
    {
        unsigned int width;
        unsigned int height;
    };

    struct KeyEvent
    {
        Keyboard::Key code;
        bool alt;
        bool control;
        bool shift;
        bool win;
    };

    struct TextEvent
    {
        unsigned int codePoint;
    };

    struct MouseMoveEvent
    {
        int x;
        int y;
    };

    struct MouseButtonEvent
    {
        Mouse::Button button;
        int x;
        int y;
    };

    struct MouseWheelEvent
    {
        int delta;
        int x;
        int y;
    };

    // Unlike the integer delta of MouseWheelEvent, this one can hold a fraction of a step such as
    // 0.5, and it also tells which wheel moved.
    struct MouseWheelScrollEvent
    {
        Mouse::Wheel wheel;
        float delta;
        int x;
        int y;
    };

    struct JoystickConnectEvent
    {
        unsigned int joystick;
    };

    struct JoystickMoveEvent
    {
        unsigned int joystick;
        Joystick::Axis axis;
        float position;
    };

    struct JoystickButtonEvent
    {
        unsigned int joystick;
        unsigned int button;
    };

    struct SensorEvent
    {
        Sensor::Type type;
        float x;
        float y;
        float z;
    };

    // Relative motion as the device reports it: no pointer acceleration, and
    // it goes on at the screen's edge.
    struct MouseMoveRawEvent
    {
        int deltaX;
        int deltaY;
    };

    // The names are read from the window with getDroppedFiles().
    struct FileDropEvent
    {
        unsigned int count;
        int x;
        int y;
    };

    struct ContentScaleEvent
    {
        float scale;
    };

    // The values are part of the interface; 19 to 21 are reserved.
    enum EventType
    {
        Closed = 0,
        Resized = 1,
        LostFocus = 2,
        GainedFocus = 3,
        TextEntered = 4,
        KeyPressed = 5,
        KeyReleased = 6,
        MouseWheelMoved = 7,
        MouseWheelScrolled = 8,
        MouseButtonPressed = 9,
        MouseButtonReleased = 10,
        MouseMoved = 11,
        MouseEntered = 12,
        MouseLeft = 13,
        JoystickButtonPressed = 14,
        JoystickButtonReleased = 15,
        JoystickMoved = 16,
        JoystickConnected = 17,
        JoystickDisconnected = 18,
        SensorChanged = 22,
        // With Window::setRawMouseMotionEnabled(true).
        MouseMovedRaw = 23,
        // With Window::setFileDropAccepted(true): files dropped on the window,
        // at a position in client coordinates.
        FilesDropped = 24,
        // The window's display scale changed (it moved to another screen, or
        // the screen's setting changed); see Window::getContentScale.
        ContentScaleChanged = 25,

        Count = 26
    };

    EventType type;

    union
    {
        SizeEvent size;
        KeyEvent key;
        TextEvent text;
        MouseMoveEvent mouseMove;
        MouseButtonEvent mouseButton;
        MouseWheelEvent mouseWheel;
        MouseWheelScrollEvent mouseWheelScroll;
        JoystickConnectEvent joystickConnect;
        JoystickMoveEvent joystickMove;
        JoystickButtonEvent joystickButton;
        SensorEvent sensor;
        MouseMoveRawEvent mouseMoveRaw;
        FileDropEvent fileDrop;
        ContentScaleEvent contentScale;
    };
};

} // namespace hx
