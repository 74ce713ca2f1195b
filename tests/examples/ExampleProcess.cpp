/*
 * Starts an example program through testsupport::ChildProcess and passes on its window, exit code
 * and output. Callers work in UTF-8 while the child class takes and returns wide strings, so
 * arguments and file names are converted on the way in and paths on the way out. A run goes from
 * start to waitForExit, which runExample joins into one call.
 */
#include "ExampleProcess.hpp"

namespace exampletest
{

namespace
{

// A hung example must fail its test, not reach the suite's time-out.
const DWORD exitTimeout = 30000;

// Paths and arguments are UTF-8 here: ASCII, but for the file names that test
// Unicode. The examples read them as UTF-16.
std::wstring fromUtf8(const std::string& text)
{
    // UTF-16 never needs more units than UTF-8 has bytes, so this size is enough. Empty text makes
    // the call return 0 and gives an empty string.
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

std::string toUtf8(const std::wstring& text)
{
    // One UTF-16 unit takes at most 3 bytes in UTF-8; a surrogate pair takes 4 for its two units.
    std::string narrow(text.size() * 3, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0],
                                           static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return narrow;
}

} // namespace

ExampleProcess::ExampleProcess(const std::string& name)
    : name(name), child(L"example-" + testsupport::fromAnsi(name))
{
}

std::string ExampleProcess::file(const std::string& fileName) const
{
    return toUtf8(child.path(fromUtf8(fileName)));
}

bool ExampleProcess::start(const std::vector<std::string>& arguments)
{
    std::vector<std::wstring> wide;
    for (const std::string& argument : arguments)
        wide.push_back(fromUtf8(argument));
    return child.start(
        testsupport::executableDirectory() + L"\\examples\\" + testsupport::fromAnsi(name) + L".exe", wide);
}

HWND ExampleProcess::waitForWindow(const wchar_t* title, DWORD milliseconds)
{
    // As a wstring, the title is compared by its characters and not by its address.
    const std::wstring wanted = title;
    return child.waitForWindow(
        [&wanted](HWND handle) {
            wchar_t text[128] = {};
            GetWindowTextW(handle, text, 128);
            return wanted == text;
        },
        milliseconds);
}

long ExampleProcess::waitForExit(DWORD milliseconds)
{
    return child.waitForExit(milliseconds);
}

std::string ExampleProcess::standardOutput() const
{
    return child.readStandardOutput();
}

std::string ExampleProcess::standardError() const
{
    return child.readStandardError();
}

long runExample(ExampleProcess& example, const std::vector<std::string>& arguments)
{
    // A failed start gives -2, which keeps it apart from the -1 of a time-out.
    if (!example.start(arguments))
        return -2;
    return example.waitForExit(exitTimeout);
}

} // namespace exampletest
