/*
 * Runs the convert example as a separate process on small inputs and judges it by its exit code,
 * its two output streams and the file it leaves. Inputs are saved into the working directory of an
 * ExampleProcess and passed by path; results are read back through hx::Image. Lossless formats
 * must return the same pixels, JPEG only close ones, and a failed conversion must leave no output
 * file.
 */
#include "ExampleProcess.hpp"
#include "PictureCheck.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace exampletest;

void writeBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // example starts. Without binary mode, Windows would write the 0x0A byte inside the GIF data
    // as two bytes.
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

// 3 x 2, every pixel different, alpha included.
hx::Image makePicture()
{
    hx::Image image;
    image.create(3, 2);
    // Pixel (2, 1), for example, is (160, 110, 150, 135). No channel leaves 0 to 255, so the casts
    // lose nothing.
    for (unsigned int y = 0; y < 2; ++y)
        for (unsigned int x = 0; x < 3; ++x)
            image.setPixel(x, y,
                           hx::Color(static_cast<std::uint8_t>(80 * x),
                                     static_cast<std::uint8_t>(200 - 90 * y),
                                     static_cast<std::uint8_t>(40 + 30 * x + 50 * y),
                                     static_cast<std::uint8_t>(255 - 60 * x)));
    return image;
}

bool samePixels(const hx::Image& a, const hx::Image& b)
{
    // Compared first because the loops take their bounds from a and read b at the same positions.
    if (a.getSize() != b.getSize())
        return false;
    for (unsigned int y = 0; y < a.getSize().y; ++y)
        for (unsigned int x = 0; x < a.getSize().x; ++x)
            if (a.getPixel(x, y) != b.getPixel(x, y))
                return false;
    return true;
}

TEST(ConvertExample, WritesTheFormatOfTheOutputsExtension)
{
    const hx::Image picture = makePicture();
    for (const char* output : {"out.bmp", "out.tga", "out.png", "OUT.PNG"})
    {
        ExampleProcess example("convert");
        ASSERT_TRUE(picture.saveToFile(example.file("in.png")));
        ASSERT_EQ(runExample(example, {example.file("in.png"), example.file(output)}), 0)
            << output << "\n"
            << example.standardError();
        EXPECT_NE(example.standardOutput().find("(3 x 2)"), std::string::npos) << example.standardOutput();

        // The file's own first bytes, so that a PNG written under any name fails.
        std::ifstream file(example.file(output).c_str(), std::ios::binary);
        // Four zero bytes to begin with, so that substr stays in range even when the file is
        // shorter.
        std::string head(4, '\0');
        file.read(&head[0], 4);
        const std::string name(output);
        // A PNG has one other byte before the letters "PNG", hence the offset of 1. TGA has no
        // signature at its start, so the check can only rule out a PNG. OUT.PNG takes the last
        // branch.
        if (name.find("bmp") != std::string::npos)
            EXPECT_EQ(head.substr(0, 2), "BM") << output;
        else if (name.find("tga") != std::string::npos)
            EXPECT_NE(head.substr(1, 3), "PNG") << output;
        else
            EXPECT_EQ(head.substr(1, 3), "PNG") << output;

        hx::Image converted;
        ASSERT_TRUE(converted.loadFromFile(example.file(output))) << output;
        EXPECT_TRUE(samePixels(picture, converted)) << output;
    }
}

TEST(ConvertExample, FileNamesOutsideTheAnsiCodePageWork)
{
    // Neither name exists in any single-byte code page.
    const std::string in = u8"photo-\u5199\u771f.bmp";
    const std::string out = u8"\u5199\u771f-\u0436.png";
    ExampleProcess example("convert");
    // On Windows a path built from a plain narrow string is read in the ANSI code page, which
    // would garble these names; u8path reads them as UTF-8.
    const std::filesystem::path inPath = std::filesystem::u8path(example.file(in));
    const std::filesystem::path outPath = std::filesystem::u8path(example.file(out));
    ASSERT_TRUE(makePicture().saveToFile(inPath));
    ASSERT_EQ(runExample(example, {example.file(in), example.file(out)}), 0) << example.standardError();
    EXPECT_NE(example.standardOutput().find(out + " (3 x 2)"), std::string::npos) << example.standardOutput();

    hx::Image converted;
    ASSERT_TRUE(converted.loadFromFile(outPath));
    EXPECT_TRUE(samePixels(makePicture(), converted));
}

TEST(ConvertExample, ReadsFormatsTheLibraryDoesNotWrite)
{
    // A 2 x 1 GIF with a two-colour palette (red, blue): LZW codes clear, 0, 1,
    // end, three bits each.
    const std::string gif = std::string("GIF89a\x02\x00\x01\x00\x80\x00\x00", 13) +
                            std::string("\xFF\x00\x00\x00\x00\xFF", 6) +
                            std::string("\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00", 10) +
                            std::string("\x02\x02\x44\x0A\x00\x3B", 6);
    // The pixel bytes contain zeros, at which a string made from a bare literal would end, so the
    // length is given: two pixels of three bytes are 6.
    const std::string ppm = std::string("P6\n2 1\n255\n") + std::string("\xFF\x00\x00\x00\x00\xFF", 6);
    for (const auto& input : {std::make_pair("in.gif", gif), std::make_pair("in.ppm", ppm)})
    {
        ExampleProcess example("convert");
        writeBytes(example.file(input.first), input.second);
        ASSERT_EQ(runExample(example, {example.file(input.first), example.file("out.png")}), 0)
            << input.first << "\n"
            << example.standardError();
        hx::Image converted;
        ASSERT_TRUE(converted.loadFromFile(example.file("out.png")));
        ASSERT_EQ(converted.getSize(), hx::Vector2u(2, 1)) << input.first;
        EXPECT_TRUE(colorNear(converted, 0, 0, red)) << input.first;
        EXPECT_TRUE(colorNear(converted, 1, 0, blue)) << input.first;
    }
}

TEST(ConvertExample, JpegInAndOutStaysCloseAndOpaque)
{
    hx::Image flat;
    // Alpha 100 goes in and the same colour at alpha 255 must come back, so alpha is dropped and
    // not blended in.
    flat.create(16, 16, hx::Color(200, 120, 40, 100));
    ExampleProcess example("convert");
    ASSERT_TRUE(flat.saveToFile(example.file("in.png")));
    ASSERT_EQ(runExample(example, {example.file("in.png"), example.file("out.jpg")}), 0)
        << example.standardError();

    // A second run turns the JPEG into a BMP, which tests the example's JPEG reading as well as
    // its writing.
    ExampleProcess back("convert");
    ASSERT_EQ(runExample(back, {example.file("out.jpg"), back.file("back.bmp")}), 0) << back.standardError();
    hx::Image converted;
    ASSERT_TRUE(converted.loadFromFile(back.file("back.bmp")));
    ASSERT_EQ(converted.getSize(), hx::Vector2u(16, 16));
    // Lossy, and JPEG has no alpha.
    EXPECT_TRUE(colorNear(converted, 8, 8, hx::Color(200, 120, 40, 255), 4));
}

TEST(ConvertExample, FailuresPrintTheLibrarysReasonAndExitNonZero)
{
    struct Case
    {
        const char* input; // written as a PNG unless null
        const char* inputName;
        const char* outputName;
        long exitCode;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "missing.png", "out.png", 1, "Failed to load image \"%IN%\". Reason: Unable to open file"},
        {"png", "in.png", "out.gif", 1, "Failed to save image \"%OUT%\""},
        // Only the last three characters name the format.
        {"png", "in.png", "out.jpeg", 1, "Failed to save image \"%OUT%\""},
        {"text", "in.png", "out.png", 1, "Failed to load image \"%IN%\". Reason: "},
    };
    for (const Case& test : cases)
    {
        ExampleProcess example("convert");
        const std::string in = example.file(test.inputName);
        const std::string out = example.file(test.outputName);
        // "png" saves a real picture, "text" puts plain text under the .png name, and null leaves
        // the input absent.
        if (test.input && std::string(test.input) == "png")
            ASSERT_TRUE(makePicture().saveToFile(in));
        else if (test.input)
            writeBytes(in, "not a picture at all");

        EXPECT_EQ(runExample(example, {in, out}), test.exitCode) << test.outputName;
        std::string message = test.message;
        // The full paths are known only at run time, so each marker present is replaced here; a
        // message without %IN%, say, skips that pair.
        for (const auto& [marker, path] :
             {std::make_pair(std::string("%IN%"), in), std::make_pair(std::string("%OUT%"), out)})
            if (message.find(marker) != std::string::npos)
                message.replace(message.find(marker), marker.size(), path);
        EXPECT_NE(example.standardError().find(message), std::string::npos) << test.outputName << "\n"
                                                                            << example.standardError();
        EXPECT_EQ(example.standardOutput(), "") << test.outputName;
        // Opening for reading succeeds only if the file exists, so this shows that nothing was
        // left behind.
        EXPECT_FALSE(std::ifstream(out.c_str()).good()) << test.outputName;
    }

    ExampleProcess usage("convert");
    // Wrong usage exits with 2, apart from the 1 of a failed conversion.
    EXPECT_EQ(runExample(usage, {"only-one-argument"}), 2);
    EXPECT_NE(usage.standardError().find("usage: convert IN OUT"), std::string::npos)
        << usage.standardError();
}

} // namespace
