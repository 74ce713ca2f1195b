#pragma once

#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/window/Cursor.hpp>

#include <windows.h>

#include <cstdint>

namespace hx::priv
{

// A cursor handle: one of the system's shared cursors, or one made here and
// destroyed with this object. Windows read the handle on every WM_SETCURSOR,
// so a cursor loaded anew shows at the next pointer move.
class CursorImpl : NonCopyable
{
public:
    CursorImpl() = default;
    ~CursorImpl();

    bool loadFromSystem(Cursor::Type type);

    // The arguments are checked by the portable class.
    bool loadFromPixels(const std::uint8_t* pixels, Vector2u size, Vector2u hotspot);

    // Null while nothing is loaded.
    HCURSOR getHandle() const { return handle; }

private:
    // The new handle is shown wherever the old one was, before the old one goes.
    void replace(HCURSOR newHandle, bool newOwned);

    HCURSOR handle = NULL;
    bool owned = false;
};

} // namespace hx::priv
