// Prints the clipboard's text as UTF-8 on standard output, for the test that
// sets it in another process.
#include <halvex/window/Clipboard.hpp>

#include <cstdio>

int main()
{
    const std::basic_string<unsigned char> text = hx::Clipboard::getString().toUtf8();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
