#pragma once

#include <halvex/graphics/Glyph.hpp>

#include <cstdint>
#include <deque>
#include <vector>

namespace hx::priv
{

// The glyphs of one character size by key. A glyph stays where it was put for
// the table's life (a deque never moves what it holds), so references handed
// out hold; the index is open-addressed, so putting a glyph allocates nothing
// of its own.
class GlyphTable
{
public:
    const Glyph* find(std::uint64_t key) const;
    // The key must not be in the table yet.
    const Glyph& insert(std::uint64_t key, const Glyph& glyph);
    std::size_t size() const { return glyphs.size(); }

private:
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    struct Slot
    {
        std::uint64_t key;
        std::uint32_t index; // in glyphs, empty for a free slot
    };
    static std::size_t hash(std::uint64_t key);
    void rehash(std::size_t slotCount);

    std::deque<Glyph> glyphs;
    std::vector<Slot> slots; // a power of two, at most half full
};

} // namespace hx::priv
