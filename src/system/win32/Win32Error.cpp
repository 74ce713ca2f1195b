/*
 * Turns Win32 error codes into the system's text and prints them on the error stream.
 */
#include "system/win32/Win32Error.hpp"

#include <halvex/system/Err.hpp>

#include <windows.h>

#include <ostream>

namespace hx::priv
{

String getErrorString(unsigned long errorCode)
{
    wchar_t buffer[512] = {};
    // NOTE: without FORMAT_MESSAGE_IGNORE_INSERTS a text with %1-style inserts
    // would be expanded from a null argument list.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                        errorCode, 0, buffer, 512, NULL);

    // The length is 0 when the lookup fails, including for a text too long for the buffer; the
    // empty string then takes the fallback below.
    std::wstring text(buffer, length);
    // System texts usually end in a line break: "Denied.\r\n" loses two units and becomes
    // "Denied."
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();

    if (text.empty())
        return String("Unknown error.");
    return String(text);
}

void writeWin32Error(const std::string& prefix, unsigned long errorCode)
{
    // The UTF-8 units are unsigned char, so they are copied into a std::string that the stream can
    // print.
    const std::basic_string<unsigned char> text = getErrorString(errorCode).toUtf8();
    err() << prefix << std::string(text.begin(), text.end()) << std::endl;
}

} // namespace hx::priv
