/*
 * Runs a program for a test in a scratch directory and lets the test wait for its windows and its
 * exit and read what it printed. The constructor makes the directory; start opens two files in it
 * and gives them to the child as standard output and error, and the read methods load those files
 * back. The waits work on the process handle that start fills in, so they need a successful start
 * first. On destruction the process is ended before the directory is deleted, since a running
 * child would hold files there open.
 */
#include "support/ChildProcess.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace testsupport
{

namespace
{

// Binary mode keeps line ends as the program wrote them, so "\r\n" stays two characters. A file
// that cannot be opened gives an empty string.
std::string readFile(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Works depth first, because RemoveDirectoryW only takes an empty directory. Failures are ignored:
// a file still in use stays, and so do the folders above it.
void removeTree(const std::wstring& directory)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring name = found.cFileName;
            // Every listing holds these two names; following the first would recurse without end,
            // the second would leave the tree.
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(directory + L"\\" + name);
            else
                DeleteFileW((directory + L"\\" + name).c_str());
        } while (FindNextFileW(search, &found));
        // The open search keeps a handle on the directory, so it is closed before the removal.
        FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
}

struct Search
{
    DWORD processId;
    const std::function<bool(HWND)>* accept;
    HWND found;
};

// Returning FALSE ends the enumeration and makes EnumWindows itself return FALSE, so the caller
// looks at found, not at that result.
BOOL CALLBACK findWindow(HWND handle, LPARAM parameter)
{
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(handle, &owner);
    if (owner == search.processId && (*search.accept)(handle))
    {
        search.found = handle;
        return FALSE;
    }
    return TRUE;
}

} // namespace

ChildProcess::ChildProcess(const std::wstring& name)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id separates programs running at once, the counter separates objects within one:
    // the second "run" of process 4120 gets halvex-run-4120-2.
    static unsigned int made = 0;
    directory = std::wstring(temp) + L"halvex-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(++made);
    CreateDirectoryW(directory.c_str(), nullptr);
}

ChildProcess::~ChildProcess()
{
    // The handle is null unless start succeeded.
    if (process.hProcess)
    {
        waitForExit(0);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    removeTree(directory);
}

const std::wstring& ChildProcess::getDirectory() const
{
    return directory;
}

std::wstring ChildProcess::path(const std::wstring& fileName) const
{
    return directory + L"\\" + fileName;
}

bool ChildProcess::start(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    // TRUE makes the two file handles inheritable; without it the child could not use them as its
    // output.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = CreateFileW(path(L"stdout.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE error = CreateFileW(path(L"stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments)
        commandLine += L" \"" + argument + L"\"";
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    const BOOL created = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    // Taken at once, before printing and closing handles can overwrite it.
    const DWORD failure = created ? 0 : GetLastError();
    // In the test's own output, whatever the test reports.
    if (!created)
        std::fprintf(stderr, "could not start %ls (error %lu)\n", program.c_str(), failure);
    // The child holds its own inherited copies; these would keep the files open and undeletable.
    CloseHandle(output);
    CloseHandle(error);
    // The caller may report why the start failed.
    SetLastError(failure);
    return created != FALSE;
}

HWND ChildProcess::waitForWindow(const std::function<bool(HWND)>& accept, DWORD milliseconds) const
{
    // The unsigned difference survives the counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds)
    {
        Search search{process.dwProcessId, &accept, nullptr};
        EnumWindows(&findWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (!isRunning())
            return nullptr;
        Sleep(20);
    }
    return nullptr;
}

long ChildProcess::waitForExit(DWORD milliseconds)
{
    if (WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0)
    {
        TerminateProcess(process.hProcess, 99);
        // Termination is only requested above, so this waits, for at most five seconds, until the
        // process is gone.
        WaitForSingleObject(process.hProcess, 5000);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<long>(code);
}

bool ChildProcess::isRunning() const
{
    return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

std::string ChildProcess::readStandardOutput() const
{
    return readFile(path(L"stdout.txt"));
}

std::string ChildProcess::readStandardError() const
{
    return readFile(path(L"stderr.txt"));
}

std::wstring executableDirectory()
{
    std::vector<wchar_t> path(MAX_PATH * 4);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    std::wstring result(path.data(), length);
    // Cuts at the last separator and leaves that out too.
    return result.substr(0, result.find_last_of(L"\\/"));
}

std::string toAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The first call only measures. With an explicit length no terminator is counted, so the
    // result has none; a length of zero would be an error, hence the early return.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], size, nullptr,
                        nullptr);
    return result;
}

std::wstring fromAnsi(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], size);
    return result;
}

} // namespace testsupport
