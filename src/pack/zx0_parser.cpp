// A shortest path over the positions of the data, costs in bits. What a block may cost after a
// position depends on more than the position: whether a literal ended there (only then may the
// last offset be repeated, and no literal follow), the last offset, and a literal's run so far
// (its length code grows at powers of two). An exact search would keep every last offset at every
// position; this one keeps, at each position, the ARRIVALS cheapest ways to get there that differ
// in those: the kind, the offset, and a literal's run in powers of two (a long run that costs a
// few bits more than a new short one is kept, as its code grows slower from there on). As new
// offsets it tries the nearest of each length and the resumed ones of the match finder. On the
// shared vectors its streams are 0.07 % longer than the vectors' in all, 0.3 % at most. A new
// offset costs the same from any way of arriving, so it starts from the cheapest.
#include "pack/zx0_parser.h"

#include "pack/copy_lengths.h"
#include "pack/match_finder.h"
#include "pack/match_lengths.h"
#include "pack/zx0_cost.h"

#include <algorithm>
#include <bit>

namespace kavrilo {

namespace {

constexpr unsigned ARRIVALS = 16;

// 8 bytes, so that the arrivals at the 65,536 positions of the longest screen take 8 MiB: they are
// most of the packer's memory, which counts in the conversion's.
struct Arrival {
    std::uint32_t bits : 26;
    std::uint32_t fromSlot : 4;  // which arrival this one goes on from, at fromPosition
    std::uint32_t kindCode : 2;
    std::uint16_t offset;  // the last offset
    std::uint16_t length;  // of the block that ends here; of a literal, its run so far

    Zx0BlockKind kind() const { return static_cast<Zx0BlockKind>(kindCode); }
};
static_assert(sizeof(Arrival) == 8);
static_assert(ARRIVALS <= 1u << 4, "fromSlot holds a slot");

// Costs saturate past 2^26 bits, data of more than a megabyte: such a stream is still right, only
// its choice of blocks is blind from there on.
constexpr std::uint32_t MAX_BITS = (1u << 26) - 1;

// A literal's bytes arrive one at a time, a copy's all at once.
std::uint32_t fromPosition(const Arrival& arrival, std::uint32_t position)
{
    return position - (arrival.kind() == Zx0BlockKind::Literal ? 1 : arrival.length);
}

// Two arrivals whose blocks from here on cost the same, so that only the cheaper one matters
// (for literals, nearly the same).
bool sameState(const Arrival& a, const Arrival& b)
{
    const bool literal = a.kind() == Zx0BlockKind::Literal;
    return literal == (b.kind() == Zx0BlockKind::Literal) && a.offset == b.offset &&
           (!literal || std::bit_width(a.length) == std::bit_width(b.length));
}

// The ways to arrive at each position, cheapest first.
class Arrivals {
public:
    explicit Arrivals(std::size_t positions) : slots_(positions * ARRIVALS), counts_(positions, 0) {}

    std::span<const Arrival> at(std::uint32_t position) const
    {
        return std::span(slots_).subspan(std::size_t{position} * ARRIVALS, counts_[position]);
    }

    void offer(std::uint32_t position, const Arrival& arrival)
    {
        Arrival* slots = &slots_[std::size_t{position} * ARRIVALS];
        std::uint8_t& count = counts_[position];
        for (unsigned s = 0; s < count; ++s) {
            if (sameState(slots[s], arrival)) {
                if (slots[s].bits <= arrival.bits) {
                    return;
                }
                std::copy(slots + s + 1, slots + count, slots + s);
                --count;
                break;
            }
        }
        if (count == ARRIVALS) {
            if (slots[count - 1].bits <= arrival.bits) {
                return;
            }
            --count;
        }
        unsigned s = count;
        for (; s > 0 && slots[s - 1].bits > arrival.bits; --s) {
            slots[s] = slots[s - 1];
        }
        slots[s] = arrival;
        ++count;
    }

private:
    std::vector<Arrival> slots_;
    std::vector<std::uint8_t> counts_;
};

std::vector<Zx0Block> blocksTo(const Arrivals& arrivals, std::uint32_t end)
{
    std::vector<Zx0Block> blocks;
    std::uint32_t literalLeft = 0;
    std::uint32_t position = end;
    std::uint8_t slot = 0;
    while (position > 0) {
        const Arrival& arrival = arrivals.at(position)[slot];
        const bool literal = arrival.kind() == Zx0BlockKind::Literal;
        // A literal's bytes arrive one by one; its last one tells its length.
        if (!literal || literalLeft == 0) {
            blocks.push_back({arrival.kind(), arrival.length, arrival.offset});
            literalLeft = literal ? arrival.length : 0;
        }
        if (literal) {
            --literalLeft;
        }
        position = fromPosition(arrival, position);
        slot = arrival.fromSlot;
    }
    std::reverse(blocks.begin(), blocks.end());
    return blocks;
}

}  // namespace

std::vector<Zx0Block> parseZx0(std::span<const std::uint8_t> data)
{
    const auto size = static_cast<std::uint32_t>(data.size());
    MatchFinder matches(data, ZX0_MAX_OFFSET, ZX0_MAX_LENGTH, ResumedMatches::Find);
    MatchLengths lengths(data, ZX0_MAX_OFFSET, ZX0_MAX_LENGTH);
    Arrivals arrivals(std::size_t{size} + 1);
    const auto offer = [&](std::uint32_t position, std::uint32_t bits, std::uint32_t offset, std::uint32_t length,
                           std::uint8_t fromSlot, Zx0BlockKind kind) {
        arrivals.offer(position, {std::min(bits, MAX_BITS), fromSlot, static_cast<std::uint32_t>(kind),
                                  static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(length)});
    };
    // The first block, a literal, goes without its kind bit.
    offer(1, zx0LiteralBits(1) - ZX0_KIND_BIT, ZX0_FIRST_LAST_OFFSET, 1, 0, Zx0BlockKind::Literal);
    matches.next();
    for (std::uint32_t position = 1; position < size; ++position) {
        matches.next();
        const std::span<const Arrival> here = arrivals.at(position);
        if (here.empty()) {
            continue;
        }
        for (std::uint8_t slot = 0; slot < here.size(); ++slot) {
            const Arrival& from = here[slot];
            if (from.kind() != Zx0BlockKind::Literal) {
                offer(position + 1, from.bits + zx0LiteralBits(1), from.offset, 1, slot, Zx0BlockKind::Literal);
                continue;
            }
            if (from.length < ZX0_MAX_LENGTH) {
                offer(position + 1, from.bits + zx0LiteralExtraBits(from.length), from.offset, from.length + 1u, slot,
                      Zx0BlockKind::Literal);
            }
            if (from.offset <= position) {
                forEachCopyLength(1, lengths.at(position, from.offset), [&](std::uint32_t length) {
                    offer(position + length, from.bits + zx0RepeatBits(length), from.offset, length, slot,
                          Zx0BlockKind::LastOffset);
                });
            }
        }
        const std::uint32_t cheapest = here[0].bits;
        std::uint32_t shortest = 2;
        for (const Match& match : matches.nearest()) {
            forEachCopyLength(shortest, match.length, [&](std::uint32_t length) {
                offer(position + length, cheapest + zx0NewOffsetBits(match.offset, length), match.offset, length, 0,
                      Zx0BlockKind::NewOffset);
            });
            shortest = match.length + 1;
        }
        for (const Match& match : matches.resumed()) {
            offer(position + match.length, cheapest + zx0NewOffsetBits(match.offset, match.length), match.offset,
                  match.length, 0, Zx0BlockKind::NewOffset);
        }
    }
    if (arrivals.at(size).empty()) {
        return {};
    }
    return blocksTo(arrivals, size);
}

}  // namespace kavrilo
