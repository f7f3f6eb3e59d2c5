// Writes the streams of both formats: bytes and bits in one sequence, bits most significant first
// in a bit byte. A bit byte takes its place in the stream when its first bit is written, after
// every byte written before, which is the order in which the decoders meet it: they fetch the next
// stream byte as bit byte when a bit is needed and the bit byte is used up. Unused bits stay 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavrilo {

class BitWriter {
public:
    void writeByte(std::uint8_t byte) { bytes_.push_back(byte); }
    void writeBit(bool bit);
    // The count lowest bits of value, the most significant first.
    void writeBits(std::uint32_t value, unsigned count);

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t bitByte_ = 0;
    unsigned bitsLeft_ = 0;
};

}  // namespace kavrilo
