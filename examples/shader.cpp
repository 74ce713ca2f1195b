// shader: a GLSL fragment shader on a sprite, driven by a uniform that changes
// over time. The picture's colours, as they are at time 0, fade into their
// negative and back, once every 2 pi seconds.
//
// Where the driver has no GLSL, the program says so and draws the sprite
// without the effect. `--no-shaders` takes that road on purpose, to see it on a
// machine that has shaders.
//
// Headless use: `shader --frames N --capture FILE [--time SECONDS]`, in any
// order, stops after N frames (0, the default, runs until closed), saves the
// last frame into FILE, and with --time holds the effect at that moment instead
// of the clock's. The arguments come in as UTF-16 (wmain; MinGW links it with
// -municode), so any file name works.
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/system/Clock.hpp>

#include <cwchar>
#include <filesystem>
#include <iostream>
#include <string>

namespace
{

// GLSL 1.10, the oldest the library's shader support accepts. Only the
// fragment stage is replaced: the fixed-function vertex stage still fills
// gl_TexCoord[0] and gl_Color from the sprite.
const char* const fragmentSource = R"(
uniform sampler2D picture;
uniform float time;

void main()
{
    vec4 pixel = texture2D(picture, gl_TexCoord[0].xy);
    float amount = 0.5 - 0.5 * cos(time);
    gl_FragColor = vec4(mix(pixel.rgb, vec3(1.0) - pixel.rgb, amount), pixel.a) * gl_Color;
}
)";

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
    bool fixedTime = false;
    float heldTime = 0.f;
    bool refuseShaders = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == L"--no-shaders")
            refuseShaders = true;
        else if (option == L"--frames" && hasValue)
            frameCount = std::wcstoul(argv[++i], nullptr, 10);
        else if (option == L"--capture" && hasValue)
            capturePath = argv[++i];
        else if (option == L"--time" && hasValue)
        {
            fixedTime = true;
            heldTime = std::wcstof(argv[++i], nullptr);
        }
        else
        {
            std::cerr << "shader: unknown option or missing value: "
                      << std::filesystem::path(option).u8string()
                      << "\nusage: shader [--frames N] [--capture FILE] [--time SECONDS] [--no-shaders]"
                      << std::endl;
            return 2;
        }
    }

    hx::RenderWindow window(hx::VideoMode(400, 300), "halvex shader");
    if (!window.isOpen())
        return 1;
    window.setFramerateLimit(60);

    hx::Texture texture;
    if (!texture.loadFromImage(makePicture()))
        return 1;
    hx::Sprite sprite(texture);
    sprite.setPosition(136.f, 86.f);

    // Ask before loading: without GLSL, loading only adds an error message.
    hx::Shader shader;
    bool useShader = false;
    if (refuseShaders)
        std::cerr << "Shaders switched off (--no-shaders): drawing the sprite without the effect"
                  << std::endl;
    else if (!hx::Shader::isAvailable())
        std::cerr << "This system has no GLSL shaders: drawing the sprite without the effect" << std::endl;
    else if (!shader.loadFromMemory(fragmentSource, hx::Shader::Fragment))
        std::cerr << "The shader did not compile (see above): drawing the sprite without the effect"
                  << std::endl;
    else
        useShader = true;

    if (useShader)
        // Unit 0, the texture the sprite itself binds.
        shader.setParameter("picture", hx::Shader::CurrentTexture);

    hx::Clock clock;
    unsigned long frame = 0;
    bool quit = false;
    while (!quit)
    {
        hx::Event event;
        while (window.pollEvent(event))
            if (event.type == hx::Event::Closed ||
                (event.type == hx::Event::KeyPressed && event.key.code == hx::Keyboard::Escape))
                quit = true;

        window.clear(hx::Color(40, 40, 48));
        if (useShader)
        {
            shader.setParameter("time", fixedTime ? heldTime : clock.getElapsedTime().asSeconds());
            hx::RenderStates states;
            states.shader = &shader;
            window.draw(sprite, states);
        }
        else
        {
            window.draw(sprite);
        }
        ++frame;

        if (quit || (frameCount != 0 && frame >= frameCount))
        {
            if (!capturePath.empty() && !window.capture().saveToFile(capturePath))
                return 1;
            quit = true;
        }
        window.display();
    }
    return 0;
}
