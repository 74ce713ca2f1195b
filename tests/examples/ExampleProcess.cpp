#include "ExampleProcess.hpp"

namespace exampletest
{

namespace
{

// A hung example must fail its test, not reach the suite's time-out.
const DWORD exitTimeout = 30000;

} // namespace

ExampleProcess::ExampleProcess(const std::string& name)
    : name(name), child(L"example-" + testsupport::fromAnsi(name))
{
}

std::string ExampleProcess::file(const std::string& fileName) const
{
    return testsupport::toAnsi(child.path(testsupport::fromAnsi(fileName)));
}

bool ExampleProcess::start(const std::vector<std::string>& arguments)
{
    // The examples read their arguments in the ANSI code page.
    std::vector<std::wstring> wide;
    for (const std::string& argument : arguments)
        wide.push_back(testsupport::fromAnsi(argument));
    return child.start(
        testsupport::executableDirectory() + L"\\examples\\" + testsupport::fromAnsi(name) + L".exe", wide);
}

HWND ExampleProcess::waitForWindow(const wchar_t* title, DWORD milliseconds)
{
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
    if (!example.start(arguments))
        return -2;
    return example.waitForExit(exitTimeout);
}

} // namespace exampletest
