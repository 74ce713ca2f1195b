/*
 * Hands cursor creation to a platform object held by shared pointer, after refusing pixel input
 * that could not form an image.
 */
#include <halvex/window/Cursor.hpp>

#include "window/CursorImpl.hpp"

#include <halvex/system/Err.hpp>

#include <ostream>

namespace hx
{

Cursor::Cursor() : impl(std::make_shared<priv::CursorImpl>()) {}

Cursor::~Cursor() = default;

bool Cursor::loadFromSystem(Type type)
{
    return impl->loadFromSystem(type);
}

bool Cursor::loadFromPixels(const std::uint8_t* pixels, Vector2u size, Vector2u hotspot)
{
    // Hotspot coordinates count from zero, so a 32 pixel wide image accepts x from 0 to 31 and
    // refuses 32.
    if (!pixels || size.x == 0 || size.y == 0 || hotspot.x >= size.x || hotspot.y >= size.y)
    {
        err() << "Failed to create the cursor from pixels: the image is empty or the hotspot lies outside it"
              << std::endl;
        return false;
    }
    return impl->loadFromPixels(pixels, size, hotspot);
}

} // namespace hx
