// shapes: shapes with outlines drawn into render textures, then shown side by
// side in a window.
//
//   left    the scene drawn without anti-aliasing
//   middle  the same scene drawn with 4 samples per pixel: smooth slanted edges
//   right   the middle picture once more, through a blur shader
//   corner  a mini-map: the whole world in a small render texture of its own,
//           with a frame round the part the panels show
//
// The square and the pentagon turn at 30 degrees a second. Where the driver
// has no GLSL, the right panel shows the picture unblurred and says so.
//
// Headless use: `shapes --frames N --capture FILE [--time SECONDS]` stops
// after N frames (0, the default, runs until closed), saves the last frame
// into FILE, and with --time holds the scene at that moment.
#include <halvex/graphics/CircleShape.hpp>
#include <halvex/graphics/ConvexShape.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RectangleShape.hpp>
#include <halvex/graphics/RenderTexture.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/View.hpp>
#include <halvex/system/Clock.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace
{

// A box blur over 5 x 5 texels; `texel` is the size of one texel in texture
// coordinates. The texture matrix the sprite binds keeps the picture upright.
const char* const blurSource = R"(
uniform sampler2D picture;
uniform vec2 texel;

void main()
{
    vec4 sum = vec4(0.0);
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += texture2D(picture, gl_TexCoord[0].xy + vec2(float(x), float(y)) * texel);
    gl_FragColor = sum / 25.0 * gl_Color;
}
)";

const hx::Color ground(34, 52, 40);

// A world of 800 x 600 units.
class World
{
public:
    World()
    {
        box.setPosition(220, 140);
        box.setFillColor(hx::Color(240, 150, 40));
        box.setOutlineColor(hx::Color(90, 40, 10));
        box.setOutlineThickness(6);

        disc.setPosition(350, 110);
        disc.setFillColor(hx::Color(30, 170, 170));
        disc.setOutlineColor(hx::Color(255, 255, 255));
        disc.setOutlineThickness(4);

        square.setOrigin(60, 60);
        square.setPosition(470, 390);
        square.setFillColor(hx::Color(200, 60, 90));

        for (std::size_t i = 0; i < 5; ++i)
        {
            const float angle = static_cast<float>(i) * 2.f * 3.1415927f / 5.f;
            pentagon.setPoint(i, hx::Vector2f(50.f * std::sin(angle), -50.f * std::cos(angle)));
        }
        pentagon.setPosition(300, 380);
        pentagon.setFillColor(hx::Color(90, 110, 230));
        pentagon.setOutlineColor(hx::Color(250, 230, 60));
        pentagon.setOutlineThickness(-5);
    }

    void setTime(float seconds)
    {
        square.setRotation(30.f + 30.f * seconds);
        pentagon.setRotation(30.f * seconds);
    }

    void drawInto(hx::RenderTarget& target) const
    {
        target.clear(ground);
        target.draw(box);
        target.draw(disc);
        target.draw(square);
        target.draw(pentagon);
    }

private:
    hx::RectangleShape box{hx::Vector2f(120, 80)};
    hx::CircleShape disc{70, 60};
    hx::RectangleShape square{hx::Vector2f(120, 120)};
    hx::ConvexShape pentagon{5};
};

} // namespace

int main(int argc, char* argv[])
{
    unsigned long frameCount = 0;
    std::string capturePath;
    bool fixedTime = false;
    float heldTime = 0.f;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--frames") == 0)
            frameCount = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--capture") == 0)
            capturePath = argv[i + 1];
        else if (std::strcmp(argv[i], "--time") == 0)
        {
            fixedTime = true;
            heldTime = std::strtof(argv[i + 1], nullptr);
        }
    }

    hx::RenderWindow window(hx::VideoMode(770, 250), "halvex shapes");
    if (!window.isOpen())
        return 1;
    window.setFramerateLimit(60);

    // The panels show the world's middle, 400 x 400 units, at 200 x 200 pixels.
    const hx::View panelView(hx::FloatRect(200, 100, 400, 400));
    hx::RenderTexture sharp, smooth, minimap;
    if (!sharp.create(200, 200) || !smooth.create(200, 200, hx::ContextSettings(0, 0, 4)) ||
        !minimap.create(100, 75))
        return 1;
    sharp.setView(panelView);
    smooth.setView(panelView);
    minimap.setView(hx::View(hx::FloatRect(0, 0, 800, 600)));
    // Blurred, the picture is sampled between its texels.
    smooth.setSmooth(true);

    hx::Shader blur;
    bool useBlur = false;
    if (!hx::Shader::isAvailable())
        std::cerr << "This system has no GLSL shaders: the right panel is not blurred" << std::endl;
    else if (!blur.loadFromMemory(blurSource, hx::Shader::Fragment))
        std::cerr << "The blur shader did not compile (see above): the right panel is not blurred"
                  << std::endl;
    else
        useBlur = true;
    if (useBlur)
    {
        blur.setParameter("picture", hx::Shader::CurrentTexture);
        blur.setParameter("texel", 1.f / 200.f, 1.f / 200.f);
    }

    // The part of the world the panels show, framed on the mini-map.
    hx::RectangleShape shown(hx::Vector2f(400, 400));
    shown.setPosition(200, 100);
    shown.setFillColor(hx::Color::Transparent);
    shown.setOutlineColor(hx::Color::White);
    shown.setOutlineThickness(8);

    World world;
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

        world.setTime(fixedTime ? heldTime : clock.getElapsedTime().asSeconds());
        world.drawInto(sharp);
        sharp.display();
        world.drawInto(smooth);
        smooth.display();
        world.drawInto(minimap);
        minimap.draw(shown);
        minimap.display();

        window.clear(hx::Color(20, 20, 24));
        hx::Sprite left(sharp.getTexture()), middle(smooth.getTexture()), right(smooth.getTexture());
        left.setPosition(20, 25);
        middle.setPosition(230, 25);
        right.setPosition(440, 25);
        window.draw(left);
        window.draw(middle);
        hx::RenderStates blurred;
        if (useBlur)
            blurred.shader = &blur;
        window.draw(right, blurred);
        hx::Sprite map(minimap.getTexture());
        map.setPosition(655, 25);
        window.draw(map);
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
