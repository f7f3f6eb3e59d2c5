/*
 * Hands out bytes from a block that is refilled once used up: the unread ones lie from at_ up to
 * filled_, and offset_ is where the next refill reads.
 */
#include "io/forward_bytes.h"

#include "core/failure.h"
#include "io/block_read_source.h"

#include <algorithm>
#include <cstring>

namespace kavrilo {

ForwardBytes::ForwardBytes(ByteSource& input, std::uint64_t offset) : input_(input), offset_(offset), block_(READ_BLOCK_BYTES) {}

void ForwardBytes::skipPast(std::uint8_t value)
{
    for (;;) {
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(block_.data() + at_, value, filled_ - at_));
        if (found != nullptr) {
            at_ = static_cast<std::size_t>(found - block_.data()) + 1;
            return;
        }
        fill();
    }
}

void ForwardBytes::skip(std::uint64_t count)
{
    // With 10 bytes unread, a skip of 25 uses them up and moves offset_ on by 15 without reading.
    const std::size_t inBlock = std::min<std::uint64_t>(count, filled_ - at_);
    at_ += inBlock;
    offset_ += count - inBlock;
}

void ForwardBytes::fill()
{
    filled_ = input_.readAt(offset_, block_);
    if (filled_ == 0) {
        fail(Message::FileReadError);
    }
    offset_ += filled_;
    at_ = 0;
}

}  // namespace kavrilo
