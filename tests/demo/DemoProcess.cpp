/*
 * Gives each test a directory under the temporary path, runs halvex-demo.exe inside it and watches
 * it through its process handle and its windows. The calls build on each other: the constructor
 * makes the folders, copyResource fills them, start fills in the process handles, and the waiting
 * methods use those handles. Both output streams go to one file, which getStandardError reads. The
 * destructor ends a process that is still running before it removes the files.
 */
#include "DemoProcess.hpp"

#include <fstream>
#include <sstream>
#include <vector>

namespace demotest
{

std::wstring executableDirectory()
{
    std::vector<wchar_t> path(MAX_PATH * 4);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring result(path.data(), length);
    // Cuts at the last separator of either kind: C:\bin\test.exe becomes C:\bin.
    return result.substr(0, result.find_last_of(L"\\/"));
}

DemoProcess::DemoProcess(const std::wstring& name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so none is added. The process id keeps test
    // programs running at once apart, the name keeps tests within one apart.
    directory = std::wstring(temp) + L"halvex-demo-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(directory.c_str(), nullptr);
    CreateDirectoryW((directory + L"\\resources").c_str(), nullptr);
    errorFile = directory + L"\\stderr.txt";
}

DemoProcess::~DemoProcess()
{
    // The handle stays null unless start succeeded, because the structure is zero-initialised.
    if (process.hProcess)
    {
        if (isRunning())
            TerminateProcess(process.hProcess, 99);
        // TerminateProcess returns before the process is gone, and until then its open error file
        // and current directory could not be removed.
        WaitForSingleObject(process.hProcess, 5000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((directory + L"\\resources\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        // The search also yields "." and ".."; DeleteFileW fails on directories, which does no
        // harm here.
        do
            DeleteFileW((directory + L"\\resources\\" + found.cFileName).c_str());
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // RemoveDirectoryW takes only empty directories, so the order runs from the inside out.
    RemoveDirectoryW((directory + L"\\resources").c_str());
    DeleteFileW(errorFile.c_str());
    RemoveDirectoryW(directory.c_str());
}

void DemoProcess::copyResource(const std::wstring& fileName)
{
    const std::wstring from = executableDirectory() + L"\\resources\\" + fileName;
    CopyFileW(from.c_str(), (directory + L"\\resources\\" + fileName).c_str(), FALSE);
}

bool DemoProcess::start()
{
    // The file handle must be inheritable, and CreateProcessW must be told to pass handles on, or
    // the demo could not write to it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE error = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = error;
    startup.hStdError = error;
    // The quotes keep a path with spaces in one piece. CreateProcessW may write into its command
    // line, hence a modifiable string.
    std::wstring commandLine = L"\"" + executableDirectory() + L"\\halvex-demo.exe\"";
    const BOOL created = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    // The demo holds its own inherited handle, so closing this one does not cut off its output.
    CloseHandle(error);
    return created != FALSE;
}

namespace
{

// Carries the wanted process id into the EnumWindows callback and the window handle back out.
struct Search
{
    DWORD processId;
    HWND found;
};

// Returning FALSE stops the enumeration at the first match. The process id is compared as well,
// since another demo running at the same time would have the same class and title.
BOOL CALLBACK findHost(HWND handle, LPARAM parameter)
{
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(handle, &owner);
    wchar_t className[64] = {};
    wchar_t title[64] = {};
    GetClassNameW(handle, className, 64);
    GetWindowTextW(handle, title, 64);
    if ((owner == search.processId) && (std::wstring(className) == L"HALVEX App") &&
        (std::wstring(title) == L"HALVEX Win32"))
    {
        search.found = handle;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int countChildren(HWND parent, const wchar_t* className)
{
    int count = 0;
    for (HWND child = FindWindowExW(parent, nullptr, className, nullptr); child;
         child = FindWindowExW(parent, child, className, nullptr))
        ++count;
    return count;
}

HWND DemoProcess::waitForHostWindow(DWORD milliseconds)
{
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds)
    {
        Search search{process.dwProcessId, nullptr};
        EnumWindows(&findHost, reinterpret_cast<LPARAM>(&search));
        // The host appears before its children; the right panel is made last.
        if (search.found && countChildren(search.found, L"STATIC") == 2 &&
            FindWindowExW(search.found, nullptr, L"BUTTON", L"Quit"))
            return search.found;
        // A process that has ended will create no window, so waiting out the time would be
        // pointless.
        if (!isRunning())
            return nullptr;
        Sleep(20);
    }
    return nullptr;
}

long DemoProcess::waitForExit(DWORD milliseconds)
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

bool DemoProcess::isRunning() const
{
    // A zero time-out only asks for the state: a process handle is signalled once the process has
    // ended. Before start the null handle makes the wait fail, which reads as not running.
    return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

// Reads the file afresh on each call into a member, so the returned reference shows the new text
// after the next call. Call it after waitForExit to get everything the demo wrote.
const std::wstring& DemoProcess::getStandardError()
{
    std::ifstream file(errorFile.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    errorText.assign(text.begin(), text.end());
    return errorText;
}

} // namespace demotest
