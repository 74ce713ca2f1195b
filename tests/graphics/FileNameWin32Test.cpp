// File names beyond the ANSI code page: loads and saves in a folder whose name
// holds CJK and emoji characters, every way a caller can spell a name, and
// narrow names that must keep meaning what the narrow file functions make of them.
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Texture.hpp>

#include "GLFixture.hpp"
#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;
using hxtest::ErrCapture;

// "名前" and a grinning face, as UTF-16 and as UTF-8.
const wchar_t* const folderName = L"hx-\u540D\u524D-\U0001F600";
const wchar_t* const wideName = L"\u753B\u50CF\U0001F3A8";
const char* const wideNameUtf8 = u8"\u753B\u50CF\U0001F3A8";

std::string toUtf8(const std::wstring& wide)
{
    const int count = static_cast<int>(wide.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, &utf8[0], needed, nullptr, nullptr);
    return utf8;
}

// Each test runs inside a fresh folder with a Unicode name, made in the working
// directory, so that relative names of every kind land in it; the working
// directory is restored after.
class UnicodeFolder
{
public:
    UnicodeFolder()
    {
        previous = fs::current_path();
        folder = previous / (std::wstring(folderName) + L"-" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directory(folder);
        fs::current_path(folder);
    }
    ~UnicodeFolder()
    {
        std::error_code ignored;
        fs::current_path(previous, ignored);
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    fs::path previous;
};

bool existsW(const std::wstring& name)
{
    return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

hx::Image solid(const hx::Color& color)
{
    hx::Image image;
    image.create(4, 4, color);
    return image;
}

// Close enough for a JPEG of one flat colour, exact for the other formats.
bool looksLike(const hx::Image& image, const hx::Color& color, int tolerance)
{
    if (image.getSize() != hx::Vector2u(4, 4))
        return false;
    const hx::Color c = image.getPixel(2, 2);
    return std::abs(c.r - color.r) <= tolerance && std::abs(c.g - color.g) <= tolerance &&
           std::abs(c.b - color.b) <= tolerance && c.a == color.a;
}

class UnicodeFileName : public ::testing::Test
{
protected:
    UnicodeFolder folder;
};

TEST_F(UnicodeFileName, EveryFormatSavesAndLoadsInAUnicodeFolder)
{
    const hx::Color colour(200, 40, 90, 255);
    const hx::Image original = solid(colour);
    for (const wchar_t* extension : {L".png", L".bmp", L".tga", L".jpg"})
    {
        // An absolute name, so that the folder's own name is part of it.
        const fs::path name = folder.folder / (std::wstring(wideName) + extension);
        ErrCapture capture;
        ASSERT_TRUE(original.saveToFile(name)) << toUtf8(extension);
        EXPECT_TRUE(existsW(name.wstring())) << toUtf8(extension);
        hx::Image loaded;
        ASSERT_TRUE(loaded.loadFromFile(name)) << toUtf8(extension);
        EXPECT_TRUE(looksLike(loaded, colour, extension == std::wstring(L".jpg") ? 3 : 0));
        EXPECT_EQ(capture.take(), "");
    }

    // A binary PNM, which the loader reads whole before decoding.
    std::ofstream(folder.folder / (std::wstring(wideName) + L".ppm"), std::ios::binary)
        << "P6 4 4 255\n"
        << std::string(48, '\x7F');
    hx::Image pnm;
    EXPECT_TRUE(pnm.loadFromFile(folder.folder / (std::wstring(wideName) + L".ppm")));
    EXPECT_TRUE(looksLike(pnm, hx::Color(127, 127, 127, 255), 0));
}

// Each spelling must reach its own file: every file holds a different colour.
template <typename Name>
void expectRoundTrip(const Name& name, const std::wstring& onDisk, unsigned char shade)
{
    const hx::Color colour(shade, 255 - shade, 7, 255);
    ASSERT_TRUE(solid(colour).saveToFile(name)) << toUtf8(onDisk);
    EXPECT_TRUE(existsW(onDisk)) << toUtf8(onDisk);
    hx::Image loaded;
    ASSERT_TRUE(loaded.loadFromFile(name)) << toUtf8(onDisk);
    EXPECT_TRUE(looksLike(loaded, colour, 0)) << toUtf8(onDisk);
}

TEST_F(UnicodeFileName, EverySpellingOfANameCompilesAndOpensItsFile)
{
    const std::wstring unicode = std::wstring(wideName) + L".png";
    expectRoundTrip("literal.png", L"literal.png", 10);
    expectRoundTrip(std::string("string.png"), L"string.png", 20);
    expectRoundTrip(L"wide-literal-\u540D.png", L"wide-literal-\u540D.png", 50);
    expectRoundTrip(std::wstring(L"wstring-") + unicode, L"wstring-" + unicode, 60);
    expectRoundTrip(fs::u8path(std::string("u8path-") + wideNameUtf8 + ".png"), L"u8path-" + unicode, 70);
    expectRoundTrip(fs::path(L"path-" + unicode), L"path-" + unicode, 80);
    expectRoundTrip(u"utf16-\U0001F600.png", L"utf16-\U0001F600.png", 90);
}

// A byte above 0x7F that the ANSI code page reads as one character other than
// the Latin-1 one, e.g. 0x80 as the euro sign in code page 1252; 0 if none.
char ansiByteUnlikeLatin1(wchar_t& meaning)
{
    for (int b = 0x80; b <= 0xFF; ++b)
    {
        const char byte = static_cast<char>(b);
        wchar_t wide[2] = {};
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2) == 1 && wide[0] != b)
        {
            meaning = wide[0];
            return byte;
        }
    }
    return 0;
}

TEST_F(UnicodeFileName, NarrowNamesMeanWhatTheAnsiFileFunctionsMakeOfThem)
{
    wchar_t meaning = 0;
    const char byte = ansiByteUnlikeLatin1(meaning);
    if (!byte)
        GTEST_SKIP() << "code page " << GetACP() << " reads every byte as Latin-1";
    const std::string narrow = std::string("ansi-") + byte + ".png";
    const std::wstring asAnsi = std::wstring(L"ansi-") + meaning + L".png";
    const std::wstring asLatin1 =
        std::wstring(L"ansi-") + static_cast<wchar_t>(static_cast<unsigned char>(byte)) + L".png";

    // The file that CreateFileA opens for the narrow name, and a decoy under the
    // name that widening each byte would give.
    const hx::Color red(255, 0, 0, 255);
    ASSERT_TRUE(solid(hx::Color(0, 0, 255, 255)).saveToFile(fs::path(asLatin1)));
    ASSERT_TRUE(solid(red).saveToFile(fs::path(L"bytes.png")));
    std::ifstream in("bytes.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HANDLE file =
        CreateFileA(narrow.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(existsW(asAnsi));

    hx::Image fromString;
    ASSERT_TRUE(fromString.loadFromFile(narrow));
    EXPECT_TRUE(looksLike(fromString, red, 0));
    hx::Image fromPointer;
    ASSERT_TRUE(fromPointer.loadFromFile(narrow.c_str()));
    EXPECT_TRUE(looksLike(fromPointer, red, 0));

    // A narrow save goes where CreateFileA looks.
    const std::string saved = std::string("saved-") + byte + ".bmp";
    ASSERT_TRUE(solid(red).saveToFile(saved));
    EXPECT_TRUE(existsW(std::wstring(L"saved-") + meaning + L".bmp"));
    HANDLE check =
        CreateFileA(saved.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(check, INVALID_HANDLE_VALUE);
    CloseHandle(check);

    // Messages show the name as UTF-8, whatever its spelling.
    ErrCapture capture;
    hx::Image missing;
    EXPECT_FALSE(missing.loadFromFile(std::string("gone-") + byte + ".png"));
    EXPECT_EQ(capture.take(), "Failed to load image \"gone-" + toUtf8(std::wstring(1, meaning)) +
                                  ".png\". Reason: Unable to open file\n");
}

TEST_F(UnicodeFileName, MessagesPrintUnicodeNamesAsUtf8)
{
    ErrCapture capture;
    hx::Image image;
    EXPECT_FALSE(image.loadFromFile(std::wstring(wideName) + L".png"));
    EXPECT_EQ(capture.take(), std::string("Failed to load image \"") + wideNameUtf8 +
                                  ".png\". Reason: Unable to open file\n");

    EXPECT_FALSE(solid(hx::Color::White).saveToFile(std::wstring(wideName) + L".xyz"));
    EXPECT_EQ(capture.take(),
              std::string("Failed to save image \"") + wideNameUtf8 +
                  ".xyz\". Reason: Unsupported extension (the name must end in bmp, tga, png or jpg)\n");
    EXPECT_FALSE(existsW(std::wstring(wideName) + L".xyz"));

    // A name may hold a lone surrogate, which has no UTF-8 form.
    EXPECT_FALSE(image.loadFromFile(std::wstring(L"lone-\xD83D.png")));
    EXPECT_EQ(capture.take(),
              "Failed to load image \"lone-\xEF\xBF\xBD.png\". Reason: Unable to open file\n");
}

class UnicodeFileNameGL : public hxtest::GLTest
{
protected:
    UnicodeFolder folder;
};

TEST_F(UnicodeFileNameGL, TexturesLoadFromUnicodeNames)
{
    const hx::Color colour(12, 34, 56, 255);
    const fs::path name = folder.folder / (std::wstring(wideName) + L".tga");
    ASSERT_TRUE(solid(colour).saveToFile(name));

    hx::Texture byPath;
    ASSERT_TRUE(byPath.loadFromFile(name));
    EXPECT_TRUE(looksLike(byPath.copyToImage(), colour, 0));
    hx::Texture byWide;
    ASSERT_TRUE(byWide.loadFromFile(name.wstring(), hx::IntRect(0, 0, 2, 2)));
    EXPECT_EQ(byWide.getSize(), hx::Vector2u(2, 2));

    ASSERT_TRUE(solid(colour).saveToFile("plain.tga"));
    hx::Texture byLiteral;
    EXPECT_TRUE(byLiteral.loadFromFile("plain.tga"));
    hx::Texture byString;
    EXPECT_TRUE(byString.loadFromFile(std::string("plain.tga"), hx::IntRect(1, 1, 2, 2)));

    ErrCapture capture;
    hx::Texture missing;
    EXPECT_FALSE(missing.loadFromFile(fs::u8path(std::string(wideNameUtf8) + ".png")));
    EXPECT_EQ(capture.take(), std::string("Failed to load image \"") + wideNameUtf8 +
                                  ".png\". Reason: Unable to open file\n");
}

TEST_F(UnicodeFileNameGL, ShadersLoadFromUnicodeNames)
{
    if (!hx::Shader::isAvailable())
        GTEST_SKIP() << "no shader support";
    const std::wstring vertex = std::wstring(wideName) + L".vert";
    const std::wstring fragment = std::wstring(wideName) + L".frag";
    std::ofstream(fs::path(vertex)) << "void main() { gl_Position = ftransform(); }\n";
    std::ofstream(fs::path(fragment)) << "void main() { gl_FragColor = vec4(1.0); }\n";
    std::ofstream("plain.frag") << "void main() { gl_FragColor = vec4(0.5); }\n";

    ErrCapture capture;
    hx::Shader shader;
    EXPECT_TRUE(shader.loadFromFile(fs::path(fragment), hx::Shader::Fragment));
    EXPECT_TRUE(shader.loadFromFile(vertex, fragment));
    EXPECT_TRUE(shader.loadFromFile(fs::u8path(std::string(wideNameUtf8) + ".vert"), fragment));
    EXPECT_TRUE(shader.loadFromFile("plain.frag", hx::Shader::Fragment));
    EXPECT_TRUE(shader.loadFromFile(std::string("plain.frag"), hx::Shader::Fragment));
    EXPECT_EQ(capture.take(), "");

    EXPECT_FALSE(shader.loadFromFile(std::wstring(wideName) + L".none", hx::Shader::Vertex));
    EXPECT_EQ(capture.take(), std::string("Failed to open shader file \"") + wideNameUtf8 + ".none\"\n");
    EXPECT_FALSE(shader.loadFromFile(vertex, std::wstring(wideName) + L".none"));
    EXPECT_EQ(capture.take(),
              std::string("Failed to open fragment shader file \"") + wideNameUtf8 + ".none\"\n");
}

} // namespace
