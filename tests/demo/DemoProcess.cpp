/*
 * Runs the halvex-demo.exe found beside the test executable as a child process and reports on its
 * window, exit code and error output. The constructor makes the resources folder that
 * copyResource() fills; files the demo needs at startup must be copied before start(). Most other
 * calls pass straight to the ChildProcess member.
 */
#include "DemoProcess.hpp"

namespace demotest
{

DemoProcess::DemoProcess(const std::wstring& name) : child(L"demo-" + name)
{
    CreateDirectoryW(child.path(L"resources").c_str(), nullptr);
}

void DemoProcess::copyResource(const std::wstring& fileName)
{
    const std::wstring from = testsupport::executableDirectory() + L"\\resources\\" + fileName;
    CopyFileW(from.c_str(), child.path(L"resources\\" + fileName).c_str(), FALSE);
}

bool DemoProcess::start()
{
    return child.start(testsupport::executableDirectory() + L"\\halvex-demo.exe");
}

int countChildren(HWND parent, const wchar_t* className)
{
    int count = 0;
    // Each search resumes after the child found last, so only direct children are counted, not
    // their descendants.
    for (HWND child = FindWindowExW(parent, nullptr, className, nullptr); child;
         child = FindWindowExW(parent, child, className, nullptr))
        ++count;
    return count;
}

HWND DemoProcess::waitForHostWindow(DWORD milliseconds)
{
    return child.waitForWindow(
        [](HWND handle) {
            // Zeroed, so a failed query leaves an empty string that cannot match.
            wchar_t className[64] = {};
            wchar_t title[64] = {};
            GetClassNameW(handle, className, 64);
            GetWindowTextW(handle, title, 64);
            // The host appears before its children; the right panel is made last.
            return std::wstring(className) == L"HALVEX App" && std::wstring(title) == L"HALVEX Win32" &&
                   countChildren(handle, L"STATIC") == 2 &&
                   FindWindowExW(handle, nullptr, L"BUTTON", L"Quit");
        },
        milliseconds);
}

long DemoProcess::waitForExit(DWORD milliseconds)
{
    return child.waitForExit(milliseconds);
}

bool DemoProcess::isRunning() const
{
    return child.isRunning();
}

const std::wstring& DemoProcess::getStandardError()
{
    const std::string text = child.readStandardError();
    // Each byte becomes one wide character, without decoding. The returned reference is to the
    // member, so the next call overwrites its text.
    errorText.assign(text.begin(), text.end());
    return errorText;
}

} // namespace demotest
