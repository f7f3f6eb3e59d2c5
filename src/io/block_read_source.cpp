#include "io/block_read_source.h"

#include <algorithm>

namespace kavrilo {

std::size_t BlockReadSource::readAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    const std::uint64_t end = offset + destination.size();
    const bool continuesDown = hasPrevious_ && end == previousStart_;
    const bool continuesUp = hasPrevious_ && offset == previousEnd_;
    hasPrevious_ = true;
    previousStart_ = offset;
    previousEnd_ = end;

    if (!blockHolds(offset, destination.size())) {
        if (destination.size() > blockBytes_ || !(continuesDown || continuesUp)) {
            return source_.readAt(offset, destination);
        }
        fillBlock(continuesDown ? end - std::min<std::uint64_t>(end, blockBytes_) : offset);
    }
    // After a fill the block may still stop short of the read, at the end of the source; the
    // read then gets what the source has, as it would have directly.
    const auto skip = static_cast<std::size_t>(offset - blockStart_);
    const std::size_t count = blockFilled_ > skip ? std::min(destination.size(), blockFilled_ - skip) : 0;
    std::copy_n(block_.get() + skip, count, destination.begin());
    return count;
}

bool BlockReadSource::blockHolds(std::uint64_t offset, std::size_t count) const
{
    return offset >= blockStart_ && offset + count <= blockStart_ + blockFilled_;
}

void BlockReadSource::fillBlock(std::uint64_t start)
{
    blockStart_ = start;
    blockFilled_ = source_.readAt(start, std::span(block_.get(), blockBytes_));
}

}  // namespace kavrilo
