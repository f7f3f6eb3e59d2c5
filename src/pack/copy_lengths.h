// The lengths a parser tries for a copy that can be shortest to longest bytes long: every one up
// to COPY_LENGTHS_TRIED, and beyond that only the longest. Trying every length of a long copy
// at every position of a long repeat would cost its length squared; a copy longer than this is
// almost always best taken whole, and the positions inside it are still reached by the copies
// that start there.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kavrilo {

inline constexpr std::uint32_t COPY_LENGTHS_TRIED = 64;

template <typename TryLength>
void forEachCopyLength(std::uint32_t shortest, std::uint32_t longest, const TryLength& tryLength)
{
    for (std::uint32_t length = shortest; length <= std::min(longest, COPY_LENGTHS_TRIED); ++length) {
        tryLength(length);
    }
    if (longest > COPY_LENGTHS_TRIED && longest >= shortest) {
        tryLength(longest);
    }
}

}  // namespace kavrilo
