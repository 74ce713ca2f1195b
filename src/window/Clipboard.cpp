/*
 * Passes clipboard reads and writes to the platform's implementation and returns its results
 * unchanged.
 */
#include <halvex/window/Clipboard.hpp>

#include "window/ClipboardImpl.hpp"

namespace hx
{

String Clipboard::getString()
{
    return priv::ClipboardImpl::getString();
}

bool Clipboard::setString(const String& text)
{
    return priv::ClipboardImpl::setString(text);
}

} // namespace hx
