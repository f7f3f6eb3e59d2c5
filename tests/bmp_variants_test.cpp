// The BMP files that today's tools write: rows stored top-down, and RLE8 / RLE4 pixel data.
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;
using StoredRows = std::vector<std::vector<std::uint8_t>>;  // palette indexes, storage order

// Distinct colours for every index, so that a wrong index shows.
BmpBuilder withPalette(BmpBuilder builder, std::uint8_t bitCount)
{
    for (std::size_t index = 0; index < (std::size_t{1} << bitCount); ++index) {
        builder.colour(index, Colour{static_cast<std::uint8_t>(index * 37 + 11), static_cast<std::uint8_t>(index * 91),
                                        static_cast<std::uint8_t>(255 - index * 13)});
    }
    return builder;
}

// The plain BMP with the given indexes, for rows given in the order the file stores them.
Bytes plainTwin(std::uint32_t width, std::uint8_t bitCount, const StoredRows& stored, bool topDown = false)
{
    const auto height = static_cast<std::uint32_t>(stored.size());
    BmpBuilder builder = withPalette(BmpBuilder(width, height, bitCount), bitCount);
    for (std::uint32_t s = 0; s < height; ++s) {
        for (std::uint32_t x = 0; x < width; ++x) {
            builder.index(x, topDown ? s : height - 1 - s, stored[s].at(x));
        }
    }
    return builder.bytes();
}

Bytes rleBmp(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount, const Bytes& stream)
{
    return withRleStream(withPalette(BmpBuilder(width, height, bitCount), bitCount).bytes(), stream);
}

Bytes withHeight(Bytes bmp, std::int32_t height)
{
    put32le(bmp, 22, static_cast<std::uint32_t>(height));
    return bmp;
}

std::string messageOf(const Bytes& picture)
{
    return convertToScreenFile(conversionSettings(2), picture).message;
}

// A 24-bit picture in which every pixel differs from its neighbours and from its mirror images.
Bytes trueColourPicture(std::uint32_t width, std::uint32_t height)
{
    return BmpBuilder(width, height, 24)
        .fill([](std::uint32_t x, std::uint32_t y) {
            return Colour{static_cast<std::uint8_t>(x * 29 + y * 3), static_cast<std::uint8_t>(y * 53 + 7),
                             static_cast<std::uint8_t>((x ^ y) * 17)};
        })
        .bytes();
}

Bytes indexedPicture(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount)
{
    BmpBuilder builder = withPalette(BmpBuilder(width, height, bitCount), bitCount);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            builder.index(x, y, static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % (1U << bitCount)));
        }
    }
    return builder.bytes();
}

}  // namespace

// ---- header rules ----

struct CompressionCase {
    std::uint32_t compression;
    std::uint8_t bitCount;
    const char* message;  // "" when the picture converts
};

class CompressionRule : public testing::TestWithParam<CompressionCase> {};

TEST_P(CompressionRule, OnlyRle8At8BitsAndRle4At4BitsAreRead)
{
    const CompressionCase& rule = GetParam();
    // A stream valid at both depths: two pixels, end of picture.
    Bytes bmp = rleBmp(2, 1, rule.bitCount == 24 ? 8 : rule.bitCount, {0x02, 0x11, 0x00, 0x01});
    put16le(bmp, 28, rule.bitCount);
    put32le(bmp, 30, rule.compression);
    EXPECT_EQ(messageOf(bmp), rule.message);
}

INSTANTIATE_TEST_SUITE_P(Table, CompressionRule,
                         testing::Values(CompressionCase{1, 8, ""}, CompressionCase{2, 4, ""},
                                         CompressionCase{1, 4, "Not supported color mode."},
                                         CompressionCase{2, 8, "Not supported color mode."},
                                         CompressionCase{1, 24, "Not supported color mode."},
                                         CompressionCase{3, 24, "Not supported color mode."},
                                         CompressionCase{4, 8, "Not supported color mode."}));

TEST(CompressionRule, IsTestedBeforeTheSizes)
{
    Bytes bmp = trueColourPicture(2, 2);
    put32le(bmp, 30, 3);
    put32le(bmp, 18, 20000);
    EXPECT_EQ(messageOf(bmp), "Not supported color mode.");
}

struct HeightCase {
    std::int32_t height;
    const char* message;
};

class NegativeHeight : public testing::TestWithParam<HeightCase> {};

TEST_P(NegativeHeight, IsATopDownPictureOfTheAbsoluteHeight)
{
    const HeightCase& rule = GetParam();
    const auto rows = static_cast<std::uint32_t>(rule.height < -16383 ? 1 : -rule.height);
    EXPECT_EQ(messageOf(withHeight(trueColourPicture(1, rows), rule.height)), rule.message);
}

INSTANTIATE_TEST_SUITE_P(Table, NegativeHeight,
                         testing::Values(HeightCase{-1, ""}, HeightCase{-16383, ""},
                                         HeightCase{-16384, "Too large sizeY."},
                                         HeightCase{INT32_MIN, "Too large sizeY."}));

TEST(NegativeHeight, LeavesTheWidthUnsigned)
{
    Bytes bmp = withHeight(trueColourPicture(1, 1), -1);
    put32le(bmp, 18, static_cast<std::uint32_t>(-1));
    EXPECT_EQ(messageOf(bmp), "Too large sizeX.");
}

// ---- top-down storage ----

TEST(TopDown, GivesTheSamePictureAtEveryDepth)
{
    for (const std::uint8_t bitCount : {1, 4, 8}) {
        SCOPED_TRACE(int{bitCount});
        const Bytes plain = indexedPicture(19, 9, bitCount);
        expectTwins(storedTopDown(plain), plain);
    }
    const Bytes plain = trueColourPicture(13, 7);
    expectTwins(storedTopDown(plain), plain);
}

TEST(TopDown, TallPictureIsReducedFromTheTopRowDown)
{
    const Bytes plain = trueColourPicture(41, 300);
    expectTwins(storedTopDown(plain), plain);
}

TEST(TopDown, FileCutShortIsAReadErrorBeforeAnyOutput)
{
    // The bottom row comes last in a top-down file; /M1 never reads it from a 300-row picture,
    // yet the file must hold it.
    Bytes topDown = storedTopDown(trueColourPicture(5, 300));
    topDown.pop_back();
    EXPECT_EQ(convertToScreenFile(conversionSettings(1), topDown).message, "File read error.");
}

// ---- run-length encoding ----

TEST(Rle8, DecodesEveryKindOfCommand)
{
    const Bytes stream{
        0x03, 0x05,                          // encoded run: 5 5 5
        0x00, 0x03, 0x01, 0x02, 0x03, 0x00,  // absolute run of 3, padded: 1 2 3
        0x00, 0x00,                          // end of line
        0x00, 0x02, 0x02, 0x01,              // delta: this row skipped, on to pixel 2 of the next
        0x00, 0x04, 0x07, 0x08, 0x07, 0x08,  // absolute run of 4, no padding
        0x00, 0x00,                          // end of line
        0x01, 0x09,                          // 9
        0x00, 0x02, 0x01, 0x00,              // delta within the row: pixel 1 skipped
        0x02, 0x0A,                          // 10 10
        0x00, 0x01,                          // end of picture: the rest stays 0
    };
    const StoredRows stored{{5, 5, 5, 1, 2, 3}, {0, 0, 0, 0, 0, 0}, {0, 0, 7, 8, 7, 8}, {9, 0, 10, 10, 0, 0}};
    expectTwins(rleBmp(6, 4, 8, stream), plainTwin(6, 8, stored));
}

TEST(Rle4, DecodesEveryKindOfCommand)
{
    const Bytes stream{
        0x03, 0x34,                          // encoded run of 3, nibbles alternating: 3 4 3
        0x00, 0x04, 0x56, 0x78,              // absolute run of 4 in 2 bytes, no padding
        0x00, 0x00,                          // end of line
        0x00, 0x05, 0x12, 0x34, 0x50, 0x00,  // absolute run of 5 in 3 bytes, padded
        0x00, 0x02, 0x01, 0x00,              // delta within the row
        0x01, 0xF0,                          // 15
        0x00, 0x00,                          // end of line
        0x02, 0xEE,                          // 14 14
        0x00, 0x01,                          // end of picture
    };
    const StoredRows stored{{3, 4, 3, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 0, 15}, {14, 14, 0, 0, 0, 0, 0}};
    expectTwins(rleBmp(7, 3, 4, stream), plainTwin(7, 4, stored));
}

TEST(Rle8, StoredTopDownIsReadTopDown)
{
    const Bytes stream{0x02, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x02, 0x00, 0x01, 0x01, 0x03, 0x00, 0x01};
    const StoredRows stored{{1, 1}, {2, 0}, {0, 3}};
    expectTwins(withHeight(rleBmp(2, 3, 8, stream), -3), plainTwin(2, 8, stored, true));
}

TEST(Rle8, MayEndWithoutEndOfPictureOnceEveryPixelIsReached)
{
    const StoredRows stored{{4, 4, 6}};
    expectTwins(rleBmp(3, 1, 8, {0x02, 0x04, 0x01, 0x06}), plainTwin(3, 8, stored));
    expectTwins(rleBmp(3, 1, 8, {0x02, 0x04, 0x01, 0x06, 0x00, 0x00}), plainTwin(3, 8, stored));
}

TEST(Rle, WideRowsAreCutLikePlainRowsInModeOne)
{
    // 301 pixels a row, in runs that cross pixel 256: the /M1 conversion reads only the first
    // 256 of them.
    StoredRows stored8(2, std::vector<std::uint8_t>(301));
    StoredRows stored4(2, std::vector<std::uint8_t>(301));
    for (std::uint32_t x = 0; x < 301; ++x) {
        stored8[0][x] = x < 255 ? 3 : 9;
        stored8[1][x] = x < 128 ? 1 : 2;
        stored4[0][x] = x < 255 ? (x % 2 == 0 ? 1 : 2) : ((x - 255) % 2 == 0 ? 3 : 4);
        stored4[1][x] = x < 129 ? (x % 2 == 0 ? 5 : 6) : ((x - 129) % 2 == 0 ? 7 : 8);
    }
    expectTwins(rleBmp(301, 2, 8, {0xFF, 0x03, 0x2E, 0x09, 0x00, 0x00, 0x80, 0x01, 0xAD, 0x02}),
                plainTwin(301, 8, stored8));
    expectTwins(rleBmp(301, 2, 4, {0xFF, 0x12, 0x2E, 0x34, 0x00, 0x00, 0x81, 0x56, 0xAC, 0x78}),
                plainTwin(301, 4, stored4));
}

struct DamagedStream {
    const char* what;
    std::uint8_t bitCount;
    Bytes stream;  // for a 4 x 2 picture
};

class DamagedRle : public testing::TestWithParam<DamagedStream> {};

TEST_P(DamagedRle, IsAReadError)
{
    EXPECT_EQ(messageOf(rleBmp(4, 2, GetParam().bitCount, GetParam().stream)), "File read error.");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedRle,
    testing::Values(
        DamagedStream{"encoded run past the row", 8, {0x05, 0x01, 0x00, 0x01}},
        DamagedStream{"encoded run past the row, RLE4", 4, {0x05, 0x12, 0x00, 0x01}},
        DamagedStream{"absolute run past the row", 8, {0x00, 0x05, 1, 2, 3, 4, 5, 0, 0x00, 0x01}},
        DamagedStream{"delta past the row", 8, {0x00, 0x02, 0x05, 0x00, 0x00, 0x01}},
        DamagedStream{"delta past the picture", 8, {0x00, 0x02, 0x00, 0x03, 0x00, 0x01}},
        DamagedStream{"run after the last row", 8, {0x04, 1, 0x00, 0x00, 0x04, 1, 0x00, 0x00, 0x01, 0x01}},
        DamagedStream{"end of line after the last row", 8, {0x04, 1, 0x00, 0x00, 0x04, 1, 0x00, 0x00, 0x00, 0x00}},
        DamagedStream{"stream ends before the last row", 8, {0x04, 0x01, 0x00, 0x00}},
        DamagedStream{"stream ends inside a command", 8, {0x04, 0x01, 0x00, 0x00, 0x04}},
        DamagedStream{"absolute run cut short", 8, {0x04, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02}},
        DamagedStream{"padding missing", 8, {0x04, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03}},
        DamagedStream{"delta cut short", 8, {0x00, 0x02, 0x01}},
        DamagedStream{"no stream at all", 8, {}}),
    [](const testing::TestParamInfo<DamagedStream>& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });
