#pragma once

// The demo's two views: render windows on the host's panels, the pictures and
// their sprites, and the frame that animates them. The scene tests use this
// same code to check what the demo draws.
#include <halvex/Graphics.hpp>
#include <halvex/System.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>

#include <windows.h>

#include <cmath>
#include <memory>

namespace demo
{

// In the order they are made (and destroyed in reverse).
struct Views
{
    Views(HWND leftPanel, HWND rightPanel)
        : leftView(leftPanel, hx::ContextSettings()), rightView(rightPanel, hx::ContextSettings())
    {
    }

    hx::RenderWindow leftView;
    hx::RenderWindow rightView;
    hx::Texture texture1;
    hx::Texture texture2;
    std::unique_ptr<hx::Sprite> sprite1;
    std::unique_ptr<hx::Sprite> sprite2;
};

// Loads the pictures; null when one cannot be loaded (the texture has already
// said why), and then the second is not tried once the first has failed.
inline std::unique_ptr<Views> setUpViews(HWND leftPanel, HWND rightPanel)
{
    auto views = std::make_unique<Views>(leftPanel, rightPanel);
    if (!views->texture1.loadFromFile("resources/image1.jpg") ||
        !views->texture2.loadFromFile("resources/image2.jpg"))
        return nullptr;

    views->sprite1 = std::make_unique<hx::Sprite>(views->texture1);
    views->sprite2 = std::make_unique<hx::Sprite>(views->texture2);

    // Sprite 1 turns about the picture's centre, with its top-left corner
    // starting at the view's (0, 0).
    const hx::Vector2u size = views->texture1.getSize();
    views->sprite1->setOrigin(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.5f);
    views->sprite1->setPosition(views->sprite1->getOrigin());
    return views;
}

// Draws one frame at the given seconds since the loop started: both views are
// cleared before either is drawn.
inline void drawFrame(Views& views, float seconds)
{
    views.leftView.clear(hx::Color(0, 0, 0, 255));
    views.rightView.clear(hx::Color(0, 0, 0, 255));

    views.sprite1->setRotation(seconds * 100.f);
    views.leftView.draw(*views.sprite1, hx::RenderStates::Default);

    views.sprite2->setPosition(std::cos(seconds) * 100.f, 0.f);
    views.rightView.draw(*views.sprite2, hx::RenderStates::Default);
}

// A whole frame: drawn, then both views shown.
inline void runFrame(Views& views, float seconds)
{
    drawFrame(views, seconds);
    views.leftView.display();
    views.rightView.display();
}

} // namespace demo
