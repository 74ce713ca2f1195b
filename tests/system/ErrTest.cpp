/*
 * These tests check when text written to the error stream really leaves the process. Most of them
 * run a child process with its stderr on a pipe and compare the bytes that have arrived at chosen
 * stops: after a line end, partway through a long message, after a flush and at exit. Two events
 * keep the processes in step: the child signals that it has stopped, the test reads the pipe, then
 * lets the child go on. The last test stays in this process and swaps the stream's buffer instead.
 */
#include <halvex/system/Err.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

// Repeats A to Z, so a lost or swapped 64-byte piece shows up: 64 % 26 is 12, and the second piece
// starts with 'M', not 'A'.
std::string pattern(std::size_t count)
{
    std::string text;
    for (std::size_t n = 0; n < count; ++n)
        text.push_back(static_cast<char>('A' + n % 26));
    return text;
}

// Runs halvex-err-child.exe with its stderr on a pipe. The child stops at each
// "wait" action until go() is called, so the bytes delivered so far can be read
// at a known point of its run. Every wait is bounded.
class ErrChild
{
public:
    explicit ErrChild(const std::vector<std::string>& actions)
    {
        static int counter = 0;
        // The process id separates test runs going on at the same time, and the counter separates
        // the children of one run.
        const std::string suffix = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        const std::string readyName = "halvex-err-ready-" + suffix;
        const std::string goName = "halvex-err-go-" + suffix;
        // Both events are auto-reset: a successful wait consumes the signal, so each stop of the
        // child needs a new one.
        ready = CreateEventA(nullptr, FALSE, FALSE, readyName.c_str());
        go = CreateEventA(nullptr, FALSE, FALSE, goName.c_str());

        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return;
        // The pipe was created with both ends inheritable; the read end is taken back so that the
        // child gets no copy of it.
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);

        std::string commandLine = "halvex-err-child.exe " + readyName + " " + goName;
        for (const std::string& action : actions)
            commandLine += " " + action;
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nul;
        startup.hStdOutput = nul;
        startup.hStdError = writeEnd;
        // CreateProcessA takes a pointer to writable characters, hence the copy with its own
        // terminator.
        std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
        mutableLine.push_back('\0');
        if (CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process))
            started = true;
        // Only the child may hold the write end, or the pipe never reports its end.
        CloseHandle(writeEnd);
        CloseHandle(nul);
    }

    ~ErrChild()
    {
        if (started)
        {
            // A zero timeout only asks whether the child is still running, as it is when a failed
            // assertion leaves a test while the child is stopped.
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        if (readEnd)
            CloseHandle(readEnd);
        CloseHandle(go);
        CloseHandle(ready);
    }

    ErrChild(const ErrChild&) = delete;
    ErrChild& operator=(const ErrChild&) = delete;

    bool isStarted() const { return started; }

    // Waits until the child reaches its next "wait" action.
    bool reachWait()
    {
        // With the process handle in the set, a child that exits early ends the wait at once with
        // a false result instead of using up the ten seconds.
        HANDLE handles[] = {ready, process.hProcess};
        return WaitForMultipleObjects(2, handles, FALSE, 10000) == WAIT_OBJECT_0;
    }

    void resume() { SetEvent(go); }

    // Everything the child has written to stderr so far, without blocking.
    std::string delivered()
    {
        // Peeking leaves the bytes in the pipe and gives their number, so the read asks only for
        // what is there. The result is all text since the child started, not just the new part.
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0)
            readSome(available);
        return received;
    }

    // Lets the child run to its exit and returns everything it wrote and its exit code.
    std::string finish(DWORD* exitCode)
    {
        // This releases a single "wait", so the child must have no further one ahead of it. The
        // exit code stays 99 if the child does not end in time.
        resume();
        *exitCode = 99;
        if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, exitCode);
        // Reads until the pipe is empty and its last write handle is closed, which makes ReadFile
        // fail.
        while (readSome(4096))
        {
        }
        return received;
    }

private:
    bool readSome(DWORD count)
    {
        std::vector<char> chunk(count);
        DWORD read = 0;
        if (!ReadFile(readEnd, chunk.data(), count, &read, nullptr) || read == 0)
            return false;
        received.append(chunk.data(), read);
        return true;
    }

    HANDLE ready = nullptr;
    HANDLE go = nullptr;
    HANDLE readEnd = nullptr;
    PROCESS_INFORMATION process{};
    bool started = false;
    std::string received;
};

TEST(ErrStream, LineArrivesWholeAtItsEndl)
{
    ErrChild child({"text:abc", "endl", "wait", "flush"});
    ASSERT_TRUE(child.isStarted());
    ASSERT_TRUE(child.reachWait());
    EXPECT_EQ(child.delivered(), "abc\n");

    // A flush with nothing pending, then exit with nothing pending: no more bytes.
    DWORD exitCode = 0;
    EXPECT_EQ(child.finish(&exitCode), "abc\n");
    EXPECT_EQ(exitCode, 0u);
}

TEST(ErrStream, LongMessageGoesOutInPiecesOf64Bytes)
{
    struct PieceCase
    {
        std::size_t length;
        std::size_t deliveredBeforeFlush;
    };
    // A full buffer goes out only when another byte needs room: 64 bytes all stay pending, the
    // 65th pushes out the first 64, and 150 leave 22 pending after two pieces.
    const PieceCase cases[] = {{63, 0}, {64, 0}, {65, 64}, {128, 64}, {150, 128}};
    for (const PieceCase& c : cases)
    {
        const std::string text = pattern(c.length);
        // The second "wait" shows the text arriving through the flush, before the exit could write
        // it.
        ErrChild child({"pattern:" + std::to_string(c.length), "wait", "flush", "wait"});
        ASSERT_TRUE(child.isStarted());
        ASSERT_TRUE(child.reachWait());
        EXPECT_EQ(child.delivered(), text.substr(0, c.deliveredBeforeFlush)) << c.length << " bytes";
        child.resume();
        ASSERT_TRUE(child.reachWait());
        EXPECT_EQ(child.delivered(), text) << c.length << " bytes after the flush";
        DWORD exitCode = 0;
        EXPECT_EQ(child.finish(&exitCode), text);
        EXPECT_EQ(exitCode, 0u);
    }
}

TEST(ErrStream, PendingTextIsWrittenAtExit)
{
    const std::string text = pattern(150);
    // No flush action here, so the last 22 bytes can only come from the exit.
    ErrChild child({"pattern:150", "wait"});
    ASSERT_TRUE(child.isStarted());
    ASSERT_TRUE(child.reachWait());
    EXPECT_EQ(child.delivered(), text.substr(0, 128));
    DWORD exitCode = 0;
    EXPECT_EQ(child.finish(&exitCode), text);
    EXPECT_EQ(exitCode, 0u);
}

TEST(ErrStream, TextModeTranslationIsTheRuntimeOwn)
{
    // The stream passes bytes unchanged; stderr's default text mode adds the CR.
    ErrChild child({"textmode", "text:abc", "endl"});
    ASSERT_TRUE(child.isStarted());
    DWORD exitCode = 0;
    EXPECT_EQ(child.finish(&exitCode), "abc\r\n");
    EXPECT_EQ(exitCode, 0u);
}

TEST(ErrStream, SameStreamEveryCallAndRedirectable)
{
    std::ostream& stream = hx::err();
    EXPECT_EQ(&stream, &hx::err());

    std::stringstream captured;
    std::streambuf* previous = stream.rdbuf(captured.rdbuf());
    hx::err() << "redirected " << 42 << std::endl;
    // The old buffer must go back before captured is destroyed, or the stream would keep a
    // dangling pointer.
    stream.rdbuf(previous);
    EXPECT_EQ(captured.str(), "redirected 42\n");
    EXPECT_EQ(stream.rdbuf(), previous);
}

} // namespace
