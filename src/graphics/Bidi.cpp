#include "graphics/Bidi.hpp"

#include <algorithm>
#include <type_traits>

namespace hx::priv::bidi
{

namespace
{

constexpr int maxDepth = 125;

constexpr std::uint32_t bit(int type)
{
    return 1u << type;
}

constexpr std::uint32_t explicitClasses =
    bit(LRE) | bit(LRO) | bit(RLE) | bit(RLO) | bit(PDF) | bit(LRI) | bit(RLI) | bit(FSI) | bit(PDI);
constexpr std::uint32_t rightToLeftClasses = bit(R) | bit(AL) | bit(AN);
constexpr std::uint32_t neutralClasses =
    bit(B) | bit(S) | bit(WS) | bit(ON) | bit(LRI) | bit(RLI) | bit(FSI) | bit(PDI);

bool isIsolateInitiator(std::uint8_t type)
{
    return type == LRI || type == RLI || type == FSI;
}

constexpr std::uint32_t removedClasses = bit(RLE) | bit(LRE) | bit(RLO) | bit(LRO) | bit(PDF) | bit(BN);

bool isRemoved(std::uint8_t type)
{
    return (removedClasses & bit(type)) != 0;
}

// Neutral and isolate formatting characters (NI in the algorithm's terms).
bool isNeutral(std::uint8_t type)
{
    return (neutralClasses & bit(type)) != 0;
}

// The direction a type counts as in the bracket and neutral rules: numbers count as R.
int strongDirection(std::uint8_t type)
{
    if (type == L)
        return L;
    if (type == R || type == AL || type == EN || type == AN)
        return R;
    return -1;
}

// The same as a table, for the loops that select rather than branch.
constexpr std::int8_t strongDirections[] = {L,  R,  R,  R,  -1, -1, R,  -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// I1 and I2: what a resolved type adds to an even and to an odd level.
constexpr std::uint8_t levelIncrease[2][23] = {
    {0, 1, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Canonical equivalents among the brackets: the angle brackets U+2329/U+232A
// decompose to U+3008/U+3009.
std::uint32_t canonicalBracket(std::uint32_t c)
{
    if (c == 0x2329)
        return 0x3008;
    if (c == 0x232A)
        return 0x3009;
    return c;
}

const BracketPair* findBracket(std::uint32_t c)
{
    // Most neutrals are ASCII punctuation, and ASCII has only three pairs.
    if (c < 128 && c != '(' && c != ')' && c != '[' && c != ']' && c != '{' && c != '}')
        return nullptr;
    const BracketPair* end = bracketPairs + bracketPairCount;
    const BracketPair* found = std::lower_bound(
        bracketPairs, end, c, [](const BracketPair& p, std::uint32_t v) { return p.bracket < v; });
    return found != end && found->bracket == c ? found : nullptr;
}

struct StackEntry
{
    std::uint8_t level;
    std::uint8_t override; // ON for none, else L or R
    bool isolate;
};

struct OpenBracket
{
    std::uint32_t closing;
    std::size_t position;
};

// A sequence of character indices, most often a slice of one array.
struct Indices
{
    const std::size_t* data;
    std::size_t count;
    std::size_t size() const { return count; }
    std::size_t front() const { return data[0]; }
    std::size_t back() const { return data[count - 1]; }
    std::size_t operator[](std::size_t k) const { return data[k]; }
};

// The whole paragraph in order: its one sequence when nothing embeds, isolates
// or is removed.
struct Whole
{
    std::size_t count;
    std::size_t size() const { return count; }
    std::size_t front() const { return 0; }
    std::size_t back() const { return count - 1; }
    std::size_t operator[](std::size_t k) const { return k; }
};

// The working arrays of a paragraph, kept per thread so that a layout of line
// after line allocates nothing once they have grown.
struct Scratch
{
    std::vector<std::uint8_t> types, embeddingLevels, sequenceTypes;
    std::vector<long> matchingPdi, matchingInitiator, runOf;
    std::vector<std::size_t> open, kept, sequence;
    std::vector<std::int8_t> following;
    std::vector<std::pair<std::size_t, std::size_t>> runs, bracketPairs;
    std::vector<StackEntry> stack;
    std::vector<OpenBracket> brackets;
};

class Paragraph
{
public:
    Paragraph(const std::uint32_t* text, const std::uint8_t* classes, std::size_t length,
              std::vector<std::uint8_t>& levels, Scratch& scratch, bool shortcuts)
        : text(text), length(length), levels(levels), scratch(scratch), shortcuts(shortcuts),
          original(classes), types(scratch.types), matchingPdi(scratch.matchingPdi),
          matchingInitiator(scratch.matchingInitiator), embeddingLevels(scratch.embeddingLevels)
    {
        types.assign(classes, classes + length);
    }

    // Every rule, for any paragraph.
    int run(int direction)
    {
        matchingPdi.assign(length, -1);
        matchingInitiator.assign(length, -1);
        levels.assign(length, 0);
        matchIsolates();
        paragraphLevel = direction >= 0 ? direction : std::max(firstStrong(0, length), 0);
        explicitLevels();
        // sos and eos come from the explicit levels, which resolving a
        // sequence changes for the next.
        embeddingLevels = levels;
        resolveIsolatingRunSequences();
        for (std::size_t i = 0; i < length; ++i)
            if (isRemoved(original[i]))
                levels[i] = removedLevel;
        return paragraphLevel;
    }

    // A paragraph with no explicit formatting character and no boundary
    // neutral: the explicit rules leave every character at the paragraph
    // level and remove none, so the paragraph is one isolating run sequence
    // from its start to its end.
    int runWhole(int direction, std::uint32_t present)
    {
        wholePresent = present;
        paragraphLevel = direction >= 0 ? direction : std::max(firstStrong(0, length), 0);
        levels.assign(length, static_cast<std::uint8_t>(paragraphLevel));
        if (length > 0)
            resolveSequence(Whole{length});
        return paragraphLevel;
    }

private:
    // BD9: each isolate initiator with the PDI that closes it, if any.
    void matchIsolates()
    {
        std::vector<std::size_t>& open = scratch.open;
        open.clear();
        for (std::size_t i = 0; i < length; ++i)
        {
            if (isIsolateInitiator(original[i]))
            {
                open.push_back(i);
                hasIsolates = true;
            }
            else if (original[i] == PDI && !open.empty())
            {
                matchingPdi[open.back()] = static_cast<long>(i);
                matchingInitiator[i] = static_cast<long>(open.back());
                open.pop_back();
            }
            else if (original[i] == B)
                open.clear();
        }
    }

    // P2: 0 or 1 for the first strong character in [start, end) outside
    // isolates, -1 when there is none.
    int firstStrong(std::size_t start, std::size_t end) const
    {
        for (std::size_t i = start; i < end; ++i)
        {
            const std::uint8_t type = original[i];
            if (type == L)
                return 0;
            if (type == R || type == AL)
                return 1;
            if (type == B)
                return -1;
            if (isIsolateInitiator(type))
            {
                if (matchingPdi[i] < 0)
                    return -1;
                i = static_cast<std::size_t>(matchingPdi[i]);
            }
        }
        return -1;
    }

    // X1 to X8.
    void explicitLevels()
    {
        using Entry = StackEntry;
        std::vector<Entry>& stack = scratch.stack;
        stack.clear();
        stack.push_back(Entry{static_cast<std::uint8_t>(paragraphLevel), ON, false});
        int overflowIsolates = 0;
        int overflowEmbeddings = 0;
        int validIsolates = 0;
        auto nextLevel = [](int level, bool odd) { return odd ? (level + 1) | 1 : (level + 2) & ~1; };
        for (std::size_t i = 0; i < length; ++i)
        {
            const std::uint8_t type = original[i];
            const Entry& top = stack.back();
            switch (type)
            {
            case RLE:
            case LRE:
            case RLO:
            case LRO:
            {
                levels[i] = top.level;
                const int level = nextLevel(top.level, type == RLE || type == RLO);
                if (level <= maxDepth && overflowIsolates == 0 && overflowEmbeddings == 0)
                {
                    const std::uint8_t override = type == RLO ? R : type == LRO ? L : ON;
                    stack.push_back(Entry{static_cast<std::uint8_t>(level), override, false});
                }
                else if (overflowIsolates == 0)
                    ++overflowEmbeddings;
                break;
            }
            case RLI:
            case LRI:
            case FSI:
            {
                levels[i] = top.level;
                if (top.override != ON)
                    types[i] = top.override;
                bool rtl = type == RLI;
                if (type == FSI)
                {
                    const std::size_t end =
                        matchingPdi[i] >= 0 ? static_cast<std::size_t>(matchingPdi[i]) : length;
                    rtl = firstStrong(i + 1, end) == 1;
                }
                const int level = nextLevel(top.level, rtl);
                if (level <= maxDepth && overflowIsolates == 0 && overflowEmbeddings == 0)
                {
                    ++validIsolates;
                    stack.push_back(Entry{static_cast<std::uint8_t>(level), ON, true});
                }
                else
                    ++overflowIsolates;
                break;
            }
            case PDI:
                if (overflowIsolates > 0)
                    --overflowIsolates;
                else if (validIsolates > 0)
                {
                    overflowEmbeddings = 0;
                    while (!stack.back().isolate)
                        stack.pop_back();
                    stack.pop_back();
                    --validIsolates;
                }
                levels[i] = stack.back().level;
                if (stack.back().override != ON)
                    types[i] = stack.back().override;
                break;
            case PDF:
                levels[i] = top.level;
                if (overflowIsolates > 0)
                {
                }
                else if (overflowEmbeddings > 0)
                    --overflowEmbeddings;
                else if (!top.isolate && stack.size() >= 2)
                    stack.pop_back();
                break;
            case B:
                levels[i] = static_cast<std::uint8_t>(paragraphLevel);
                break;
            case BN:
                levels[i] = top.level;
                break;
            default:
                levels[i] = top.level;
                if (top.override != ON)
                    types[i] = top.override;
                break;
            }
        }
    }

    // X9 and X10: level runs of the characters that remain, joined across
    // isolates into sequences, each resolved as soon as it is complete.
    void resolveIsolatingRunSequences()
    {
        // Runs as ranges of kept, the characters that X9 does not remove.
        std::vector<std::size_t>& kept = scratch.kept;
        kept.resize(length);
        std::size_t count = 0;
        for (std::size_t i = 0; i < length; ++i)
            if (!isRemoved(original[i]))
                kept[count++] = i;
        kept.resize(count);
        std::vector<std::pair<std::size_t, std::size_t>>& runs = scratch.runs;
        runs.clear();
        for (std::size_t j = 0; j < count; ++j)
        {
            if (j == 0 || levels[kept[j]] != levels[kept[j - 1]])
                runs.emplace_back(j, j);
            runs.back().second = j + 1;
        }
        // Which run each character is in, needed only to join runs across isolates.
        std::vector<long>& runOf = scratch.runOf;
        if (hasIsolates)
        {
            runOf.assign(length, -1);
            for (std::size_t r = 0; r < runs.size(); ++r)
                for (std::size_t j = runs[r].first; j < runs[r].second; ++j)
                    runOf[kept[j]] = static_cast<long>(r);
        }
        std::vector<std::size_t>& sequence = scratch.sequence;
        for (const auto& [begin, end] : runs)
        {
            const Indices run{kept.data() + begin, end - begin};
            if (!hasIsolates)
            {
                resolveSequence(run);
                continue;
            }
            const std::size_t first = run.front();
            if (original[first] == PDI && matchingInitiator[first] >= 0)
            {
                const std::size_t initiator = static_cast<std::size_t>(matchingInitiator[first]);
                const long owner = runOf[initiator];
                if (owner >= 0 && kept[runs[static_cast<std::size_t>(owner)].second - 1] == initiator)
                    continue; // joined to the sequence that the initiator ends
            }
            sequence.assign(run.data, run.data + run.count);
            while (isIsolateInitiator(original[sequence.back()]) && matchingPdi[sequence.back()] >= 0)
            {
                const std::size_t pdi = static_cast<std::size_t>(matchingPdi[sequence.back()]);
                const auto& next = runs[static_cast<std::size_t>(runOf[pdi])];
                if (kept[next.first] != pdi)
                    break;
                sequence.insert(sequence.end(), kept.begin() + static_cast<long>(next.first),
                                kept.begin() + static_cast<long>(next.second));
            }
            resolveSequence(Indices{sequence.data(), sequence.size()});
        }
    }

    std::uint8_t levelAround(long index, int step) const
    {
        for (long i = index + step; i >= 0 && i < static_cast<long>(length); i += step)
            if (!isRemoved(original[static_cast<std::size_t>(i)]))
                return embeddingLevels[static_cast<std::size_t>(i)];
        return static_cast<std::uint8_t>(paragraphLevel);
    }

    // W1 to W7, N0 to N2, I1 and I2 on one isolating run sequence.
    template <typename Sequence>
    void resolveSequence(const Sequence& sequence)
    {
        const std::size_t n = sequence.size();
        const std::uint8_t level = levels[sequence.front()];
        const std::size_t first = sequence.front();
        const std::size_t last = sequence.back();
        const std::uint8_t before = levelAround(static_cast<long>(first), -1);
        const std::uint8_t after = isIsolateInitiator(original[last])
                                       ? static_cast<std::uint8_t>(paragraphLevel)
                                       : levelAround(static_cast<long>(last), 1);
        const std::uint8_t sos = (std::max(level, before) & 1) ? R : L;
        const std::uint8_t eos = (std::max(level, after) & 1) ? R : L;
        // The whole paragraph is resolved in place; a sequence of several
        // runs in a copy of its own.
        constexpr bool whole = std::is_same<Sequence, Whole>::value;
        std::vector<std::uint8_t>& t = whole ? types : scratch.sequenceTypes;
        // Which types occur: a rule whose types are absent is skipped, which
        // most rules are in most sequences.
        std::uint32_t present = 0;
        if (whole)
            present = wholePresent;
        else
        {
            t.resize(n);
            for (std::size_t k = 0; k < n; ++k)
            {
                t[k] = types[sequence[k]];
                present |= bit(t[k]);
            }
        }
        const auto has = [&present](std::uint32_t mask) { return (present & mask) != 0; };

        // W1
        if (has(bit(NSM)))
            for (std::size_t k = 0; k < n; ++k)
                if (t[k] == NSM)
                    t[k] = k == 0                                              ? sos
                           : (isIsolateInitiator(t[k - 1]) || t[k - 1] == PDI) ? std::uint8_t(ON)
                                                                               : t[k - 1];
        // W1 may have copied any type onto a mark; the others need these.
        if (has(bit(NSM)))
            for (std::size_t k = 0; k < n; ++k)
                present |= 1u << t[k];
        // Without separators and terminators W4 to W6 change nothing, and W2,
        // W3 and W7 can share one pass: the last strong type before a number
        // decides both, an Arabic letter counting as R once W3 has changed it.
        if (shortcuts && !has(bit(ES) | bit(CS) | bit(ET)))
        {
            resolveInOnePass(sequence, t, present, level, sos, eos);
            return;
        }
        // W2, W3
        std::uint8_t lastStrong = sos;
        if (has(bit(AL)))
        {
            for (std::size_t k = 0; k < n; ++k)
            {
                if (t[k] == L || t[k] == R)
                    lastStrong = t[k];
                else if (t[k] == AL)
                {
                    lastStrong = AL;
                    t[k] = R;
                }
                else if (t[k] == EN && lastStrong == AL)
                {
                    t[k] = AN;
                    present |= bit(AN);
                }
            }
        }
        // W4
        for (std::size_t k = 1; k + 1 < n && has(bit(ES) | bit(CS)); ++k)
        {
            if (t[k] == ES && t[k - 1] == EN && t[k + 1] == EN)
                t[k] = EN;
            else if (t[k] == CS && t[k - 1] == EN && t[k + 1] == EN)
                t[k] = EN;
            else if (t[k] == CS && t[k - 1] == AN && t[k + 1] == AN)
                t[k] = AN;
        }
        // W5
        for (std::size_t k = 0; k < n && has(bit(ET));)
        {
            if (t[k] != ET)
            {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < n && t[end] == ET)
                ++end;
            if ((k > 0 && t[k - 1] == EN) || (end < n && t[end] == EN))
                std::fill(t.begin() + static_cast<long>(k), t.begin() + static_cast<long>(end), EN);
            k = end;
        }
        // W6
        if (has(bit(ES) | bit(ET) | bit(CS)))
        {
            for (std::uint8_t& type : t)
                if (type == ES || type == ET || type == CS)
                    type = ON;
            present |= bit(ON);
        }
        // W7
        lastStrong = sos;
        for (std::size_t k = 0; k < n && has(bit(EN)); ++k)
        {
            if (t[k] == L || t[k] == R)
                lastStrong = t[k];
            else if (t[k] == EN && lastStrong == L)
                t[k] = L;
        }
        finishSequence(sequence, t, present, level, sos, eos, true);
    }

    // Without separators and terminators W4 to W6 change nothing, and W2, W3,
    // W7, N1, N2, I1 and I2 can share one pass: the last strong type before a
    // number decides W2 and W7 (an Arabic letter counting as R once W3 has
    // changed it), and a run of neutrals is resolved when the type after it
    // is known. A bracket among the neutrals needs N0 first: then the
    // neutrals are resolved again after it.
    template <typename Sequence>
    void resolveInOnePass(const Sequence& sequence, std::vector<std::uint8_t>& t, std::uint32_t present,
                          std::uint8_t level, std::uint8_t sos, std::uint8_t eos)
    {
        const std::size_t n = sequence.size();
        const std::uint8_t embedding = (level & 1) ? R : L;
        const std::uint8_t* increase = levelIncrease[level & 1];
        // Through local pointers: a byte stored through a vector could alias
        // the vector itself and reload it every time.
        std::uint8_t* types = t.data();
        std::uint8_t* resolved = levels.data();
        std::uint8_t strong = sos;
        int before = sos;
        std::size_t neutrals = n; // where the pending run of neutrals starts, n for none
        bool brackets = false;
        for (std::size_t k = 0; k < n; ++k)
        {
            std::uint8_t type = types[k];
            if (type == L || type == R)
                strong = type;
            else if (type == AL)
            {
                strong = AL;
                type = types[k] = R;
            }
            else if (type == EN)
            {
                if (strong == AL)
                    present |= bit(AN);
                type = types[k] = strong == AL ? std::uint8_t(AN) : strong == L ? std::uint8_t(L) : type;
            }
            else if (type == ON && !brackets)
                brackets = findBracket(text[sequence[k]]) != nullptr;
            if (isNeutral(type))
            {
                if (neutrals == n)
                    neutrals = k;
                continue;
            }
            const int direction = strongDirections[type];
            if (neutrals != n)
            {
                const std::uint8_t side =
                    before == direction && before >= 0 ? std::uint8_t(before) : embedding;
                for (std::size_t j = neutrals; j < k; ++j)
                    resolved[sequence[j]] = static_cast<std::uint8_t>(level + increase[side]);
                neutrals = n;
            }
            resolved[sequence[k]] = static_cast<std::uint8_t>(level + increase[type]);
            before = direction;
        }
        if (neutrals != n)
        {
            const std::uint8_t side = before == eos ? eos : embedding;
            for (std::size_t j = neutrals; j < n; ++j)
                resolved[sequence[j]] = static_cast<std::uint8_t>(level + increase[side]);
        }
        if (brackets)
            finishSequence(sequence, t, present, level, sos, eos, true);
    }

    // N0 to N2, I1 and I2 on a sequence whose weak types are resolved.
    template <typename Sequence>
    void finishSequence(const Sequence& sequence, std::vector<std::uint8_t>& t, std::uint32_t present,
                        std::uint8_t level, std::uint8_t sos, std::uint8_t eos, bool brackets)
    {
        const std::size_t n = sequence.size();
        const std::uint8_t embedding = (level & 1) ? R : L;
        if (brackets && (present & bit(ON)) != 0)
            resolveBrackets(sequence, t, sos, embedding);

        // N1, N2: a run of neutrals takes the direction of the strong types
        // on both sides of it when they agree, else the embedding direction.
        // The direction after each character comes from a backward pass, the
        // one before it from the forward pass that resolves.
        if ((present & neutralClasses) != 0)
        {
            scratch.following.resize(n);
            std::int8_t* following = scratch.following.data();
            std::uint8_t* sequenceTypes = t.data();
            std::int8_t after = static_cast<std::int8_t>(eos);
            for (std::size_t k = n; k-- > 0;)
            {
                following[k] = after;
                after = isNeutral(sequenceTypes[k]) ? after : strongDirections[sequenceTypes[k]];
            }
            // I1 and I2 in the same pass.
            const std::uint8_t* increase = levelIncrease[level & 1];
            std::uint8_t* resolvedLevels = levels.data();
            std::int8_t before = static_cast<std::int8_t>(sos);
            for (std::size_t k = 0; k < n; ++k)
            {
                const std::uint8_t type = sequenceTypes[k];
                const bool neutral = isNeutral(type);
                const std::uint8_t resolved =
                    before == following[k] && before >= 0 ? static_cast<std::uint8_t>(before) : embedding;
                const std::uint8_t settled = neutral ? resolved : type;
                resolvedLevels[sequence[k]] = static_cast<std::uint8_t>(level + increase[settled]);
                before = neutral ? before : strongDirections[type];
            }
            return;
        }

        // I1, I2: every character of a sequence is at its level.
        const std::uint8_t* increase = levelIncrease[level & 1];
        const std::uint8_t* sequenceTypes = t.data();
        std::uint8_t* resolved = levels.data();
        for (std::size_t k = 0; k < n; ++k)
            resolved[sequence[k]] = static_cast<std::uint8_t>(level + increase[sequenceTypes[k]]);
    }

    // BD16 and N0.
    template <typename Sequence>
    void resolveBrackets(const Sequence& sequence, std::vector<std::uint8_t>& t, std::uint8_t sos,
                         std::uint8_t embedding)
    {
        const std::size_t n = sequence.size();
        using Open = OpenBracket;
        std::vector<Open>& stack = scratch.brackets;
        stack.clear();
        std::vector<std::pair<std::size_t, std::size_t>>& pairs = scratch.bracketPairs;
        pairs.clear();
        for (std::size_t k = 0; k < n; ++k)
        {
            if (t[k] != ON)
                continue;
            const BracketPair* bracket = findBracket(text[sequence[k]]);
            if (!bracket)
                continue;
            if (bracket->opening)
            {
                if (stack.size() == 63)
                    break; // BD16: no more pairs in this sequence
                stack.push_back(Open{canonicalBracket(bracket->pair), k});
                continue;
            }
            const std::uint32_t closing = canonicalBracket(bracket->bracket);
            for (std::size_t s = stack.size(); s-- > 0;)
            {
                if (stack[s].closing == closing)
                {
                    pairs.emplace_back(stack[s].position, k);
                    stack.resize(s);
                    break;
                }
            }
        }
        std::sort(pairs.begin(), pairs.end());

        for (const auto& [open, close] : pairs)
        {
            bool sameInside = false;
            bool oppositeInside = false;
            for (std::size_t k = open + 1; k < close; ++k)
            {
                const int direction = strongDirection(t[k]);
                if (direction == embedding)
                    sameInside = true;
                else if (direction >= 0)
                    oppositeInside = true;
            }
            int resolved = -1;
            if (sameInside)
                resolved = embedding;
            else if (oppositeInside)
            {
                int context = sos;
                for (std::size_t k = open; k-- > 0;)
                {
                    const int direction = strongDirection(t[k]);
                    if (direction >= 0)
                    {
                        context = direction;
                        break;
                    }
                }
                resolved = context != embedding ? context : embedding;
            }
            if (resolved < 0)
                continue;
            for (std::size_t position : {open, close})
            {
                t[position] = static_cast<std::uint8_t>(resolved);
                for (std::size_t k = position + 1; k < n && original[sequence[k]] == NSM; ++k)
                    t[k] = static_cast<std::uint8_t>(resolved);
            }
        }
    }

    const std::uint32_t* text;
    std::size_t length;
    std::vector<std::uint8_t>& levels;
    Scratch& scratch;
    bool shortcuts;
    const std::uint8_t* original;
    std::vector<std::uint8_t>& types;
    std::vector<long>& matchingPdi;
    std::vector<long>& matchingInitiator;
    std::vector<std::uint8_t>& embeddingLevels;
    bool hasIsolates = false;
    int paragraphLevel = 0;
    std::uint32_t wholePresent = 0;
};

} // namespace

Class getClass(std::uint32_t codePoint)
{
    if (codePoint > 0x10FFFF)
        return L;
    return static_cast<Class>(classBlocks[classBlockIndex[codePoint / 128]][codePoint % 128]);
}

std::uint32_t getClasses(const std::uint32_t* text, std::size_t length, std::uint8_t* classes)
{
    const std::uint8_t* ascii = classBlocks[classBlockIndex[0]];
    std::uint32_t present = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const std::uint32_t c = text[i];
        classes[i] = c < 128 ? ascii[c] : static_cast<std::uint8_t>(getClass(c));
        present |= bit(classes[i]);
    }
    return present;
}

namespace
{

int resolve(const std::uint32_t* text, const std::uint8_t* classes, std::uint32_t present, std::size_t length,
            int direction, std::vector<std::uint8_t>& levels, bool shortcuts)
{
    // Without right-to-left letters, Arabic digits or explicit controls every
    // character of a left-to-right paragraph resolves to level 0.
    if (shortcuts && direction <= 0 && (present & (rightToLeftClasses | explicitClasses)) == 0)
    {
        levels.resize(length);
        std::uint8_t* resolved = levels.data();
        for (std::size_t i = 0; i < length; ++i)
            resolved[i] = classes[i] == BN ? removedLevel : 0;
        return 0;
    }
    static thread_local Scratch scratch;
    Paragraph paragraph(text, classes, length, levels, scratch, shortcuts);
    if (shortcuts && (present & (explicitClasses | bit(BN))) == 0)
        return paragraph.runWhole(direction, present);
    return paragraph.run(direction);
}

int resolveFromText(const std::uint32_t* text, std::size_t length, int direction,
                    std::vector<std::uint8_t>& levels, bool shortcuts)
{
    static thread_local std::vector<std::uint8_t> classes;
    classes.resize(length);
    const std::uint32_t present = getClasses(text, length, classes.data());
    return resolve(text, classes.data(), present, length, direction, levels, shortcuts);
}

} // namespace

int resolveLevels(const std::uint32_t* text, std::size_t length, int direction,
                  std::vector<std::uint8_t>& levels)
{
    return resolveFromText(text, length, direction, levels, true);
}

int resolveLevels(const std::uint32_t* text, const std::uint8_t* classes, std::uint32_t present,
                  std::size_t length, int direction, std::vector<std::uint8_t>& levels)
{
    return resolve(text, classes, present, length, direction, levels, true);
}

int resolveLevelsByEveryRule(const std::uint32_t* text, std::size_t length, int direction,
                             std::vector<std::uint8_t>& levels)
{
    return resolveFromText(text, length, direction, levels, false);
}

void resetWhitespace(const std::uint32_t* text, std::size_t length, int paragraphLevel, std::uint8_t* levels)
{
    static thread_local std::vector<std::uint8_t> classes;
    classes.resize(length);
    const std::uint32_t present = getClasses(text, length, classes.data());
    resetWhitespace(classes.data(), present, length, paragraphLevel, levels);
}

void resetWhitespace(const std::uint8_t* classes, std::uint32_t present, std::size_t length,
                     int paragraphLevel, std::uint8_t* levels)
{
    // Walking backwards, a run of whitespace and isolate controls (with the
    // removed characters among them) takes the paragraph level when a
    // separator or the end of the line follows it. With no separator in the
    // line, only the run that ends it.
    const std::uint32_t separators = bit(S) | bit(B);
    const std::uint32_t spaces = bit(WS) | bit(LRI) | bit(RLI) | bit(FSI) | bit(PDI);
    const bool separated = (present & separators) != 0;
    bool trailing = true;
    for (std::size_t i = length; i-- > 0;)
    {
        const std::uint32_t type = bit(classes[i]);
        const bool separator = (type & separators) != 0;
        const bool space = (type & spaces) != 0;
        levels[i] = separator || (space && trailing) ? static_cast<std::uint8_t>(paragraphLevel) : levels[i];
        trailing = separator || ((space || (type & removedClasses) != 0) && trailing);
        if (!trailing && !separated)
            break;
    }
}

std::vector<std::size_t> visualOrder(const std::uint8_t* levels, std::size_t length)
{
    std::vector<std::size_t> order;
    visualOrder(levels, length, order);
    return order;
}

void visualOrder(const std::uint8_t* levels, std::size_t length, std::vector<std::size_t>& order)
{
    order.clear();
    static thread_local std::vector<std::uint8_t> kept;
    kept.clear();
    for (std::size_t i = 0; i < length; ++i)
    {
        if (levels[i] == removedLevel)
            continue;
        order.push_back(i);
        kept.push_back(levels[i]);
    }
    if (kept.empty())
        return;
    const std::uint8_t highest = *std::max_element(kept.begin(), kept.end());
    std::uint8_t lowestOdd = 0xFF;
    for (std::uint8_t level : kept)
        if (level & 1)
            lowestOdd = std::min(lowestOdd, level);
    for (int level = highest; level >= lowestOdd && level > 0; --level)
    {
        for (std::size_t k = 0; k < kept.size();)
        {
            if (kept[k] < level)
            {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < kept.size() && kept[end] >= level)
                ++end;
            std::reverse(order.begin() + static_cast<long>(k), order.begin() + static_cast<long>(end));
            std::reverse(kept.begin() + static_cast<long>(k), kept.begin() + static_cast<long>(end));
            k = end;
        }
    }
}

} // namespace hx::priv::bidi
