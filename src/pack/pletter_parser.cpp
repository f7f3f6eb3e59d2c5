/*
 * Finds the cheapest chain of literals and copies from the first byte to the end of the data, once
 * for each mode, and keeps the cheapest mode. shortestPaths works forwards and records how each
 * position is best reached; parsePletter then follows those records back from the end to list the
 * blocks.
 */
#include "pack/pletter_parser.h"

#include "pack/copy_lengths.h"
#include "pack/match_finder.h"
#include "pack/pletter_cost.h"

#include <algorithm>
#include <limits>

namespace kavrilo {

namespace {

// The cheapest way found so far to reach a position: its total bits, the position the last block
// started from, and that block's offset, 0 for a literal.
struct Arrival {
    std::uint32_t bits = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t from = 0;
    std::uint32_t offset = 0;
};

std::vector<Arrival> shortestPaths(std::span<const std::uint8_t> data, const MatchTable& matches, unsigned mode)
{
    const auto size = static_cast<std::uint32_t>(data.size());
    std::vector<Arrival> arrivals(std::size_t{size} + 1);
    arrivals[1].bits = 0;  // the first byte, raw, in every stream
    const auto offer = [&](std::uint32_t position, const Arrival& arrival) {
        if (arrival.bits < arrivals[position].bits) {
            arrivals[position] = arrival;
        }
    };
    // Blocks only lead forwards, so a position's cost is final when its turn comes. The literal
    // offered from each position reaches the next, so bits is never the unreached maximum here.
    for (std::uint32_t position = 1; position < size; ++position) {
        const std::uint32_t bits = arrivals[position].bits;
        offer(position + 1, {bits + PLETTER_LITERAL_BITS, position, 0});
        std::uint32_t shortest = 2;
        for (const Match& match : matches.at(position)) {
            if (match.offset > pletterMaxOffset(mode)) {
                break;  // the farther ones are the longer ones
            }
            forEachCopyLength(shortest, match.length, [&](std::uint32_t length) {
                offer(position + length, {bits + pletterCopyBits(length, match.offset, mode), position, match.offset});
            });
            // Lengths up to this one already have a nearer offset; the next match starts above
            // them.
            shortest = match.length + 1;
        }
    }
    return arrivals;
}

}  // namespace

PletterParse parsePletter(std::span<const std::uint8_t> data)
{
    const auto size = static_cast<std::uint32_t>(data.size());
    const MatchTable matches(data, PLETTER_MAX_OFFSET, PLETTER_MAX_LENGTH);
    unsigned bestMode = 1;
    std::vector<Arrival> best = shortestPaths(data, matches, bestMode);
    for (unsigned mode = 2; mode <= PLETTER_MODES; ++mode) {
        std::vector<Arrival> arrivals = shortestPaths(data, matches, mode);
        // On a tie the lower mode stays.
        if (arrivals[size].bits < best[size].bits) {
            best = std::move(arrivals);
            bestMode = mode;
        }
    }
    PletterParse parse{bestMode, {}};
    // Stops at 1 because the first byte belongs to no block; data of one byte gives no blocks.
    for (std::uint32_t position = size; position > 1; position = best[position].from) {
        parse.blocks.push_back({position - best[position].from, best[position].offset});
    }
    std::reverse(parse.blocks.begin(), parse.blocks.end());
    return parse;
}

}  // namespace kavrilo
