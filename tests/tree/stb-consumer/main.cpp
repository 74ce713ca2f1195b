// A program that compiles stb_image itself, as many programs do, and links
// halvex beside it: both must link, and each decoder must keep to itself.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <halvex/Graphics.hpp>

#include <cstdio>

int main()
{
    hx::Image picture;
    picture.create(3, 2, hx::Color(200, 40, 10));
    picture.setPixel(2, 1, hx::Color(1, 2, 3, 4));
    if (!picture.saveToFile("stb-consumer.png"))
        return 1;

    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* own = stbi_load("stb-consumer.png", &width, &height, &channels, 4);
    const bool ownRead = own && width == 3 && height == 2 && own[0] == 200 && own[1] == 40 && own[2] == 10 &&
                         own[20] == 1 && own[21] == 2 && own[22] == 3 && own[23] == 4;
    stbi_image_free(own);
    if (!ownRead)
        return 2;

    hx::Image loaded;
    const bool libraryRead =
        loaded.loadFromFile("stb-consumer.png") && loaded.getSize() == hx::Vector2u(3, 2) &&
        loaded.getPixel(0, 0) == hx::Color(200, 40, 10) && loaded.getPixel(2, 1) == hx::Color(1, 2, 3, 4);
    std::remove("stb-consumer.png");
    if (!libraryRead)
        return 3;

    // Were the two decoders one (say, merged by the linker), the library's
    // failure would become this program's failure reason.
    const char junk[] = "not an image";
    hx::Image broken;
    if (broken.loadFromMemory(junk, sizeof(junk)) || stbi_failure_reason() != nullptr)
        return 4;

    std::puts("stb consumer ok");
    return 0;
}
