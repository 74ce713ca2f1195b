#pragma once

#include <halvex/system/String.hpp>

namespace hx::priv
{

// The clipboard's CF_UNICODETEXT.
class ClipboardImpl
{
public:
    static String getString();
    static bool setString(const String& text);
};

} // namespace hx::priv
