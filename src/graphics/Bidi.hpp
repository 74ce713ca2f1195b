#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The Unicode Bidirectional Algorithm (UAX #9): embedding levels of a
// paragraph, the line rules and the visual order.
namespace hx::priv::bidi
{

enum Class : std::uint8_t
{
    L,
    R,
    AL,
    EN,
    ES,
    ET,
    AN,
    CS,
    NSM,
    BN,
    B,
    S,
    WS,
    ON,
    LRE,
    LRO,
    RLE,
    RLO,
    PDF,
    LRI,
    RLI,
    FSI,
    PDI
};

struct BracketPair
{
    std::uint32_t bracket;
    std::uint32_t pair;
    bool opening;
};

// BidiData.cpp: the classes of 0..10FFFF in blocks of 128 code points,
// identical blocks stored once; the brackets sorted.
extern const std::uint16_t classBlockIndex[0x110000 / 128];
extern const std::uint8_t classBlocks[][128];
extern const BracketPair bracketPairs[];
extern const std::size_t bracketPairCount;

Class getClass(std::uint32_t codePoint);

// The level of a character that the algorithm removes (embedding controls,
// boundary neutrals): it takes no place in the visual order.
constexpr std::uint8_t removedLevel = 0xFF;

// Levels of one paragraph after the resolution rules, before the line rules.
// direction: 0 left to right, 1 right to left, -1 from the first strong
// character. Returns the paragraph level.
int resolveLevels(const std::uint32_t* text, std::size_t length, int direction,
                  std::vector<std::uint8_t>& levels);

// The class of each character into classes; returns the classes that occur,
// bit 1 << class for each.
std::uint32_t getClasses(const std::uint32_t* text, std::size_t length, std::uint8_t* classes);
// The same levels from the classes getClasses gave for the text.
int resolveLevels(const std::uint32_t* text, const std::uint8_t* classes, std::uint32_t present,
                  std::size_t length, int direction, std::vector<std::uint8_t>& levels);
// Test hook: the same levels with no shortcut, every rule applied in a pass of
// its own, for the shortcuts to be compared with.
int resolveLevelsByEveryRule(const std::uint32_t* text, std::size_t length, int direction,
                             std::vector<std::uint8_t>& levels);

// The line rule for trailing whitespace and separators (L1), on one line of
// the paragraph: the text and levels from its first character.
void resetWhitespace(const std::uint32_t* text, std::size_t length, int paragraphLevel, std::uint8_t* levels);
// The same from the classes getClasses gave for the line and the set it returned.
void resetWhitespace(const std::uint8_t* classes, std::uint32_t present, std::size_t length,
                     int paragraphLevel, std::uint8_t* levels);

// Indices of the characters in visual order, left to right (L2); removed
// characters are left out.
std::vector<std::size_t> visualOrder(const std::uint8_t* levels, std::size_t length);
// The same into order, whose storage is kept.
void visualOrder(const std::uint8_t* levels, std::size_t length, std::vector<std::size_t>& order);

} // namespace hx::priv::bidi
