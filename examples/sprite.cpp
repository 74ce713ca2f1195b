// sprite: a window of its own with a textured sprite.
//
//   arrow keys   move the sprite by 16 pixels
//   mouse wheel  turn it by 15 degrees a notch
//   Escape       quit (so does closing the window)
//
// The window is resizable; its view follows the new size, also during a drag of
// its border, so the sprite keeps its size in pixels instead of being stretched.
//
// Headless use: `sprite --frames N --capture FILE`, in any order, stops after N
// frames (0, the default, runs until closed) and saves the last frame drawn
// into FILE (.png, .bmp, .tga or .jpg). The arguments come in as UTF-16 (wmain;
// MinGW links it with -municode), so any file name works.
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/View.hpp>

#include <cwchar>
#include <filesystem>
#include <iostream>
#include <string>

namespace
{

// Four coloured quadrants, so that a turn is easy to see. To show a picture of
// your own, call texture.loadFromFile("picture.png") instead.
hx::Image makePicture()
{
    const unsigned int side = 128;
    const hx::Color quadrants[4] = {hx::Color(255, 0, 0), hx::Color(0, 255, 0), hx::Color(0, 0, 255),
                                    hx::Color(255, 255, 0)};
    hx::Image image;
    image.create(side, side);
    for (unsigned int y = 0; y < side; ++y)
        for (unsigned int x = 0; x < side; ++x)
            image.setPixel(x, y, quadrants[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)]);
    return image;
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    unsigned long frameCount = 0;
    std::filesystem::path capturePath;
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == L"--frames" && hasValue)
            frameCount = std::wcstoul(argv[++i], nullptr, 10);
        else if (option == L"--capture" && hasValue)
            capturePath = argv[++i];
        else
        {
            std::cerr << "sprite: unknown option or missing value: "
                      << std::filesystem::path(option).u8string()
                      << "\nusage: sprite [--frames N] [--capture FILE]" << std::endl;
            return 2;
        }
    }

    hx::RenderWindow window(hx::VideoMode(640, 480), "halvex sprite");
    if (!window.isOpen())
        return 1;
    // A Resized event for every step of a border drag, not only at its end.
    window.setLiveResize(true);
    // display() sleeps what is left of each 1/60 s.
    window.setFramerateLimit(60);

    hx::Texture texture;
    if (!texture.loadFromImage(makePicture()))
        return 1;

    hx::Sprite sprite(texture);
    const hx::Vector2u size = texture.getSize();
    // Turn about the picture's centre, placed at the window's centre.
    sprite.setOrigin(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    sprite.setPosition(320.f, 240.f);

    const hx::Color background(40, 40, 48);
    unsigned long frame = 0;
    bool quit = false;
    while (!quit)
    {
        hx::Event event;
        while (window.pollEvent(event))
        {
            switch (event.type)
            {
            case hx::Event::Closed:
                quit = true;
                break;
            case hx::Event::Resized:
                // One world unit stays one pixel: show more of the world
                // rather than stretching the old rectangle over the new size.
                window.setView(hx::View(hx::FloatRect(0.f, 0.f, static_cast<float>(event.size.width),
                                                      static_cast<float>(event.size.height))));
                break;
            case hx::Event::KeyPressed:
                if (event.key.code == hx::Keyboard::Escape)
                    quit = true;
                else if (event.key.code == hx::Keyboard::Left)
                    sprite.move(-16.f, 0.f);
                else if (event.key.code == hx::Keyboard::Right)
                    sprite.move(16.f, 0.f);
                else if (event.key.code == hx::Keyboard::Up)
                    sprite.move(0.f, -16.f);
                else if (event.key.code == hx::Keyboard::Down)
                    sprite.move(0.f, 16.f);
                break;
            case hx::Event::MouseWheelScrolled:
                if (event.mouseWheelScroll.wheel == hx::Mouse::VerticalWheel)
                    sprite.rotate(event.mouseWheelScroll.delta * 15.f);
                break;
            default:
                break;
            }
        }

        window.clear(background);
        window.draw(sprite);
        ++frame;

        if (quit || (frameCount != 0 && frame >= frameCount))
        {
            // The back buffer holds this frame until display() swaps it away.
            if (!capturePath.empty() && !window.capture().saveToFile(capturePath))
                return 1;
            quit = true;
        }
        window.display();
    }
    return 0;
}
