// The blocks and the mode of the shortest Pletter stream for given data: a shortest path over
// the positions, costs in bits, one for each mode. Exact but for the lengths tried
// (pack/copy_lengths.h) and the matches found (pack/match_finder.h): a copy costs the same
// whatever came before it, and the nearest offset of a length never costs more.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

struct PletterBlock {
    std::uint32_t length;
    std::uint32_t offset;  // 0 for a literal byte
};

struct PletterParse {
    unsigned mode;
    std::vector<PletterBlock> blocks;  // after the first byte
};

// data not empty.
PletterParse parsePletter(std::span<const std::uint8_t> data);

}  // namespace kavrilo
