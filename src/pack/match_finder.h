// The copies each position of the data can start, for the parsers. First, for every length a copy
// can have there, the smallest offset that gives it, since a nearer offset never costs more bits
// than a farther one: listed as the lengths at which the smallest offset changes, (length 3,
// offset 5), (length 7, offset 120) meaning lengths 2 and 3 from offset 5 and 4 to 7 from offset
// 120. Then, when asked for, the resumed copies: farther offsets whose copy, after the byte or two
// where it stops matching, matches again. ZX0 repeats the last offset cheaply after a literal, so
// such an offset can beat a nearer one of the same length.
// The finder gives them position by position, for a parser that walks the data once and needs
// no more than the current position's (ZX0's, whose arrivals already take most of its memory);
// the table keeps them all, for Pletter's parser, which walks the data once for each of its modes.
// Found by walking hash chains of the two bytes a copy starts with from the nearest position back;
// a chain is followed for at most MATCH_CHAIN_STEPS positions, so a copy from farther back behind
// many equal pairs of bytes can be missed, and no farther than a copy of MATCH_LONG_ENOUGH bytes:
// inside a long run every position would otherwise walk the whole chain.
#pragma once

#include "pack/match_lengths.h"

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

class MatchFinder {
public:
    // Copies of at least 2 bytes, from at most maxOffset back, of at most maxLength bytes.
    MatchFinder(std::span<const std::uint8_t> data, std::uint32_t maxOffset, std::uint32_t maxLength,
                ResumedMatches resumed = ResumedMatches::Skip);

    // Finds the copies at the next position, 0 first, each position once and in order: every
    // position must be passed, as each one joins the chains that the later ones walk.
    void next();

    // The last position's copies, valid until the next call. Longest last; empty where no copy of
    // 2 bytes starts.
    std::span<const Match> nearest() const { return nearest_; }
    std::span<const Match> resumed() const { return resumed_; }

private:
    std::span<const std::uint8_t> data_;
    std::uint32_t maxOffset_;
    std::uint32_t maxLength_;
    ResumedMatches findResumed_;
    std::uint32_t position_ = 0;
    std::vector<std::int32_t> latest_;
    std::vector<std::int32_t> previous_;
    MatchLengths lengths_;
    std::vector<Match> nearest_;
    std::vector<Match> resumed_;
};

class MatchTable {
public:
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
