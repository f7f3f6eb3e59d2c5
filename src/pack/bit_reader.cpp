/*
 * Whole bytes and bit bytes share one position, so readByte leaves the unread bits of the current
 * bit byte for later.
 */
#include "pack/bit_reader.h"

namespace kavrilo {

std::uint8_t BitReader::readByte()
{
    if (position_ == stream_.size()) {
        cutShort_ = true;
        return 0;
    }
    return stream_[position_++];
}

bool BitReader::readBit()
{
    if (bitsLeft_ == 0) {
        bitByte_ = readByte();
        bitsLeft_ = 8;
    }
    --bitsLeft_;
    return (bitByte_ >> bitsLeft_ & 1) != 0;
}

std::uint32_t BitReader::readBits(unsigned count)
{
    std::uint32_t value = 0;
    while (count-- > 0) {
        // Bits 1, 0, 1 give 5; beyond 32 bits the first ones are lost.
        value = value << 1 | (readBit() ? 1u : 0u);
    }
    return value;
}

}  // namespace kavrilo
