// The output of both unpackers: appends literals and copies from earlier output, and refuses
// before it passes the caller's limit or copies from before its start, so no stream can make an
// unpacker grow without bound or read outside what it wrote.
#pragma once

#include "pack/pack_result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavrilo {

class UnpackOutput {
public:
    explicit UnpackOutput(std::size_t limit) : limit_(limit) {}

    // Unpacked while within the limit.
    UnpackOutcome append(std::uint8_t byte)
    {
        if (bytes_.size() == limit_) {
            return UnpackOutcome::TooLong;
        }
        bytes_.push_back(byte);
        return UnpackOutcome::Unpacked;
    }

    // Copies one byte at a time, so a copy may repeat the bytes it writes (offset < length).
    UnpackOutcome copy(std::uint32_t offset, std::uint32_t length)
    {
        if (offset > bytes_.size()) {
            return UnpackOutcome::OffsetBeforeStart;
        }
        if (length > limit_ - bytes_.size()) {
            return UnpackOutcome::TooLong;
        }
        for (std::uint32_t i = 0; i < length; ++i) {
            bytes_.push_back(bytes_[bytes_.size() - offset]);
        }
        return UnpackOutcome::Unpacked;
    }

    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::size_t limit_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kavrilo
