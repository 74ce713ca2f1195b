// Writes the fuzzers' seed corpora: small pictures in every format the
// library encodes, plus GIF and PPM written by hand and the loader tests'
// fixtures, so that each decoder starts from a valid file. Usage: make-fuzz-seeds OUTPUT_DIR
#include <halvex/graphics/Image.hpp>

#include "graphics/FormatFixtures.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Bytes = std::string;

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

hx::Image makePicture(unsigned int width, unsigned int height, bool withAlpha)
{
    hx::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           hx::Color(static_cast<std::uint8_t>(x * 29 + y * 3),
                                     static_cast<std::uint8_t>(y * 41),
                                     static_cast<std::uint8_t>((x ^ y) * 17),
                                     withAlpha ? static_cast<std::uint8_t>(x * y * 13) : 255));
    return image;
}

// A 4 x 2 GIF with a 4-colour table. Every two codes a clear code resets the
// LZW table, so every code stays 3 bits wide and no compressor is needed.
Bytes makeGif()
{
    Bytes out = "GIF89a";
    out += {4, 0, 2, 0, static_cast<char>(0x81), 0, 0}; // 4 x 2, global table of 2^(1+1) colours
    out +=
        {static_cast<char>(255), 0, 0, 0, static_cast<char>(255), 0, 0, 0, static_cast<char>(255), 0, 0, 0};
    out += {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0}; // image descriptor
    out += static_cast<char>(2);              // LZW minimum code size
    const int clear = 4;
    const int end = 5;
    const int indices[] = {0, 1, 2, 3, 3, 2, 1, 0};
    std::vector<int> codes;
    for (int i = 0; i < 8; i += 2)
        codes.insert(codes.end(), {clear, indices[i], indices[i + 1]});
    codes.push_back(end);
    Bytes data;
    unsigned int bits = 0;
    int count = 0;
    for (int code : codes)
    {
        bits |= static_cast<unsigned int>(code) << count;
        count += 3;
        while (count >= 8)
        {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    out += static_cast<char>(data.size());
    out += data;
    out += '\0'; // block terminator
    out += ';';  // trailer
    return out;
}

Bytes makePpm(const hx::Image& image)
{
    const hx::Vector2u size = image.getSize();
    Bytes out = "P6\n" + std::to_string(size.x) + " " + std::to_string(size.y) + "\n255\n";
    for (unsigned int y = 0; y < size.y; ++y)
        for (unsigned int x = 0; x < size.x; ++x)
        {
            const hx::Color c = image.getPixel(x, y);
            out += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    for (const char* target : {"load_memory", "load_stream", "image_ops", "load_font"})
        fs::create_directories(root / target);

    std::vector<std::pair<std::string, Bytes>> files;
    const hx::Image pictures[] = {makePicture(5, 3, true), makePicture(17, 9, false)};
    int n = 0;
    for (const hx::Image& picture : pictures)
    {
        ++n;
        for (const char* extension : {"png", "bmp", "tga", "jpg"})
        {
            const fs::path file = root / ("seed" + std::to_string(n) + "." + extension);
            if (!picture.saveToFile(file.string()))
                return 1;
            files.emplace_back(file.filename().string(), readFile(file));
            fs::remove(file);
        }
        files.emplace_back("seed" + std::to_string(n) + ".ppm", makePpm(picture));
    }
    files.emplace_back("seed.gif", makeGif());
    // The loader tests' hand-written files: the odd layouts and the damage
    // that the encoders above never produce.
    for (const auto& [name, bytes] : hxtest::fixtures::allFixtures())
        files.emplace_back(name, bytes);
    for (const auto& [name, bytes] : hxtest::fixtures::formatFixtures())
        files.emplace_back(name, bytes);

    // The stream target reads four behaviour bytes first: a well-behaved
    // stream, and one of each kind of misbehaviour.
    const Bytes behaviours[] = {Bytes(4, '\0'),
                                Bytes("\x01\x00\x00\x07", 4),
                                Bytes("\x02\x00\x00\x14", 4),
                                Bytes("\x03\x00\x00\x02", 4),
                                Bytes("\x00\x02\x01\x00", 4),
                                Bytes("\x00\x01\x02\x03", 4)};
    int b = 0;
    for (const auto& [name, bytes] : files)
    {
        if (!writeFile(root / "load_memory" / name, bytes) ||
            !writeFile(root / "load_stream" / ("plain-" + name), behaviours[0] + bytes) ||
            !writeFile(root / "load_stream" / ("unruly-" + name), behaviours[1 + b++ % 5] + bytes))
            return 1;
    }

    // Operation sequences: bytes of a fixed pseudo-random series.
    std::uint32_t seed = 2463534242u;
    for (int i = 0; i < 8; ++i)
    {
        Bytes bytes(64 + 96 * i, '\0');
        for (char& c : bytes)
        {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            c = static_cast<char>(seed >> 24);
        }
        if (!writeFile(root / "image_ops" / ("ops" + std::to_string(i)), bytes))
            return 1;
    }
    // Fonts: the smallest TrueType files of Debian's Noto package.
    int fonts = 0;
    for (const char* name : {"NotoSansLycian-Regular.ttf", "NotoSansOgham-Regular.ttf",
                             "NotoSansHatran-Regular.ttf", "NotoSansMayanNumerals-Regular.ttf"})
    {
        const Bytes font = readFile(fs::path("/usr/share/fonts/truetype/noto") / name);
        if (font.empty())
            return 1;
        if (!writeFile(root / "load_font" / name, font))
            return 1;
        ++fonts;
    }
    std::printf("%zu image seeds and %d fonts written to %s\n", files.size(), fonts, root.string().c_str());
    return 0;
}
