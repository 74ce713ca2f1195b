// Built against the installed package with the umbrella headers alone: each
// public header's class is used once, so a header missing from an umbrella, or
// a library missing from the package, fails this build or this run.
#include <halvex/Audio.hpp>
#include <halvex/Graphics.hpp>
#include <halvex/System.hpp>
#include <halvex/Window.hpp>

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{

// An empty stream that exists to derive from the class and be instantiated; getSize is the one
// call main makes on it.
class BytesStream : public hx::InputStream
{
public:
    std::int64_t read(void*, std::int64_t) override { return 0; }
    std::int64_t seek(std::int64_t) override { return 0; }
    std::int64_t tell() override { return 0; }
    std::int64_t getSize() override { return 0; }
};

// A mono stream at 8000 samples a second whose one chunk of 80 zero samples would last 10 ms. main
// never plays it and only asks for its sample rate.
class Silence : public hx::SoundStream
{
public:
    Silence() { initialize(1, 8000); }
    // Stopping belongs in this destructor: by the time the base's runs, the sample array and the
    // overrides of this class are already gone.
    ~Silence() override { stop(); }

protected:
    bool onGetData(Chunk& data) override
    {
        // The chunk points into the object itself, so the samples live exactly as long as the
        // stream.
        data.samples = samples;
        data.sampleCount = 80;
        return false;
    }
    void onSeek(hx::Time) override {}

private:
    std::int16_t samples[80] = {};
};

// An 8 by 8 red square with its corner at its own origin. draw is private here and is reached
// through the Drawable base when a target draws the object.
class Square : public hx::Drawable, public hx::Transformable
{
    void draw(hx::RenderTarget& target, hx::RenderStates states) const override
    {
        // states came by value, so adding the square's own transform does not change the caller's
        // copy.
        states.transform *= getTransform();
        const hx::Vertex corners[] = {
            hx::Vertex(hx::Vector2f(0, 0), hx::Color::Red), hx::Vertex(hx::Vector2f(8, 0), hx::Color::Red),
            hx::Vertex(hx::Vector2f(0, 8), hx::Color::Red), hx::Vertex(hx::Vector2f(8, 8), hx::Color::Red)};
        // The strip makes two triangles, from corners 0, 1, 2 and 1, 2, 3. The corners must keep
        // this zigzag order to fill the square.
        target.draw(corners, 4, hx::TriangleStrip, states);
    }
};

} // namespace

// Returns at the first check that fails, with a nonzero code; the closing message and 0 are
// reached only after every block has passed.
int main()
{
    // system
    hx::Clock clock;
    hx::Mutex mutex;
    {
        // The inner braces end the lock's life here, so the mutex is free again for the rest of
        // main.
        hx::Lock lock(mutex);
    }
    // Both thread-local objects are given this variable's address. It is declared before them and
    // so outlives them; one check compares the address, the other reads 7 through it.
    int slot = 7;
    hx::ThreadLocal local(&slot);
    hx::ThreadLocalPtr<int> localPtr(&slot);
    hx::sleep(hx::milliseconds(1));
    const hx::String title("consumer");
    const hx::Vector3f up(0, 0, 1);
    BytesStream stream;
    hx::err().flush();
    // These two bases are checked at compile time through a class derived from them, without
    // creating an object of their own.
    static_assert(std::is_base_of<hx::NonCopyable, hx::Mutex>::value, "NonCopyable");
    if (local.getValue() != &slot || *localPtr != 7 || up.z != 1 || stream.getSize() != 0 ||
        clock.getElapsedTime() < hx::Time::Zero)
        return 1;

    // window
    static_assert(std::is_base_of<hx::GlResource, hx::Context>::value, "GlResource");
    hx::ContextSettings settings;
    hx::Context context;
    if (!context.setActive(true))
        return 2;
    hx::Window plain(hx::VideoMode(32, 32), title, hx::Style::None, settings);
    hx::WindowHandle handle = plain.getSystemHandle();
    hx::Event event;
    // Empties the queue and ignores what it holds; the loop is here to use Event and pollEvent.
    while (plain.pollEvent(event))
    {
    }
    // The input codes are what events carry.
    const hx::Keyboard::Key key = hx::Keyboard::Escape;
    const hx::Mouse::Button button = hx::Mouse::Left;
    const hx::Sensor::Type sensor = hx::Sensor::Accelerometer;
    if (!handle || hx::Joystick::getButtonCount(0) > hx::Joystick::ButtonCount || key == hx::Keyboard::A ||
        button == hx::Mouse::Right || sensor == hx::Sensor::Gravity)
        return 3;
    plain.close();

    // graphics
    hx::RenderWindow window(hx::VideoMode(64, 64), "consumer", hx::Style::None);
    // The view has the window's own size, so one unit is one pixel and the checks below can use
    // drawing coordinates.
    window.setView(hx::View(hx::FloatRect(0, 0, 64, 64)));
    hx::Image image;
    image.create(8, 4, hx::Color(10, 200, 30));
    hx::Texture texture;
    if (!texture.loadFromImage(image))
        return 4;
    hx::Sprite sprite(texture);
    sprite.setPosition(40, 40);
    Square square;
    square.setPosition(8, 8);
    // Drawing goes through the base class, which shows that the window works as a plain render
    // target.
    hx::RenderTarget& target = window;
    target.clear(hx::Color::Black);
    target.draw(square, hx::RenderStates(hx::BlendAlpha));
    target.draw(sprite, hx::RenderStates(hx::Transform::Identity));
    const hx::Image shot = window.capture();
    // The square covers 8 to 15 both ways, so (12, 12) is red. The 8 by 4 sprite at (40, 40)
    // covers columns 40 to 47 and rows 40 to 43, so (44, 41) has the image's colour. (30, 30) lies
    // in neither and stays as cleared.
    if (shot.getPixel(12, 12) != hx::Color::Red || shot.getPixel(44, 41) != hx::Color(10, 200, 30) ||
        shot.getPixel(30, 30) != hx::Color::Black)
        return 5;
    window.display();
    // Shaders depend on the driver, so their absence is no failure; where they exist, compiling
    // one is enough.
    if (hx::Shader::isAvailable())
    {
        hx::Shader shader;
        if (!shader.loadFromMemory("void main() { gl_FragColor = vec4(1.0); }", hx::Shader::Fragment))
            return 6;
    }

#if defined(CONSUMER_TEXT)
    // FreeType and HarfBuzz through the installed package, on a font of
    // Debian's (drive Z: is the Unix root under Wine).
    hx::Font font;
    if (!font.loadFromFile("Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        return 9;
    const hx::Glyph& glyph = font.getGlyph(U'H', 20, false);
    hx::Text text(hx::String("H"), font, 20);
    target.clear(hx::Color::Black);
    target.draw(text);
    const hx::Image written = window.capture();
    // The text stands at the origin, so the glyph's left bound is also its window column. One
    // pixel further in lies within the left stem of the H: a bound of 2 gives column 3.
    const int stem = static_cast<int>(glyph.bounds.left) + 1;
    if (glyph.textureRect.width <= 0 ||
        written.getPixel(static_cast<unsigned int>(stem), 14) != hx::Color::White)
        return 10;
#endif

    // libjpeg and stb through the installed package
    if (!image.saveToFile("consumer-test.jpg"))
        return 7;
    hx::Image loaded;
    // Only the size is compared, because JPEG is lossy and the colours may shift slightly.
    const bool ok = loaded.loadFromFile("consumer-test.jpg") && (loaded.getSize() == hx::Vector2u(8, 4));
    // The file is removed before the result is looked at, so a failed load leaves nothing behind.
    std::remove("consumer-test.jpg");
    if (!ok)
        return 8;

    // audio: each codec through a save and a load, so that every codec
    // library the package names links.
    std::int16_t tone[800];
    // A sawtooth that repeats every 40 samples, 200 Hz at this rate. i % 40 - 20 runs from -20 to
    // 19, so the values span -10000 to 9500 and fit 16 bits.
    for (int i = 0; i < 800; ++i)
        tone[i] = static_cast<std::int16_t>((i % 40 - 20) * 500);
    hx::SoundBuffer sound;
    if (!sound.loadFromSamples(tone, 800, 1, 8000))
        return 9;
    // Nothing but the file name differs between the rounds, so its extension decides the codec.
    for (const char* name : {"consumer-test.wav", "consumer-test.flac", "consumer-test.ogg"})
    {
        hx::SoundBuffer again;
        // The sample count must survive the round trip, but the values are not compared: Ogg
        // Vorbis is lossy.
        const bool saved =
            sound.saveToFile(name) && again.loadFromFile(name) && again.getSampleCount() == 800;
        std::remove(name);
        if (!saved)
            return 10;
    }
    // Declared after the buffer it plays, so it is destroyed first.
    hx::Sound voice(sound);
    voice.setPitch(1.5f);
    hx::Listener::setGlobalVolume(50);
    hx::Music music;
    Silence silence;
    // Nothing was opened or played, so the music must report Stopped; the other two values are
    // those set above.
    if (music.getStatus() != hx::SoundSource::Stopped || silence.getSampleRate() != 8000 ||
        hx::Listener::getGlobalVolume() != 50)
        return 11;

    std::puts("consumer ok");
    return 0;
}
