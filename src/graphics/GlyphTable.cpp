/*
 * Finds glyphs by 64-bit key through linearly probed slots that hold positions in the deque.
 * Lookup and insertion walk the same path from the hashed start. Nothing is removed, so the first
 * free slot proves a key absent.
 */
#include "graphics/GlyphTable.hpp"

namespace hx::priv
{

std::size_t GlyphTable::hash(std::uint64_t key)
{
    // Keys differ mostly in their low bits (glyph indices); mixing spreads
    // them over the whole table.
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
}

const Glyph* GlyphTable::find(std::uint64_t key) const
{
    if (slots.empty())
        return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask)
    {
        const Slot& slot = slots[i];
        if (slot.index == empty)
            return nullptr;
        if (slot.key == key)
            return &glyphs[slot.index];
    }
}

const Glyph& GlyphTable::insert(std::uint64_t key, const Glyph& glyph)
{
    // Grown before probing, as the mask follows the slot count: 64 slots take 32 glyphs, the 33rd
    // (66 > 64) doubles them. The free half also ends every probe.
    if ((glyphs.size() + 1) * 2 > slots.size())
        rehash(slots.empty() ? 64 : slots.size() * 2);
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash(key) & mask;
    while (slots[i].index != empty)
        i = (i + 1) & mask;
    slots[i] = Slot{key, static_cast<std::uint32_t>(glyphs.size())};
    glyphs.push_back(glyph);
    return glyphs.back();
}

void GlyphTable::rehash(std::size_t slotCount)
{
    std::vector<Slot> old(slotCount, Slot{0, empty});
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : old)
    {
        if (slot.index == empty)
            continue;
        std::size_t i = hash(slot.key) & mask;
        while (slots[i].index != empty)
            i = (i + 1) & mask;
        // The glyph's position is unchanged, so the deque stays untouched.
        slots[i] = slot;
    }
}

} // namespace hx::priv
