// Loads and saves a 2048 x 2048 photo-like picture through hx::Image and
// through the bare codec calls, alternating which goes first, and prints the
// median ratios. Also measures, in a child process of its own, the peak memory
// of one load.
//
// Pairs (library / reference):
//   load png, bmp, tga   hx::Image::loadFromFile into a kept image / stbi_load
//                        and stbi_image_free
//   load jpg             hx::Image::loadFromFile into a kept image / a bare
//                        libjpeg RGBA decode into a kept buffer
//   load jpg, new image  hx::Image::loadFromFile into a new image / a bare
//                        libjpeg RGBA decode into a new, unfilled buffer
//   save png, bmp, tga   hx::Image::saveToFile / the stbi_write_* call
//   save jpg             hx::Image::saveToFile / a bare libjpeg save of the
//                        RGBA rows at quality 90 (the same bytes)
//   png, many chunks     hx::Image::loadFromFile / hx::Image::loadFromMemory
//                        of a 1 x 1 PNG with a million small text chunks
//                        (15 MB), the memory side reading bytes already held
#include "BenchSupport.hpp"

#include <halvex/graphics/Image.hpp>

#include <windows.h>

#include <psapi.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif
// The reference's own stb, as a program without the library compiles it: the
// same patched stb_image, with its default allocator and its JPEG decoder left
// unused. Debian installs the stb headers in a folder of their own, vcpkg flat.
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#else
#include <stb_image.h>
#include <stb_image_write.h>
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// With four bytes per pixel this gives 2048 x 2048 x 4 = 16,777,216 decoded bytes, the size the
// kept buffer is allocated with and the memory figures are divided by.
const unsigned int Side = 2048;
const int Repetitions = 7;

// Smooth shading, edges and a little grain: roughly what a camera gives.
hx::Image makePhoto()
{
    hx::Image image;
    image.create(Side, Side);
    // A fixed seed makes the picture identical in every run. The generator relies on unsigned
    // wrap-around, and its bits 16 to 19, less 8, give a grain from -8 to 7.
    unsigned int seed = 1;
    for (unsigned int y = 0; y < Side; ++y)
        for (unsigned int x = 0; x < Side; ++x)
        {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) & 15) - 8;
            const float fx = static_cast<float>(x) / Side;
            const float fy = static_cast<float>(y) / Side;
            // A circle centred at 60% across and 40% down, with radius sqrt(0.05), about 0.22 of
            // the side or 458 pixels; its rim gives the codecs a hard edge.
            const bool disc = (fx - 0.6f) * (fx - 0.6f) + (fy - 0.4f) * (fy - 0.4f) < 0.05f;
            const int r = static_cast<int>(120 + 90 * std::sin(fx * 7.f) * std::cos(fy * 5.f)) + grain;
            const int g = static_cast<int>(disc ? 200 - 80 * fy : 90 + 60 * fy) + grain;
            const int b = static_cast<int>(60 + 120 * fx * fy) + grain;
            // With the present constants red, the widest channel, stays between 22 (120 - 90 - 8)
            // and 217 (120 + 90 + 7), so clamping only matters once the shading is changed.
            const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::min(255, std::max(0, v))); };
            image.setPixel(x, y, hx::Color(clamp(r), clamp(g), clamp(b)));
        }
    return image;
}

// The same libjpeg sequence a program without the library would write: the
// RGBA rows go straight in, the fourth byte skipped by libjpeg-turbo.
bool bareJpeg(const char* name, const std::uint8_t* rgba, unsigned int width, unsigned int height)
{
    std::FILE* file = std::fopen(name, "wb");
    if (!file)
        return false;
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    // The error manager must be in place before the compressor is created, since creation itself
    // can report errors. The standard one ends the process on a fatal error, so false from this
    // function means only that the file did not open.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    compressor.image_width = width;
    compressor.image_height = height;
    // The input format has to be set before jpeg_set_defaults, which chooses the file's colour
    // space from it; the quality comes after, because the defaults would overwrite it.
    compressor.input_components = 4;
    compressor.in_color_space = JCS_EXT_RGBA;
    jpeg_stdio_dest(&compressor, file);
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height)
    {
        // libjpeg takes a non-const row pointer but only reads it when compressing.
        // jpeg_write_scanlines advances next_scanline, which ends the loop; row 3 of a 2048-wide
        // picture starts at byte 3 * 2048 * 4 = 24,576.
        JSAMPROW row =
            const_cast<JSAMPROW>(rgba + static_cast<std::size_t>(compressor.next_scanline) * width * 4);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::fclose(file);
    return true;
}

std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string out;
    for (std::uint32_t value : {static_cast<std::uint32_t>(data.size())})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    out += type + data;
    const std::uint32_t crc = crc32(type + data);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((crc >> shift) & 0xFF));
    return out;
}

// A 1 x 1 grey PNG with count text chunks before its data.
std::string pngWithManyChunks(std::size_t count)
{
    const std::string header("\x89PNG\r\n\x1a\n", 8);
    const std::string ihdr = pngChunk("IHDR", std::string("\0\0\0\x01\0\0\0\x01\x08\0\0\0\0", 13));
    // One stored deflate block of the filter byte and the grey sample; Adler-32 0x00820081.
    const std::string idat =
        pngChunk("IDAT", std::string("\x78\x01\x01\x02\x00\xFD\xFF\x00\x80\x00\x82\x00\x81", 13));
    const std::string text = pngChunk("tEXt", std::string("a\0b", 3));
    std::string out = header + ihdr;
    out.reserve(out.size() + count * text.size() + 64);
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out + idat + pngChunk("IEND", std::string());
}

// The bare libjpeg decode into a buffer of the caller's.
bool bareJpegLoad(const char* name, std::uint8_t* pixels, std::size_t capacity)
{
    std::FILE* file = std::fopen(name, "rb");
    if (!file)
        return false;
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    jpeg_stdio_src(&decompressor, file);
    jpeg_read_header(&decompressor, TRUE);
    // Must stand between reading the header, which sets a default output colour space, and
    // starting the decompressor, which fixes the output layout.
    decompressor.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&decompressor);
    const std::size_t rowBytes = static_cast<std::size_t>(decompressor.output_width) * 4;
    // The output size is known only once decompression has started. The benchmark's buffer holds
    // exactly 8,192 * 2,048 bytes, so equality has to count as fitting.
    const bool fits = capacity >= rowBytes * decompressor.output_height;
    while (fits && decompressor.output_scanline < decompressor.output_height)
    {
        JSAMPROW row = pixels + decompressor.output_scanline * rowBytes;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    // Finishing is allowed only after every row has been read, otherwise libjpeg raises a fatal
    // error. When the buffer is too small, destroying the decompressor alone releases its memory.
    if (fits)
        jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    std::fclose(file);
    return fits;
}

// One row of the results table. Both callables do the same job and return true on success; they
// capture locals of main by reference, so a comparison must not outlive them.
struct Comparison
{
    const char* name;
    std::function<bool()> library;
    std::function<bool()> reference;
};

// Times one call and passes its result on. The clock stops before the failure message, and seconds
// is written even when the call fails.
bool run(const char* name, const char* side, const std::function<bool()>& work, double& seconds)
{
    const double start = bench::nowSeconds();
    const bool ok = work();
    seconds = bench::nowSeconds() - start;
    if (!ok)
        std::printf("%s: %s call failed\n", name, side);
    return ok;
}

// Alternates the two sides, the first of each round taking turns; returns the
// median of the per-round ratios.
double compare(const Comparison& c)
{
    std::vector<double> ratios;
    std::vector<double> libraryTimes;
    std::vector<double> referenceTimes;
    for (int i = 0; i < Repetitions; ++i)
    {
        double libraryTime = 0;
        double referenceTime = 0;
        const bool ok = (i % 2 == 0) ? run(c.name, "library", c.library, libraryTime) &&
                                           run(c.name, "reference", c.reference, referenceTime)
                                     : run(c.name, "reference", c.reference, referenceTime) &&
                                           run(c.name, "library", c.library, libraryTime);
        if (!ok)
            std::exit(1);
        libraryTimes.push_back(libraryTime);
        referenceTimes.push_back(referenceTime);
        ratios.push_back(libraryTime / referenceTime);
    }
    const double ratio = bench::median(ratios);
    std::printf("%-28s library %7.1f ms  reference %7.1f ms  ratio %.3f (%s)\n", c.name,
                bench::median(libraryTimes) * 1e3, bench::median(referenceTimes) * 1e3, ratio,
                bench::spread(ratios).c_str());
    return ratio;
}

PROCESS_MEMORY_COUNTERS_EX memoryCounters()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    // The call is declared for the shorter structure, so the extended one is cast, and its size
    // tells the system how much to fill in.
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters;
}

// Child mode: one load in a fresh process, so that the peak belongs to it.
// Prints the growth of the peak working set and of the peak commit.
int measurePeak(const char* file, bool library)
{
    // Taken before either load, so that what the process already uses at startup is subtracted
    // from the peak.
    const PROCESS_MEMORY_COUNTERS_EX before = memoryCounters();
    hx::Image image;
    stbi_uc* bare = nullptr;
    bool ok = false;
    if (library)
        ok = image.loadFromFile(file);
    else
    {
        int w = 0, h = 0, n = 0;
        bare = stbi_load(file, &w, &h, &n, 4);
        ok = bare != nullptr;
    }
    const PROCESS_MEMORY_COUNTERS_EX after = memoryCounters();
    // Freed only after the second reading; in library mode the pointer is still null, which the
    // free accepts.
    stbi_image_free(bare);
    if (!ok)
        return 1;
    // A peak is never below an earlier current value, so the unsigned differences cannot wrap. A
    // process at 5 MB before the load that peaks at 40 MB reports 35 MB.
    std::printf("%lld %lld\n", static_cast<long long>(after.PeakWorkingSetSize - before.WorkingSetSize),
                static_cast<long long>(after.PeakPagefileUsage - before.PagefileUsage));
    return 0;
}

// Runs this program in child mode and reads what it prints.
bool runPeakChild(const char* file, const char* mode, long long& workingSet, long long& commit)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The program's path is quoted because it may contain spaces. The file and the mode reach the
    // child as argv[2] and argv[3], which makes the argc of 4 that main tests for.
    const std::string command = std::string("\"") + self + "\" --peak " + file + " " + mode;

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return false;
    // Both pipe ends were created inheritable; only the write end is meant for the child, so
    // inheritance is taken back from the read end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessA takes the command line as a writable, null-terminated buffer, hence the copy
    // out of the const string.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent must give up its own write handle before reading. While it stayed open, ReadFile
    // would never see the end of the pipe and the loop below would hang after the child exits.
    CloseHandle(writeEnd);
    std::string output;
    if (started)
    {
        char buffer[256];
        DWORD got = 0;
        // Reading to the end comes before waiting for the process, as a child blocked on a full
        // pipe would never exit.
        while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            output.append(buffer, got);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    // The exit code is not looked at: success means that two numbers could be read, and
    // measurePeak prints them only after a successful load.
    return started && std::sscanf(output.c_str(), "%lld %lld", &workingSet, &commit) == 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0)
        return measurePeak(argv[2], std::strcmp(argv[3], "library") == 0);
    const bench::StealTime steal;

    const hx::Image photo = makePhoto();
    const std::uint8_t* rgba = photo.getPixelsPtr();
    const int w = static_cast<int>(Side);
    const int h = static_cast<int>(Side);
    if (!photo.saveToFile("bench-image_io-in.png") || !photo.saveToFile("bench-image_io-in.jpg") ||
        !photo.saveToFile("bench-image_io-in.bmp") || !photo.saveToFile("bench-image_io-in.tga"))
        return 1;

    hx::Image loaded;
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(Side) * Side * 4);
    const auto bareLoad = [](const char* name) {
        int x = 0, y = 0, n = 0;
        stbi_uc* pixels = stbi_load(name, &x, &y, &n, 4);
        stbi_image_free(pixels);
        return pixels != nullptr;
    };
    const Comparison comparisons[] = {
        {"load png (stb_image)", [&] { return loaded.loadFromFile("bench-image_io-in.png"); },
         [&] { return bareLoad("bench-image_io-in.png"); }},
        {"load bmp (stb_image)", [&] { return loaded.loadFromFile("bench-image_io-in.bmp"); },
         [&] { return bareLoad("bench-image_io-in.bmp"); }},
        {"load tga (stb_image)", [&] { return loaded.loadFromFile("bench-image_io-in.tga"); },
         [&] { return bareLoad("bench-image_io-in.tga"); }},
        {"load jpg (libjpeg)", [&] { return loaded.loadFromFile("bench-image_io-in.jpg"); },
         [&] { return bareJpegLoad("bench-image_io-in.jpg", kept.data(), kept.size()); }},
        {"load jpg, new image", [&] { return hx::Image().loadFromFile("bench-image_io-in.jpg"); },
         [&] {
             const std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[kept.size()]);
             return bareJpegLoad("bench-image_io-in.jpg", fresh.get(), kept.size());
         }},
        {"save png (stb_image_write)", [&] { return photo.saveToFile("bench-image_io-a.png"); },
         [&] { return stbi_write_png("bench-image_io-b.png", w, h, 4, rgba, 0) != 0; }},
        {"save bmp (stb_image_write)", [&] { return photo.saveToFile("bench-image_io-a.bmp"); },
         [&] { return stbi_write_bmp("bench-image_io-b.bmp", w, h, 4, rgba) != 0; }},
        {"save tga (stb_image_write)", [&] { return photo.saveToFile("bench-image_io-a.tga"); },
         [&] { return stbi_write_tga("bench-image_io-b.tga", w, h, 4, rgba) != 0; }},
        {"save jpg (libjpeg)", [&] { return photo.saveToFile("bench-image_io-a.jpg"); },
         [&] { return bareJpeg("bench-image_io-b.jpg", rgba, Side, Side); }},
    };
    std::vector<double> ratios;
    for (const Comparison& c : comparisons)
        ratios.push_back(compare(c));

    const double versusStb =
        compare({"save jpg vs stbi_write_jpg", [&] { return photo.saveToFile("bench-image_io-a.jpg"); },
                 [&] { return stbi_write_jpg("bench-image_io-c.jpg", w, h, 4, rgba, 90) != 0; }});

    const std::string chunky = pngWithManyChunks(1000000);
    {
        std::FILE* file = std::fopen("bench-image_io-chunks.png", "wb");
        if (!file || std::fwrite(chunky.data(), 1, chunky.size(), file) != chunky.size() ||
            std::fclose(file) != 0)
            return 1;
    }
    const double chunksFileVersusMemory = compare(
        {"png, a million chunks: file/mem", [&] { return loaded.loadFromFile("bench-image_io-chunks.png"); },
         [&] { return loaded.loadFromMemory(chunky.data(), chunky.size()); }});

    const double decoded = static_cast<double>(Side) * Side * 4;
    long long libraryWs = 0, libraryCommit = 0, bareWs = 0, bareCommit = 0;
    if (!runPeakChild("bench-image_io-in.png", "library", libraryWs, libraryCommit) ||
        !runPeakChild("bench-image_io-in.png", "bare", bareWs, bareCommit))
    {
        std::printf("peak memory: child run failed\n");
        return 1;
    }
    std::printf("peak memory of one png load, x decoded size (%.0f bytes): library %.2f (commit after load "
                "%.2f), bare "
                "stbi_load %.2f (commit after load %.2f)\n",
                decoded, libraryWs / decoded, libraryCommit / decoded, bareWs / decoded,
                bareCommit / decoded);

    for (const char* name :
         {"bench-image_io-in.png", "bench-image_io-in.jpg", "bench-image_io-in.bmp", "bench-image_io-in.tga",
          "bench-image_io-a.png", "bench-image_io-b.png", "bench-image_io-a.bmp", "bench-image_io-b.bmp",
          "bench-image_io-a.tga", "bench-image_io-b.tga", "bench-image_io-a.jpg", "bench-image_io-b.jpg",
          "bench-image_io-c.jpg", "bench-image_io-chunks.png"})
        std::remove(name);

    steal.print();
    std::printf("median ratio library/reference: load-png %.3f load-bmp %.3f load-tga %.3f load-jpg %.3f "
                "load-jpg-new %.3f save-png %.3f save-bmp %.3f save-tga %.3f save-jpg %.3f; "
                "jpg/stbi_write_jpg %.3f; chunks file/memory %.3f; peak %.2fx decoded\n",
                ratios[0], ratios[1], ratios[2], ratios[3], ratios[4], ratios[5], ratios[6], ratios[7],
                ratios[8], versusStb, chunksFileVersusMemory, libraryWs / decoded);
    return 0;
}
