#pragma once

// Runs one of the example programs from outside, in a working directory of its
// own, with its standard output and error kept in files.
#include "support/ChildProcess.hpp"

#include <string>
#include <vector>

namespace exampletest
{

class ExampleProcess
{
public:
    // name: the example's executable in bin/examples, without ".exe".
    explicit ExampleProcess(const std::string& name);

    // A path inside the working directory, in UTF-8, for files the example reads or writes.
    std::string file(const std::string& fileName) const;

    // The arguments are UTF-8.
    bool start(const std::vector<std::string>& arguments);

    // The process's top-level window of the given title, waited for; null when
    // it did not appear or the process ended first.
    HWND waitForWindow(const wchar_t* title, DWORD milliseconds);

    // The exit code, or -1 if the process did not end in time (it is then killed).
    long waitForExit(DWORD milliseconds);

    std::string standardOutput() const;
    std::string standardError() const;

private:
    std::string name;
    testsupport::ChildProcess child;
};

// Runs the example to its end: its exit code, or -1 after the time-out.
long runExample(ExampleProcess& example, const std::vector<std::string>& arguments);

} // namespace exampletest
