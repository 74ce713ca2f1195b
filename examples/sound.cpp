// sound: plays a generated tone and a music file together. The tone circles
// the listener: Left and Right move it a quarter of the way round, so it is
// heard from that side. The window's title and standard output show what
// plays.
//
// Usage: sound [--seconds S] [MUSIC_FILE], in any order.
// Without a file the music is a chord the program writes to chord.wav first.
// Escape or closing the window quits; --seconds S quits after S seconds. The
// arguments come in as UTF-16 (wmain; MinGW links it with -municode), so any
// file name works.
#include <halvex/Audio.hpp>
#include <halvex/window/Window.hpp>

#include <cmath>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace
{

constexpr float pi = 3.14159265f;

// One second of a sine at the given frequency, 16-bit at 44.1 kHz.
std::vector<std::int16_t> tone(float frequency, unsigned int channels, float level)
{
    std::vector<std::int16_t> samples(44100 * channels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(level * 32767 *
                                               std::sin(2 * pi * frequency * (i / channels) / 44100.f));
    return samples;
}

const char* statusName(hx::SoundSource::Status status)
{
    switch (status)
    {
    case hx::SoundSource::Playing:
        return "playing";
    case hx::SoundSource::Paused:
        return "paused";
    default:
        return "stopped";
    }
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    std::filesystem::path file;
    float seconds = 0.f;
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring argument = argv[i];
        if (argument == L"--seconds" && i + 1 < argc)
            seconds = std::wcstof(argv[++i], nullptr);
        else if (argument.rfind(L"--", 0) != 0 && file.empty())
            file = argument;
        else
        {
            std::cerr << "sound: unknown option, missing value or second file: "
                      << std::filesystem::path(argument).u8string()
                      << "\nusage: sound [--seconds S] [MUSIC_FILE]" << std::endl;
            return 2;
        }
    }

    if (file.empty())
    {
        // A fifth, left and right, a second long; it loops.
        std::vector<std::int16_t> chord = tone(220.f, 2, 0.2f);
        const std::vector<std::int16_t> fifth = tone(330.f, 2, 0.2f);
        for (std::size_t i = 1; i < chord.size(); i += 2)
            chord[i] = fifth[i];
        hx::SoundBuffer written;
        if (!written.loadFromSamples(chord.data(), chord.size(), 2, 44100) ||
            !written.saveToFile("chord.wav"))
            return 1;
        file = "chord.wav";
    }

    // The tone is mono, so it is placed in space; a stereo one would not be.
    const std::vector<std::int16_t> samples = tone(440.f, 1, 0.3f);
    hx::SoundBuffer buffer;
    if (!buffer.loadFromSamples(samples.data(), samples.size(), 1, 44100))
        return 1;
    hx::Sound sound(buffer);
    sound.setLoop(true);
    // In the listener's frame, one unit away: at the minimum distance it is
    // not attenuated, only panned.
    sound.setRelativeToListener(true);
    int angle = 0;
    auto place = [&] {
        const float radians = angle * pi / 180.f;
        sound.setPosition(std::sin(radians), 0.f, -std::cos(radians));
        std::cout << "tone at " << angle << " degrees" << std::endl;
    };
    place();

    hx::Music music;
    if (!music.openFromFile(file))
        return 1;
    music.setLoop(true);
    std::cout << "music: " << file.u8string() << ", " << music.getChannelCount() << " channels at "
              << music.getSampleRate() << " Hz, " << music.getDuration().asSeconds() << " s" << std::endl;

    hx::Window window(hx::VideoMode(480, 120), "halvex sound");
    if (!window.isOpen())
        return 1;
    sound.play();
    music.play();
    std::cout << "tone " << statusName(sound.getStatus()) << ", music " << statusName(music.getStatus())
              << std::endl;

    hx::Clock clock;
    hx::Clock titleClock;
    bool running = true;
    while (running)
    {
        hx::Event event;
        while (window.pollEvent(event))
        {
            if (event.type == hx::Event::Closed)
                running = false;
            if (event.type != hx::Event::KeyPressed)
                continue;
            if (event.key.code == hx::Keyboard::Escape)
                running = false;
            if (event.key.code == hx::Keyboard::Left && angle > -90)
            {
                angle -= 45;
                place();
            }
            if (event.key.code == hx::Keyboard::Right && angle < 90)
            {
                angle += 45;
                place();
            }
        }
        if (titleClock.getElapsedTime() > hx::milliseconds(250))
        {
            titleClock.restart();
            window.setTitle(
                "halvex sound - tone " + std::string(statusName(sound.getStatus())) + " at " +
                std::to_string(angle) + " degrees, music " + statusName(music.getStatus()) + " at " +
                std::to_string(music.getPlayingOffset().asMilliseconds() / 1000.f).substr(0, 4) + " s");
        }
        if (seconds > 0.f && clock.getElapsedTime().asSeconds() >= seconds)
            running = false;
        hx::sleep(hx::milliseconds(10));
    }
    std::cout << "tone " << statusName(sound.getStatus()) << ", music " << statusName(music.getStatus())
              << " at " << music.getPlayingOffset().asSeconds() << " s" << std::endl;
    return 0;
}
