#pragma once

// A program that a test runs from outside its own process: in a working
// directory of its own, with its standard output and error kept in files there.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

class ChildProcess
{
public:
    // Makes an empty working directory in the temporary folder, named after
    // the test and unique across the test programs running at once.
    explicit ChildProcess(const std::wstring& name);
    // Ends the process if it still runs and removes the directory with all it holds.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::wstring& getDirectory() const;
    // A path inside the working directory.
    std::wstring path(const std::wstring& fileName) const;

    // Each argument is quoted as it stands: none may hold a quote character.
    bool start(const std::wstring& program, const std::vector<std::wstring>& arguments = {});

    // The first top-level window of the process that accept takes, asked
    // again every 20 ms; null when none came in time or the process ended first.
    HWND waitForWindow(const std::function<bool(HWND)>& accept, DWORD milliseconds) const;

    // The exit code, or -1 if the process did not end in time (it is then killed).
    long waitForExit(DWORD milliseconds);
    bool isRunning() const;

    std::string readStandardOutput() const;
    std::string readStandardError() const;

private:
    std::wstring directory;
    PROCESS_INFORMATION process{};
};

// The folder of the running test program, where the programs it runs are built.
std::wstring executableDirectory();

// Conversions for programs that take their arguments in the ANSI code page.
std::string toAnsi(const std::wstring& text);
std::wstring fromAnsi(const std::string& text);

} // namespace testsupport
