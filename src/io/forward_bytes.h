// ForwardBytes: a source read forward from an offset through one block of its own, for the walks
// that follow a file's structure to its end (a JPEG's markers, a GIF frame's sub-blocks) a byte or
// a short length at a time, at the cost of one read a block.
#pragma once

#include "io/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavrilo {

class ForwardBytes {
public:
    ForwardBytes(ByteSource& input, std::uint64_t offset);

    // The next byte; the end of the source, where a byte was still due, ends the run with
    // "File read error.", as for a file cut off.
    std::uint8_t next()
    {
        if (at_ == filled_) {
            fill();
        }
        return block_[at_++];
    }

    // Passes over the bytes up to the next one of that value, which it reads too.
    void skipPast(std::uint8_t value);

    void skip(std::uint64_t count);

private:
    void fill();

    ByteSource& input_;
    std::uint64_t offset_;  // of the first byte after the block
    std::vector<std::uint8_t> block_;
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
};

}  // namespace kavrilo
