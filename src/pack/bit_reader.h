// Reads the streams of both formats the way BitWriter writes them: a bit byte is fetched from the
// stream when a bit is needed and the last one is used up. Never reads past the stream: once a
// read finds no byte left it gives zeros and cutShort() tells, so a decoder tests it once a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> stream) : stream_(stream) {}

    std::uint8_t readByte();
    bool readBit();
    // count bits, the first read the most significant.
    std::uint32_t readBits(unsigned count);

    bool cutShort() const { return cutShort_; }
    bool bitsLeftInByte() const { return bitsLeft_ != 0; }
    std::size_t bytesLeft() const { return stream_.size() - position_; }

private:
    std::span<const std::uint8_t> stream_;
    std::size_t position_ = 0;
    std::uint8_t bitByte_ = 0;
    unsigned bitsLeft_ = 0;
    bool cutShort_ = false;
};

}  // namespace kavrilo
