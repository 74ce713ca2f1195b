// A child process for the error-stream tests: it writes to hx::err() as its
// arguments say, so the parent can watch what reaches the real stderr and when.
//
// Arguments, run in order after the two event names:
//   text:<t>    writes t          pattern:<n>  writes n bytes 'A'..'Z' repeated
//   endl        writes std::endl  flush        flushes the stream
//   wait        sets the ready event and waits (10 s at most) for the go event
//   textmode    leaves stderr in the runtime's default text mode (else binary)
// The program then returns from main without flushing.
#include <halvex/system/Err.hpp>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (!ready || !go)
        return 3;

    bool binary = true;
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "textmode") == 0)
            binary = false;
    }
    // Binary mode shows the library's bytes without the runtime's "\n" -> "\r\n".
    if (binary)
        _setmode(_fileno(stderr), _O_BINARY);

    for (int i = 3; i < argc; ++i)
    {
        const std::string action = argv[i];
        if (action.rfind("text:", 0) == 0)
        {
            hx::err() << action.substr(5);
        }
        else if (action.rfind("pattern:", 0) == 0)
        {
            const int count = std::atoi(action.c_str() + 8);
            for (int n = 0; n < count; ++n)
                hx::err() << static_cast<char>('A' + n % 26);
        }
        else if (action == "endl")
        {
            hx::err() << std::endl;
        }
        else if (action == "flush")
        {
            hx::err() << std::flush;
        }
        else if (action == "wait")
        {
            SetEvent(ready);
            if (WaitForSingleObject(go, 10000) != WAIT_OBJECT_0)
                return 4;
        }
        else if (action != "textmode")
        {
            return 5;
        }
    }
    return 0;
}
