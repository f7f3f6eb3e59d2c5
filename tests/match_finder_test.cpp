// The match finder against a plain search of every offset: at each position the same nearest
// offset for every length, within the offset and length limits; and every resumed copy of the
// right length that matches again within RESUME_GAP bytes of where it stops.
#include "pack/match_finder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Few byte values and copied stretches, so that copies of every length and offset occur.
Bytes repetitiveData(std::size_t size)
{
    std::mt19937 random(11);
    Bytes bytes;
    while (bytes.size() < size) {
        if (bytes.size() > 8 && random() % 3 == 0) {
            const std::size_t from = random() % (bytes.size() - 4);
            const std::size_t length = 2 + random() % 30;
            for (std::size_t i = 0; i < length; ++i) {
                bytes.push_back(bytes[from + i]);  // may read what it writes: a run
            }
        } else {
            bytes.push_back(static_cast<std::uint8_t>(random() % 4));
        }
    }
    bytes.resize(size);
    return bytes;
}

std::uint32_t plainLength(const Bytes& data, std::uint32_t position, std::uint32_t offset, std::uint32_t maxLength)
{
    std::uint32_t length = 0;
    while (position + length < data.size() && length < maxLength &&
           data[position + length] == data[position + length - offset]) {
        ++length;
    }
    return length;
}

// The lengths at which the nearest offset changes, searched offset by offset.
std::vector<Match> plainMatches(const Bytes& data, std::uint32_t position, std::uint32_t maxOffset,
                                std::uint32_t maxLength)
{
    std::vector<Match> matches;
    std::uint32_t longest = 1;
    for (std::uint32_t offset = 1; offset <= std::min(position, maxOffset); ++offset) {
        const std::uint32_t length = plainLength(data, position, offset, maxLength);
        if (length > longest) {
            matches.push_back({length, offset});
            longest = length;
        }
    }
    return matches;
}

struct Limits {
    std::uint32_t maxOffset;
    std::uint32_t maxLength;
};

TEST(MatchFinder, FindsTheNearestOffsetOfEveryLength)
{
    const Bytes data = repetitiveData(3000);
    for (const Limits limits : {Limits{300, 20}, Limits{4000, 1000}}) {
        const MatchTable table(data, limits.maxOffset, limits.maxLength, ResumedMatches::Find);
        for (std::uint32_t position = 0; position < data.size(); ++position) {
            SCOPED_TRACE(position);
            const std::vector<Match> expected = plainMatches(data, position, limits.maxOffset, limits.maxLength);
            const std::span<const Match> found = table.at(position);
            ASSERT_EQ(found.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(found[i].length, expected[i].length);
                EXPECT_EQ(found[i].offset, expected[i].offset);
            }
        }
    }
}

TEST(MatchFinder, ResumedCopiesMatchAgainAfterAGap)
{
    const Bytes data = repetitiveData(3000);
    const MatchTable table(data, 4000, 1000, ResumedMatches::Find);
    std::size_t resumed = 0;
    for (std::uint32_t position = 0; position < data.size(); ++position) {
        SCOPED_TRACE(position);
        for (const Match& match : table.resumedAt(position)) {
            EXPECT_GE(match.length, 2u);
            EXPECT_EQ(match.length, plainLength(data, position, match.offset, 1000));
            const std::uint32_t end = position + match.length;
            bool matchesAgain = false;
            for (std::uint32_t gap = 1; gap <= RESUME_GAP && end + gap < data.size(); ++gap) {
                matchesAgain = matchesAgain || data[end + gap] == data[end + gap - match.offset];
            }
            EXPECT_TRUE(matchesAgain) << "offset " << match.offset;
            ++resumed;
        }
        EXPECT_LE(table.resumedAt(position).size(), RESUMED_MATCHES);
    }
    EXPECT_GT(resumed, data.size());
    EXPECT_TRUE(MatchTable(data, 4000, 1000).resumedAt(100).empty());
}

}  // namespace
