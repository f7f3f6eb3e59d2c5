// How many bytes from a position equal those `offset` bytes before, for the parsers and the
// match finder. Inside a long repeat every position asks again for the same offset; each
// offset remembers the stretch it last measured, [start, end) with data[end] != data[end - offset]
// (or end at the data's end), so a position inside it is answered as end - position without
// comparing: a run of 65,536 equal bytes costs one comparison a byte, not one a byte and position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

class MatchLengths {
public:
    MatchLengths(std::span<const std::uint8_t> data, std::uint32_t maxOffset, std::uint32_t maxLength)
        : data_(data), maxLength_(maxLength), start_(reachable(data, maxOffset), NOT_MEASURED),
          end_(reachable(data, maxOffset), 0)
    {
    }

    // offset from 1 to maxOffset, at most position.
    std::uint32_t at(std::uint32_t position, std::uint32_t offset)
    {
        if (start_[offset] == NOT_MEASURED || position < start_[offset] || position > end_[offset]) {
            std::uint32_t end = position;
            while (end < data_.size() && data_[end] == data_[end - offset]) {
                ++end;
            }
            start_[offset] = position;
            end_[offset] = end;
        }
        return std::min(end_[offset] - position, maxLength_);
    }

private:
    static constexpr std::uint32_t NOT_MEASURED = UINT32_MAX;

    // Offsets 0 to the farthest one short data can have: a short stream packs without setting
    // up the whole window.
    static std::size_t reachable(std::span<const std::uint8_t> data, std::uint32_t maxOffset)
    {
        return std::min<std::size_t>(maxOffset, data.size()) + 1;
    }

    std::span<const std::uint8_t> data_;
    std::uint32_t maxLength_;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> end_;
};

}  // namespace kavrilo
