#pragma once

// Commands of the Linux host (xdotool, xclip, the tests' X probe), run from the
// Windows test program. Wine starts a Unix program but gives no handle to wait
// on, so the command's shell writes its output and then its exit code into
// files that the test polls for, pumping this thread's messages meanwhile so
// that the test's windows keep answering the X server's events.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace hxtest
{

struct HostResult
{
    bool finished = false;
    int exitCode = -1;
    std::string output;
};

inline void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps the thread's messages for a while: what the X server sends takes a
// few turns of Wine's event loop to become messages.
inline void settle(int milliseconds = 100)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The Windows name of a Unix path, through Wine's drive Z:.
inline std::string windowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

inline bool writeFile(const std::string& unixPath, const std::string& bytes)
{
    std::ofstream out(windowsPath(unixPath), std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

inline std::string readFile(const std::string& unixPath)
{
    std::ifstream in(windowsPath(unixPath), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A file name of this process's own under /tmp.
inline std::string scratchPath(const std::string& what)
{
    static unsigned int counter = 0;
    return "/tmp/halvex-desktop-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) +
           "-" + what;
}

inline HostResult runOnHost(const std::string& command, int timeoutMilliseconds = 10000)
{
    const std::string base = scratchPath("command");
    const std::string script = base + ".sh", output = base + ".out", code = base + ".rc";
    writeFile(script, "{ " + command + "\n} > " + output + " 2>&1 </dev/null\necho $? > " + code +
                          ".part && mv " + code + ".part " + code + "\n");

    HostResult result;
    std::wstring line = L"Z:\\bin\\sh " + std::wstring(script.begin(), script.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return result;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    const std::string codeFile = windowsPath(code);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (GetFileAttributesA(codeFile.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        if (std::chrono::steady_clock::now() > end)
            return result;
        pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.finished = true;
    result.exitCode = std::atoi(readFile(code).c_str());
    result.output = readFile(output);
    for (const std::string& file : {script, output, code})
        DeleteFileA(windowsPath(file).c_str());
    return result;
}

// The folder of the tests' native helpers, built before the tests run.
inline std::string hostTool(const std::string& name)
{
    return std::string(HALVEX_HOST_TOOLS_DIR) + "/" + name;
}

} // namespace hxtest
