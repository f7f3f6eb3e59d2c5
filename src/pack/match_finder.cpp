/*
 * Collects the copies each position can start by walking back through the earlier positions that
 * begin with the same two bytes. latest_ holds the newest position of each byte pair and previous_
 * links a position to the one before it with the same pair, so next() walks from near to far and
 * then adds its own position. MatchTable runs a finder over the whole data and lays the results
 * end to end in one array.
 */
#include "pack/match_finder.h"

#include <algorithm>

namespace kavrilo {

namespace {

constexpr std::int32_t NO_POSITION = -1;

std::uint32_t pairAt(std::span<const std::uint8_t> data, std::uint32_t position)
{
    // The two bytes 0x12 0x34 give 0x1234, an index into the 65,536 entries of latest_.
    return static_cast<std::uint32_t>(data[position]) << 8 | data[position + 1];
}

// Whether the copy of offset that stops before end matches again a byte to RESUME_GAP bytes on.
bool resumes(std::span<const std::uint8_t> data, std::uint32_t end, std::uint32_t offset)
{
    // Starts at 1 because the byte at end is the one that stopped the copy.
    for (std::uint32_t gap = 1; gap <= RESUME_GAP && end + gap < data.size(); ++gap) {
        if (data[end + gap] == data[end + gap - offset]) {
            return true;
        }
    }
    return false;
}

}  // namespace

MatchFinder::MatchFinder(std::span<const std::uint8_t> data, std::uint32_t maxOffset, std::uint32_t maxLength,
                         ResumedMatches resumed)
    : data_(data), maxOffset_(maxOffset), maxLength_(maxLength), findResumed_(resumed), latest_(1 << 16, NO_POSITION),
      previous_(data.size(), NO_POSITION), lengths_(data, maxOffset, maxLength)
{
}

void MatchFinder::next()
{
    const std::uint32_t position = position_++;
    const auto size = static_cast<std::uint32_t>(data_.size());
    nearest_.clear();
    resumed_.clear();
    // The last byte starts no pair, so it has no copies and joins no chain.
    if (position + 1 >= size) {
        return;
    }
    const std::uint32_t pair = pairAt(data_, position);
    const std::uint32_t longEnough = std::min({maxLength_, size - position, MATCH_LONG_ENOUGH});
    std::uint32_t longest = 1;
    std::int32_t candidate = latest_[pair];
    for (std::uint32_t step = 0; step < MATCH_CHAIN_STEPS && candidate != NO_POSITION; ++step) {
        const std::uint32_t offset = position - static_cast<std::uint32_t>(candidate);
        if (offset > maxOffset_) {
            // Chains run from near to far, so the rest of this one is out of reach too.
            break;
        }
        // A longer copy must at least match the byte after the longest; a resumed one is
        // measured whatever its length.
        const bool mayBeLonger = data_[static_cast<std::uint32_t>(candidate) + longest] == data_[position + longest];
        const bool findResumed = findResumed_ == ResumedMatches::Find && resumed_.size() < RESUMED_MATCHES;
        if (mayBeLonger || findResumed) {
            const std::uint32_t length = lengths_.at(position, offset);
            if (length > longest) {
                nearest_.push_back({length, offset});
                longest = length;
                // Going on only while longest is below size - position also keeps data_[position +
                // longest] inside the data.
                if (longest >= longEnough) {
                    break;
                }
            } else if (findResumed && resumes(data_, position + length, offset)) {
                resumed_.push_back({length, offset});
            }
        }
        candidate = previous_[static_cast<std::uint32_t>(candidate)];
    }
    // Linked only after the walk, so a position never meets itself at offset 0.
    previous_[position] = latest_[pair];
    latest_[pair] = static_cast<std::int32_t>(position);
}

MatchTable::MatchTable(std::span<const std::uint8_t> data, std::uint32_t maxOffset, std::uint32_t maxLength,
                       ResumedMatches resumed)
    : first_(data.size() + 1, 0), resumed_(data.size(), 0)
{
    MatchFinder finder(data, maxOffset, maxLength, resumed);
    for (std::size_t position = 0; position < data.size(); ++position) {
        finder.next();
        first_[position] = static_cast<std::uint32_t>(matches_.size());
        matches_.insert(matches_.end(), finder.nearest().begin(), finder.nearest().end());
        resumed_[position] = static_cast<std::uint32_t>(matches_.size());
        matches_.insert(matches_.end(), finder.resumed().begin(), finder.resumed().end());
    }
    // One entry past the last position closes its resumed copies, since resumedAt reads
    // first_[position + 1].
    first_[data.size()] = static_cast<std::uint32_t>(matches_.size());
}

}  // namespace kavrilo
