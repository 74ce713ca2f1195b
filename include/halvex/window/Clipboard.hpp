#pragma once

#include <halvex/system/String.hpp>

namespace hx
{

// The system's clipboard, as Unicode text (the full range: characters beyond
// the Basic Multilingual Plane travel as surrogate pairs).
//
// Another program may hold the clipboard open for a moment; each call then
// retries for at most 100 ms before it gives up with a line on the error
// stream, so it never blocks the caller for longer.
class Clipboard
{
public:
    // The clipboard's text; empty when it holds none, or on failure.
    static String getString();

    // Replaces the clipboard's content with the text; false on failure.
    static bool setString(const String& text);
};

} // namespace hx
