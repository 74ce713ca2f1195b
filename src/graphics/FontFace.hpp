#pragma once

#include <halvex/system/NonCopyable.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_StrokerRec_;

namespace hx
{
class InputStream;
}

namespace hx::priv
{

// One glyph as FreeType rasterised it: 8-bit coverage, rows top first, no gaps.
struct GlyphBitmap
{
    int left = 0; // from the pen position to the first column
    int top = 0;  // from the baseline up to the first row
    unsigned int width = 0;
    unsigned int rows = 0;
    float advance = 0.f; // in pixels, hinted
    std::vector<std::uint8_t> coverage;
};

// A rendered glyph where FreeType left it: 8-bit coverage, the top row at
// buffer and each next one pitch bytes on (pitch may be negative). Valid until
// the face renders again.
struct GlyphImage
{
    int left = 0;
    int top = 0;
    unsigned int width = 0;
    unsigned int rows = 0;
    int pitch = 0;
    const std::uint8_t* buffer = nullptr;
    float advance = 0.f;
};

// Metrics of a face at one pixel size, in pixels; descent and underline
// position are positive below the baseline.
struct SizeMetrics
{
    float ascent = 0.f;
    float descent = 0.f;
    float lineSpacing = 0.f;
    float underlinePosition = 0.f;
    float underlineThickness = 0.f;
};

// A FreeType face with the font's bytes: no OpenGL, so it also builds natively
// for the sanitised tests and the fuzz target. Every face has its own FreeType
// library, so faces used on different threads share nothing.
class FontFace : NonCopyable
{
public:
    ~FontFace();

    // Null on failure, with the reason in error. The data is copied (a file or
    // stream is read whole), so nothing has to outlive the call.
    static std::unique_ptr<FontFace> open(std::vector<std::uint8_t> data, unsigned int faceIndex,
                                          std::string& error);
    static std::unique_ptr<FontFace> openFile(const std::filesystem::path& name, unsigned int faceIndex,
                                              std::string& error);
    static std::unique_ptr<FontFace> openStream(InputStream& stream, unsigned int faceIndex,
                                                std::string& error);

    const std::string& getFamily() const { return family; }
    const std::string& getStyle() const { return style; }
    unsigned int getFaceCount() const { return faceCount; }
    unsigned int getGlyphCount() const;
    // 0 when the face has no glyph for the code point.
    unsigned int getGlyphIndex(std::uint32_t codePoint) const;
    SizeMetrics getMetrics(unsigned int characterSize);
    // Whole pixels, from the font's kern table (shaped text uses GPOS instead).
    float getKerning(unsigned int first, unsigned int second, unsigned int characterSize);
    // False leaves an empty bitmap (a glyph FreeType cannot load or draw).
    bool render(unsigned int glyphIndex, unsigned int characterSize, bool bold, float outlineThickness,
                GlyphBitmap& bitmap);
    // The same without the copy, for a caller that copies it anyway.
    bool render(unsigned int glyphIndex, unsigned int characterSize, bool bold, float outlineThickness,
                GlyphImage& image);

    // The widest and tallest glyph bitmap drawn, in pixels: the largest page.
    static constexpr unsigned int largestGlyph = 4096;

    // How far bold widens a glyph and its advance, in 1/64 pixel.
    static long getBoldStrength(unsigned int characterSize);

    FT_FaceRec_* getHandle() const { return face; }
    // The shaper's per-face object, released with the face.
    std::shared_ptr<void> shaperData;

private:
    FontFace() = default;
    bool setSize(unsigned int characterSize);

    std::vector<std::uint8_t> bytes;
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
    FT_StrokerRec_* stroker = nullptr;
    // What the last image lies in when it is not the glyph slot's bitmap.
    struct Held;
    std::unique_ptr<Held> held;
    unsigned int currentSize = 0;
    unsigned int faceCount = 0;
    std::string family;
    std::string style;
};

} // namespace hx::priv
