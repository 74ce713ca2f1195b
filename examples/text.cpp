// text: lines in seven scripts, shaped and laid out right to left where the
// script is, with fallback fonts for what the main font lacks.
//
//   Escape   quit (so does closing the window)
//
// Fonts: `--font FILE` (Latin, Cyrillic, Greek, Arabic), `--devanagari FILE` and
// `--cjk FILE` (its fallbacks). The defaults are fonts that Windows ships.
//
// Headless use: `text --frames N --capture FILE`, in any order, stops after N
// frames and saves the last frame drawn into FILE (.png, .bmp, .tga or .jpg).
// The arguments come in as UTF-16 (wmain; MinGW links it with -municode), so
// any file name works.
#include <halvex/graphics/Font.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Text.hpp>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <string>

namespace
{

hx::String fromUtf8(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    return hx::String::fromUtf8(bytes, bytes + std::strlen(text));
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    unsigned long frameCount = 0;
    std::filesystem::path capturePath;
    std::filesystem::path mainFont = L"C:/Windows/Fonts/segoeui.ttf";
    std::filesystem::path devanagariFont = L"C:/Windows/Fonts/Nirmala.ttf";
    std::filesystem::path cjkFont = L"C:/Windows/Fonts/msyh.ttc";
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == L"--frames" && hasValue)
            frameCount = std::wcstoul(argv[++i], nullptr, 10);
        else if (option == L"--capture" && hasValue)
            capturePath = argv[++i];
        else if (option == L"--font" && hasValue)
            mainFont = argv[++i];
        else if (option == L"--devanagari" && hasValue)
            devanagariFont = argv[++i];
        else if (option == L"--cjk" && hasValue)
            cjkFont = argv[++i];
        else
        {
            std::cerr << "text: unknown option or missing value: " << std::filesystem::path(option).u8string()
                      << "\nusage: text [--frames N] [--capture FILE] [--font FILE] [--devanagari FILE]"
                         " [--cjk FILE]"
                      << std::endl;
            return 2;
        }
    }

    hx::RenderWindow window(hx::VideoMode(800, 480), "halvex text");
    if (!window.isOpen())
        return 1;
    window.setFramerateLimit(60);

    // The fallbacks must live as long as the font that uses them.
    hx::Font font, devanagari, cjk;
    if (!font.loadFromFile(mainFont) || !devanagari.loadFromFile(devanagariFont) ||
        !cjk.loadFromFile(cjkFont))
        return 1;
    font.addFallback(devanagari);
    font.addFallback(cjk);

    hx::Text title(fromUtf8("halvex text"), font, 56);
    title.setFillColor(hx::Color(255, 200, 40));
    title.setOutlineColor(hx::Color(150, 30, 30));
    title.setOutlineThickness(3.f);
    title.setPosition(20.f, 8.f);

    const char* const lines[] = {
        "Latin: office, AVATAR, naïve café",
        "Кириллица: съешь же ещё этих булок",
        "Ελληνικά: ξεσκεπάζω την ψυχοφθόρα",
        "العربية: مرحبا بالعالم ١٢٣",
        "हिन्दी: नमस्ते दुनिया",
        "中文 日本語 한국어",
    };
    std::vector<hx::Text> texts;
    float y = 90.f;
    for (const char* line : lines)
    {
        texts.emplace_back(fromUtf8(line), font, 28);
        texts.back().setPosition(20.f, y);
        y += 48.f;
    }
    // The Arabic line reads from the right: align it to the right margin.
    hx::Text& arabic = texts[3];
    arabic.setPosition(780.f - arabic.getLocalBounds().left - arabic.getLocalBounds().width,
                       arabic.getPosition().y);

    hx::Text styled(fromUtf8("Bold, italic and underlined"), font, 28);
    styled.setStyle(hx::Text::Bold | hx::Text::Italic | hx::Text::Underlined);
    styled.setFillColor(hx::Color(120, 200, 255));
    styled.setPosition(20.f, y);

    const hx::Color background(24, 24, 32);
    unsigned long frame = 0;
    bool quit = false;
    while (!quit)
    {
        hx::Event event;
        while (window.pollEvent(event))
        {
            if (event.type == hx::Event::Closed ||
                (event.type == hx::Event::KeyPressed && event.key.code == hx::Keyboard::Escape))
                quit = true;
        }

        window.clear(background);
        window.draw(title);
        for (const hx::Text& text : texts)
            window.draw(text);
        window.draw(styled);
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
