/*
 * Fills each bit byte in place, even after whole bytes have been written behind it.
 */
#include "pack/bit_writer.h"

namespace kavrilo {

void BitWriter::writeBit(bool bit)
{
    if (bitsLeft_ == 0) {
        bitByte_ = bytes_.size();
        bytes_.push_back(0);
        bitsLeft_ = 8;
    }
    --bitsLeft_;
    if (bit) {
        bytes_[bitByte_] |= static_cast<std::uint8_t>(1u << bitsLeft_);
    }
}

void BitWriter::writeBits(std::uint32_t value, unsigned count)
{
    while (count-- > 0) {
        // count is already lowered here, so 3 bits shift by 2, 1, 0.
        writeBit((value >> count & 1) != 0);
    }
}

}  // namespace kavrilo
