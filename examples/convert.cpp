// convert: reads an image in any format the library decodes and writes it in
// the format named by the output's extension.
//
//   convert IN OUT
//
// OUT ends in .bmp, .tga, .png or .jpg (any case). On failure the library's
// reason is on stderr and the exit code is 1; a wrong command line gives 2.
//
// The arguments come in as UTF-16 (wmain; MinGW links it with -municode), so
// any file name works, not only those of the ANSI code page.
#include <halvex/graphics/Image.hpp>

#include <filesystem>
#include <iostream>

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: convert IN OUT   (OUT: .bmp, .tga, .png or .jpg)" << std::endl;
        return 2;
    }
    const std::filesystem::path in = argv[1];
    const std::filesystem::path out = argv[2];

    // No window and no OpenGL: an image lives in ordinary memory.
    hx::Image image;
    if (!image.loadFromFile(in) || !image.saveToFile(out))
        return 1;

    const hx::Vector2u size = image.getSize();
    std::cout << in.u8string() << " -> " << out.u8string() << " (" << size.x << " x " << size.y << ")"
              << std::endl;
    return 0;
}
