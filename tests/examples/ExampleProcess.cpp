#include "ExampleProcess.hpp"

#include <fstream>
#include <sstream>

namespace exampletest
{

namespace
{

// A hung example must fail its test, not reach the suite's time-out.
const DWORD exitTimeout = 30000;

std::string executableDirectory()
{
    char path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    const std::string result(path, length);
    return result.substr(0, result.find_last_of("\\/"));
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Windows quoting for the arguments used here: none holds a quote character.
std::string quoted(const std::string& argument)
{
    return "\"" + argument + "\"";
}

// The paths and arguments here are UTF-8 (ASCII, but for the file names that
// test Unicode), handed to the example as UTF-16.
std::wstring widen(const std::string& utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

struct Search
{
    DWORD processId;
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK findWindow(HWND handle, LPARAM parameter)
{
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(handle, &owner);
    wchar_t title[128] = {};
    GetWindowTextW(handle, title, 128);
    if (owner == search.processId && std::wstring(title) == search.title)
    {
        search.found = handle;
        return FALSE;
    }
    return TRUE;
}

} // namespace

ExampleProcess::ExampleProcess(const std::string& name) : name(name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // Unique across the test programs running at once, and within one.
    static unsigned int made = 0;
    directory = std::string(temp) + "halvex-example-" + name + "-" + std::to_string(GetCurrentProcessId()) +
                "-" + std::to_string(++made);
    CreateDirectoryA(directory.c_str(), nullptr);
}

ExampleProcess::~ExampleProcess()
{
    if (process.hProcess)
    {
        waitForExit(0);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    const std::wstring wideDirectory = widen(directory);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((wideDirectory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
            DeleteFileW((wideDirectory + L"\\" + found.cFileName).c_str());
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(wideDirectory.c_str());
}

std::string ExampleProcess::file(const std::string& fileName) const
{
    return directory + "\\" + fileName;
}

bool ExampleProcess::start(const std::vector<std::string>& arguments)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = CreateFileA(file("stdout.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE error = CreateFileA(file("stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
    std::string commandLine = quoted(executableDirectory() + "\\examples\\" + name + ".exe");
    for (const std::string& argument : arguments)
        commandLine += " " + quoted(argument);
    std::wstring wideCommandLine = widen(commandLine);
    const BOOL created = CreateProcessW(nullptr, &wideCommandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        widen(directory).c_str(), &startup, &process);
    CloseHandle(output);
    CloseHandle(error);
    return created != FALSE;
}

HWND ExampleProcess::waitForWindow(const wchar_t* title, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds)
    {
        Search search{process.dwProcessId, title, nullptr};
        EnumWindows(&findWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_TIMEOUT)
            return nullptr;
        Sleep(20);
    }
    return nullptr;
}

long ExampleProcess::waitForExit(DWORD milliseconds)
{
    if (WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0)
    {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<long>(code);
}

std::string ExampleProcess::standardOutput() const
{
    return readFile(file("stdout.txt"));
}

std::string ExampleProcess::standardError() const
{
    return readFile(file("stderr.txt"));
}

long runExample(ExampleProcess& example, const std::vector<std::string>& arguments)
{
    if (!example.start(arguments))
        return -2;
    return example.waitForExit(exitTimeout);
}

} // namespace exampletest
