#pragma once

// Runs the real demo executable in a working directory of the test's own and
// finds its windows, so that tests drive it from outside its process.
#include "support/ChildProcess.hpp"

#include <string>

namespace demotest
{

class DemoProcess
{
public:
    // Prepares an empty working directory named after the test, with a
    // resources folder holding the given files copied from beside the demo.
    explicit DemoProcess(const std::wstring& name);

    void copyResource(const std::wstring& fileName);
    bool start();

    // The host window of this process (class "HALVEX App", title "HALVEX Win32"),
    // with its button and both panels, waited for up to the given time; null when it did not appear.
    HWND waitForHostWindow(DWORD milliseconds);

    // The exit code, or -1 if the process did not end in time (it is then killed).
    long waitForExit(DWORD milliseconds);
    bool isRunning() const;

    const std::wstring& getStandardError();

private:
    testsupport::ChildProcess child;
    std::wstring errorText;
};

int countChildren(HWND parent, const wchar_t* className);

} // namespace demotest
