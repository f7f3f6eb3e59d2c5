// The copies each position of the data can start, for the parsers. First, for every length a copy
// can have there, the smallest offset that gives it, since a nearer offset never costs more bits
// than a farther one: listed as the lengths at which the smallest offset changes, (length 3,
// offset 5), (length 7, offset 120) meaning lengths 2 and 3 from offset 5 and 4 to 7 from offset
// 120. Then, when asked for, the resumed copies: farther offsets whose copy, after the byte or two
// where it stops matching, matches again. ZX0 repeats the last offset cheaply after a literal, so
// such an offset can beat a nearer one of the same length.
// Found by walking hash chains of the two bytes a copy starts with from the nearest position back;
// a chain is followed for at most MATCH_CHAIN_STEPS positions, so a copy from farther back behind
// many equal pairs of bytes can be missed, and no farther than a copy of MATCH_LONG_ENOUGH bytes:
// inside a long run every position would otherwise walk the whole chain.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

inline constexpr std::uint32_t MATCH_CHAIN_STEPS = 4096;
inline constexpr std::uint32_t MATCH_LONG_ENOUGH = 1024;
inline constexpr std::uint32_t RESUMED_MATCHES = 8;   // at most, at one position
inline constexpr std::uint32_t RESUME_GAP = 3;        // bytes a resumed copy may skip, at most

struct Match {
    std::uint32_t length;
    std::uint32_t offset;
};

enum class ResumedMatches { Skip, Find };

class MatchTable {
public:
    // Copies of at least 2 bytes, from at most maxOffset back, of at most maxLength bytes.
    MatchTable(std::span<const std::uint8_t> data, std::uint32_t maxOffset, std::uint32_t maxLength,
               ResumedMatches resumed = ResumedMatches::Skip);

    // Longest last; empty where no copy of 2 bytes starts.
    std::span<const Match> at(std::uint32_t position) const
    {
        return std::span(matches_).subspan(first_[position], resumed_[position] - first_[position]);
    }

    std::span<const Match> resumedAt(std::uint32_t position) const
    {
        return std::span(matches_).subspan(resumed_[position], first_[position + 1] - resumed_[position]);
    }

private:
    std::vector<Match> matches_;
    std::vector<std::uint32_t> first_;
    std::vector<std::uint32_t> resumed_;
};

}  // namespace kavrilo
