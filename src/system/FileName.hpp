#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace hx::priv
{

// File names as the loaders and savers use them. Each platform defines these
// (win32/FileNameImpl.cpp); the portable code only calls them.

// A narrow file name read as the system's narrow file functions read it: on
// Windows in the ANSI code page (the OEM one while the process has switched its
// file functions to it), up to the first zero byte. Null reads as "".
std::filesystem::path ansiFileName(const char* name);

// fopen, through the wide file API on Windows, so that any name opens.
std::FILE* openFile(const std::filesystem::path& name, const char* mode);

// std::remove for the same names; the result is not needed by any caller.
void removeFile(const std::filesystem::path& name);

// The system's text for why the last openFile, or a write to its file, failed;
// in UTF-8. Read it at once, before any other call of the system's.
std::string getLastFileError();

// The name as messages print it: UTF-8 on Windows, where a lone surrogate shows
// as U+FFFD; the name's own bytes elsewhere.
std::string fileNameToUtf8(const std::filesystem::path& name);

} // namespace hx::priv
