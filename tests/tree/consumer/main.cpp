#include <halvex/Graphics.hpp>
#include <halvex/System.hpp>

#include <cstdio>

// Uses each installed library: the clock (system) and an image round trip
// through libjpeg and stb (graphics).
int main()
{
    hx::Clock clock;

    hx::Image image;
    image.create(8, 4, hx::Color(10, 200, 30));
    if (!image.saveToFile("consumer-test.jpg"))
        return 1;
    hx::Image loaded;
    const bool ok = loaded.loadFromFile("consumer-test.jpg") && (loaded.getSize() == hx::Vector2u(8, 4));
    std::remove("consumer-test.jpg");
    if (!ok || (clock.getElapsedTime() < hx::Time::Zero))
        return 1;

    std::puts("consumer ok");
    return 0;
}
