#include "pack/match_finder.h"

#include "pack/match_lengths.h"

#include <algorithm>

namespace kavrilo {

namespace {

constexpr std::int32_t NO_POSITION = -1;

std::uint32_t pairAt(std::span<const std::uint8_t> data, std::uint32_t position)
{
    return static_cast<std::uint32_t>(data[position]) << 8 | data[position + 1];
}

// Whether the copy of offset that stops before end matches again a byte to RESUME_GAP bytes on.
bool resumes(std::span<const std::uint8_t> data, std::uint32_t end, std::uint32_t offset)
{
    for (std::uint32_t gap = 1; gap <= RESUME_GAP && end + gap < data.size(); ++gap) {
        if (data[end + gap] == data[end + gap - offset]) {
            return true;
        }
    }
    return false;
}

}  // namespace

MatchTable::MatchTable(std::span<const std::uint8_t> data, std::uint32_t maxOffset, std::uint32_t maxLength,
                       ResumedMatches resumed)
    : first_(data.size() + 1, 0), resumed_(data.size(), 0)
{
    const auto size = static_cast<std::uint32_t>(data.size());
    std::vector<std::int32_t> latest(1 << 16, NO_POSITION);
    std::vector<std::int32_t> previous(data.size(), NO_POSITION);
    std::vector<Match> resumedHere;
    MatchLengths lengths(data, maxOffset, maxLength);
    for (std::uint32_t position = 0; position < size; ++position) {
        first_[position] = static_cast<std::uint32_t>(matches_.size());
        resumedHere.clear();
        if (position + 1 < size) {
            const std::uint32_t pair = pairAt(data, position);
            const std::uint32_t longEnough = std::min({maxLength, size - position, MATCH_LONG_ENOUGH});
            std::uint32_t longest = 1;
            std::int32_t candidate = latest[pair];
            for (std::uint32_t step = 0; step < MATCH_CHAIN_STEPS && candidate != NO_POSITION; ++step) {
                const std::uint32_t offset = position - static_cast<std::uint32_t>(candidate);
                if (offset > maxOffset) {
                    break;
                }
                // A longer copy must at least match the byte after the longest; a resumed one
                // is measured whatever its length.
                const bool mayBeLonger =
                    data[static_cast<std::uint32_t>(candidate) + longest] == data[position + longest];
                const bool findResumed = resumed == ResumedMatches::Find && resumedHere.size() < RESUMED_MATCHES;
                if (mayBeLonger || findResumed) {
                    const std::uint32_t length = lengths.at(position, offset);
                    if (length > longest) {
                        matches_.push_back({length, offset});
                        longest = length;
                        if (longest >= longEnough) {
                            break;
                        }
                    } else if (findResumed && resumes(data, position + length, offset)) {
                        resumedHere.push_back({length, offset});
                    }
                }
                candidate = previous[static_cast<std::uint32_t>(candidate)];
            }
            previous[position] = latest[pair];
            latest[pair] = static_cast<std::int32_t>(position);
        }
        resumed_[position] = static_cast<std::uint32_t>(matches_.size());
        matches_.insert(matches_.end(), resumedHere.begin(), resumedHere.end());
    }
    first_[size] = static_cast<std::uint32_t>(matches_.size());
}

}  // namespace kavrilo
