#pragma once

#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Vector2.hpp>

#include <cstdint>
#include <memory>

namespace hx
{

namespace priv
{
class CursorImpl;
}

// A mouse cursor image for Window::setMouseCursor: one of the system's, or
// one made from pixels. A window that shows a cursor does not own it: once
// the cursor is destroyed, the window shows the arrow; loaded anew, the new
// image shows from the next pointer move.
class Cursor : NonCopyable
{
public:
    enum Type
    {
        Arrow,
        Wait,
        ArrowWait,
        Text,
        Hand,
        SizeHorizontal,
        SizeVertical,
        SizeTopLeftBottomRight,
        SizeBottomLeftTopRight,
        SizeAll,
        Cross,
        Help,
        NotAllowed,

        TypeCount
    };

    // An empty cursor: a window given it shows the arrow.
    Cursor();
    ~Cursor();

    // false, with a line on the error stream, when the system has no such cursor.
    bool loadFromSystem(Type type);

    // pixels: size.x * size.y RGBA quadruplets, rows top first, not
    // premultiplied; hotspot: the pixel that points, inside the image. false,
    // with a line on the error stream, for an empty image, a hotspot outside
    // it, or a failure of the system.
    bool loadFromPixels(const std::uint8_t* pixels, Vector2u size, Vector2u hotspot);

private:
    friend class Window;

    std::shared_ptr<priv::CursorImpl> impl;
};

} // namespace hx
