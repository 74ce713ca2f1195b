// Prints the screen rectangle of the demo's "Quit" button as "x y width height",
// asked from Win32 itself: under Wine the child windows are no X windows, and
// where the top-level frame lies depends on whether a window manager draws it.
// Waits up to the given number of seconds for the button; exits 1 if none.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    for (int waited = 0; waited <= seconds * 10; ++waited)
    {
        HWND host = FindWindowA("HALVEX App", "HALVEX Win32");
        HWND button = host ? FindWindowExA(host, nullptr, "BUTTON", "Quit") : nullptr;
        RECT rect;
        if (button && IsWindowVisible(button) && GetWindowRect(button, &rect))
        {
            std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top);
            return 0;
        }
        Sleep(100);
    }
    std::fprintf(stderr, "no \"Quit\" button of a \"HALVEX Win32\" window appeared\n");
    return 1;
}
