// Loads arbitrary bytes as a font and rasterises a few glyphs of it in every
// style: the path a hostile font file takes through FreeType and the face code.
#include "fuzz/FuzzSupport.hpp"
#include "graphics/FontFace.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceErrors();
    return 0;
}

namespace
{

void exercise(hx::priv::FontFace& face)
{
    const std::uint32_t codePoints[] = {U'A', U'g', 0x6F22, 0x10FFFF};
    std::vector<unsigned int> indices = {0, 1, face.getGlyphCount() - 1};
    for (std::uint32_t c : codePoints)
        indices.push_back(face.getGlyphIndex(c));
    hx::priv::GlyphBitmap bitmap;
    for (unsigned int characterSize : {9u, 23u})
    {
        const hx::priv::SizeMetrics metrics = face.getMetrics(characterSize);
        (void)metrics;
        face.getKerning(indices[3], indices[4], characterSize);
        for (unsigned int index : indices)
            for (int style = 0; style < 3; ++style)
            {
                face.render(index, characterSize, style == 1, style == 2 ? 1.5f : 0.f, bitmap);
                FUZZ_CHECK(bitmap.coverage.size() == std::size_t(bitmap.width) * bitmap.rows);
                FUZZ_CHECK(bitmap.width <= hx::priv::FontFace::largestGlyph &&
                           bitmap.rows <= hx::priv::FontFace::largestGlyph);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    auto face = hx::priv::FontFace::open(bytes, 0, error);
    if (!face)
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    exercise(*face);
    // The second face of a collection, and the first index past the last.
    const unsigned int faces = face->getFaceCount();
    FUZZ_CHECK(faces >= 1);
    if (faces > 1)
        if (auto second = hx::priv::FontFace::open(bytes, 1, error))
            exercise(*second);
    FUZZ_CHECK(!hx::priv::FontFace::open(bytes, faces, error) && !error.empty());
    return 0;
}
