/*
 * Turns a Windows result code into one line of UTF-8: the system's message, or a fallback, then
 * the code in hex.
 */
#include "audio/win32/AudioError.hpp"

#include <windows.h>

#include <cstdio>

namespace hx::priv
{

std::string describeAudioError(long result)
{
    wchar_t text[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                  static_cast<DWORD>(result), 0, text, 512, NULL);
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' '))
        --length;
    std::string utf8;
    if (length > 0)
    {
        // Given an explicit length, the call counts no terminator, so bytes is exactly the text's
        // size.
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), NULL, 0, NULL, NULL);
        utf8.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), bytes, NULL, NULL);
    }
    else
    {
        utf8 = "Unknown error.";
    }
    // Four leading characters, eight digits, a parenthesis and the terminator take 14.
    char code[16];
    std::snprintf(code, sizeof(code), " (0x%08lX)", static_cast<unsigned long>(result));
    return utf8 + code;
}

} // namespace hx::priv
