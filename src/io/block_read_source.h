// BlockReadSource: a ByteSource that reads its source in large blocks, so that a run of small
// adjacent reads (one stored row after another) costs one system call per block rather than one
// per row. A bottom-up BMP is walked from the end of the file towards its start, the other forms
// from the start on, so a block is filled in the direction of the run: a read just below the previous one fetches the
// block that ends where that read ends, a read just above it the block that starts there. A read
// that continues no run (a first read, or rows with gaps between them, as when only the left
// part of each row is used) goes straight to the source.
#pragma once

#include "io/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kavrilo {

inline constexpr std::size_t READ_BLOCK_BYTES = 256 * 1024;

class BlockReadSource : public ByteSource {
public:
    explicit BlockReadSource(ByteSource& source, std::size_t blockBytes = READ_BLOCK_BYTES)
        : source_(source), block_(std::make_unique_for_overwrite<std::uint8_t[]>(blockBytes)), blockBytes_(blockBytes)
    {
    }

    std::uint64_t size() const override { return source_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override;
    ByteSource& concurrentSource() override { return source_.concurrentSource(); }

private:
    bool blockHolds(std::uint64_t offset, std::size_t count) const;
    void fillBlock(std::uint64_t start);

    ByteSource& source_;
    // Left uninitialised: a run that never fills a block (the left parts of wide rows) should not
    // pay for clearing it.
    std::unique_ptr<std::uint8_t[]> block_;
    std::size_t blockBytes_;
    std::uint64_t blockStart_ = 0;
    std::size_t blockFilled_ = 0;  // bytes of the block that the source delivered
    bool hasPrevious_ = false;
    std::uint64_t previousStart_ = 0;
    std::uint64_t previousEnd_ = 0;
};

}  // namespace kavrilo
