// BlockReadSource must answer every read exactly as its source would, whatever the pattern of
// reads, and must fetch whole blocks only for runs of adjacent reads.
#include "io/block_read_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

class CountingSource : public MemorySource {
public:
    using MemorySource::MemorySource;

    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        ++reads;
        return MemorySource::readAt(offset, destination);
    }

    int reads = 0;
};

std::vector<std::uint8_t> numberedBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    return bytes;
}

struct Read {
    std::uint64_t offset;
    std::size_t count;
};

// Each read through the blocks gets the same count and bytes as the same read made directly;
// bytes past what arrived keep what the buffer held.
void expectSameAnswers(const std::vector<Read>& reads, std::size_t blockBytes, const std::string& label)
{
    MemorySource direct(numberedBytes(1000));
    MemorySource underlying(numberedBytes(1000));
    BlockReadSource blocks(underlying, blockBytes);
    EXPECT_EQ(blocks.size(), 1000U);
    for (std::size_t n = 0; n < reads.size(); ++n) {
        std::vector<std::uint8_t> expected(reads[n].count, 0xAA);
        std::vector<std::uint8_t> actual(reads[n].count, 0xAA);
        EXPECT_EQ(blocks.readAt(reads[n].offset, actual), direct.readAt(reads[n].offset, expected))
            << label << ", read " << n;
        EXPECT_EQ(actual, expected) << label << ", read " << n;
    }
}

TEST(BlockReadSource, AnswersEveryPatternOfReadsAsTheSourceDoes)
{
    // Rows of 40 bytes from the end of the data towards its start, as the row loop reads them.
    std::vector<Read> backwards{{0, 54}};
    for (std::uint64_t offset = 960; offset >= 40; offset -= 40) {
        backwards.push_back({offset, 40});
    }
    std::vector<Read> forwards;
    for (std::uint64_t offset = 0; offset < 1000; offset += 30) {
        forwards.push_back({offset, 30});
    }
    const std::vector<Read> gaps{{900, 20}, {700, 20}, {500, 20}, {520, 20}, {540, 20}, {100, 20}};
    const std::vector<Read> pastTheEnd{{980, 10}, {990, 10}, {1000, 10}, {995, 10}, {2005, 5}, {2000, 5}, {985, 10}};
    const std::vector<Read> larger{{800, 100}, {700, 100}, {600, 300}, {300, 300}, {0, 300}};
    const std::vector<Read> empty{{500, 0}, {500, 0}, {10, 5}, {15, 0}};
    for (const std::size_t blockBytes : {64, 100, 256}) {
        const std::string block = ", blocks of " + std::to_string(blockBytes);
        expectSameAnswers(backwards, blockBytes, "backwards" + block);
        expectSameAnswers(forwards, blockBytes, "forwards" + block);
        expectSameAnswers(gaps, blockBytes, "with gaps" + block);
        expectSameAnswers(pastTheEnd, blockBytes, "past the end" + block);
        expectSameAnswers(larger, blockBytes, "larger than a block" + block);
        expectSameAnswers(empty, blockBytes, "empty" + block);
    }
}

TEST(BlockReadSource, FetchesBlocksForRunsAndNothingElse)
{
    CountingSource underlying(numberedBytes(1000));
    BlockReadSource blocks(underlying, 200);
    std::vector<std::uint8_t> row(40);
    for (std::uint64_t offset = 960; offset >= 40; offset -= 40) {
        blocks.readAt(offset, row);
    }
    // The first read continues nothing; then each block of 200 bytes serves five rows.
    EXPECT_EQ(underlying.reads, 1 + 5);

    CountingSource spaced(numberedBytes(1000));
    BlockReadSource spacedBlocks(spaced, 200);
    for (std::uint64_t offset = 900; offset >= 100; offset -= 100) {
        spacedBlocks.readAt(offset, row);  // only the first 40 bytes of rows of 100
    }
    EXPECT_EQ(spaced.reads, 9);
}

}  // namespace
