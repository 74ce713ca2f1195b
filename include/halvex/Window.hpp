#pragma once

#include <halvex/window/Clipboard.hpp>
#include <halvex/window/Context.hpp>
#include <halvex/window/ContextSettings.hpp>
#include <halvex/window/Cursor.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/GlResource.hpp>
#include <halvex/window/Joystick.hpp>
#include <halvex/window/Keyboard.hpp>
#include <halvex/window/Mouse.hpp>
#include <halvex/window/Sensor.hpp>
#include <halvex/window/VideoMode.hpp>
#include <halvex/window/Window.hpp>
#include <halvex/window/WindowHandle.hpp>
#include <halvex/window/WindowStyle.hpp>
