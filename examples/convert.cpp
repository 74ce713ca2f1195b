// convert: reads an image in any format the library decodes and writes it in
// the format named by the output's extension.
//
//   convert IN OUT
//
// OUT ends in .bmp, .tga, .png or .jpg (any case). On failure the library's
// reason is on stderr and the exit code is 1; a wrong command line gives 2.
#include <halvex/graphics/Image.hpp>

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: convert IN OUT   (OUT: .bmp, .tga, .png or .jpg)" << std::endl;
        return 2;
    }

    // No window and no OpenGL: an image lives in ordinary memory.
    hx::Image image;
    if (!image.loadFromFile(argv[1]) || !image.saveToFile(argv[2]))
        return 1;

    const hx::Vector2u size = image.getSize();
    std::cout << argv[1] << " -> " << argv[2] << " (" << size.x << " x " << size.y << ")" << std::endl;
    return 0;
}
