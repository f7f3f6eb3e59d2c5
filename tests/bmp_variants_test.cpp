// The BMP files that today's tools write: rows stored top-down, RLE8 / RLE4 pixel data (with
// runs padded past the width), the core and OS/2 headers, 2 bits per pixel, and rows of any
// width.
#include "support/bmp_builder.h"
#include "support/bmp_headers.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/test_names.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>

#include <cstddef>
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

std::uint8_t indexAt(std::uint32_t x, std::uint32_t y, std::uint8_t bitCount)
{
    return static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % (1U << bitCount));
}

Bytes indexedPicture(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount)
{
    BmpBuilder builder = withPalette(BmpBuilder(width, height, bitCount), bitCount);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            builder.index(x, y, indexAt(x, y, bitCount));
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

TEST(Rle, RunsPaddedPastTheWidthAreCutAtTheRowsEnd)
{
    // An encoder that writes every row as runs over its whole stored row, up to three pixels
    // past the width: for 5 x 2 of index 0, "08 00 00 00 08 00 00 00 00 01", an end of line
    // after the last row too. RLE4 the same, over the pixels of its stored row.
    for (const std::uint8_t bitCount : {8, 4}) {
        for (std::uint32_t width = 1; width <= 8; ++width) {
            SCOPED_TRACE(std::to_string(width) + " pixels at " + std::to_string(bitCount) + " bits");
            const auto storedPixels = static_cast<std::uint8_t>(BmpBuilder(width, 2, bitCount).rowStride() * 8 / bitCount);
            const std::uint8_t first = bitCount == 8 ? 0x03 : 0x35;
            const std::uint8_t second = bitCount == 8 ? 0x09 : 0x9A;
            const Bytes stream{storedPixels, first, 0x00, 0x00, storedPixels, second, 0x00, 0x00, 0x00, 0x01};
            StoredRows stored(2, std::vector<std::uint8_t>(width));
            for (std::uint32_t x = 0; x < width; ++x) {
                const int shift = bitCount == 4 && x % 2 == 0 ? 4 : 0;
                const std::uint8_t mask = bitCount == 8 ? 0xFF : 0x0F;
                stored[0][x] = static_cast<std::uint8_t>((first >> shift) & mask);
                stored[1][x] = static_cast<std::uint8_t>((second >> shift) & mask);
            }
            expectTwins(rleBmp(width, 2, bitCount, stream), plainTwin(width, bitCount, stored));
        }
    }
}

TEST(Rle, AbsoluteRunsAndLaterRunsPastTheWidthAreCutToo)
{
    // 3 pixels a row: an absolute run of 5 and its padding byte, a run wholly past the end, the
    // next row.
    const Bytes stream{0x00, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x02, 0x06,
                       0x00, 0x00, 0x01, 0x07, 0x02, 0x08, 0x00, 0x01};
    expectTwins(rleBmp(3, 2, 8, stream), plainTwin(3, 8, {{1, 2, 3}, {7, 8, 8}}));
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
        DamagedStream{"absolute run after the last row", 8,
                      {0x04, 1, 0x00, 0x00, 0x04, 1, 0x00, 0x00, 0x00, 0x03, 1, 2, 3, 0, 0x00, 0x01}},
        DamagedStream{"run after the last row, RLE4", 4, {0x04, 0x11, 0x00, 0x00, 0x04, 0x11, 0x00, 0x00, 0x01, 0x11}},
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
    [](const testing::TestParamInfo<DamagedStream>& info) { return testName(info.param.what); });

// ---- core and OS/2 headers ----

struct HeaderForm {
    const char* name;
    Bytes (*from)(const Bytes& plain);
};

class OtherHeaders : public testing::TestWithParam<HeaderForm> {};

TEST_P(OtherHeaders, ConvertLikeThePlainBmpAtEveryDepth)
{
    for (const std::uint8_t bitCount : {1, 2, 4, 8}) {
        SCOPED_TRACE(int{bitCount});
        const Bytes plain = indexedPicture(19, 9, bitCount);
        expectTwins(GetParam().from(plain), plain);
    }
    const Bytes plain = trueColourPicture(300, 220);
    expectTwins(GetParam().from(plain), plain);
}

// A 16-byte OS/2 header ends before the compression: the palette right after it would read as
// one. The core header has 16-bit sizes and three-byte palette entries.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherHeaders,
    testing::Values(HeaderForm{"core", [](const Bytes& plain) { return withCoreHeader(plain); }},
                    HeaderForm{"os2_16", [](const Bytes& plain) { return withOs2Header(plain, 16); }},
                    HeaderForm{"os2_20", [](const Bytes& plain) { return withOs2Header(plain, 20); }},
                    HeaderForm{"os2_36", [](const Bytes& plain) { return withOs2Header(plain, 36); }},
                    HeaderForm{"os2_48", [](const Bytes& plain) { return withOs2Header(plain, 48); }},
                    HeaderForm{"os2_64", [](const Bytes& plain) { return withOs2Header(plain, 64); }}),
    [](const testing::TestParamInfo<HeaderForm>& info) { return std::string(info.param.name); });

TEST(CoreHeader, MakesFilesShorterThanThePlainHeader)
{
    // 2 x 1 at 1 bit: 26 bytes of headers, 6 of palette, 4 of pixels.
    const Bytes plain = indexedPicture(2, 1, 1);
    const Bytes core = withCoreHeader(plain);
    ASSERT_EQ(core.size(), 36U);
    expectTwins(core, plain);
}

TEST(Os2Header, LongEnoughForTheCompressionHoldsRunLengthRows)
{
    const Bytes stream{0x04, 0x05, 0x00, 0x00, 0x02, 0x07, 0x02, 0x08, 0x00, 0x01};
    expectTwins(withOs2Header(rleBmp(4, 2, 8, stream), 64), plainTwin(4, 8, {{5, 5, 5, 5}, {7, 7, 8, 8}}));
    expectTwins(withOs2Header(rleBmp(4, 2, 8, stream), 20), plainTwin(4, 8, {{5, 5, 5, 5}, {7, 7, 8, 8}}));
}

// ---- 2 bits ----

TEST(TwoBits, ConvertLikeTheSameIndexesAtFourBits)
{
    // The 4-bit twin has the same four palette entries and black behind them.
    for (const std::uint32_t width : {1, 2, 3, 4, 5, 7, 9, 17, 301}) {
        SCOPED_TRACE(width);
        BmpBuilder fourBits = withPalette(BmpBuilder(width, 9, 4), 2);
        for (std::uint32_t y = 0; y < 9; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                fourBits.index(x, y, indexAt(x, y, 2));
            }
        }
        const Bytes twoBits = indexedPicture(width, 9, 2);
        expectTwins(twoBits, fourBits.bytes());
        expectTwins(storedTopDown(twoBits), fourBits.bytes());
    }
}

TEST(TwoBits, ColoursUsedShortensThePalette)
{
    // Three entries stored, the fourth black.
    BmpBuilder full = withPalette(BmpBuilder(6, 2, 2), 2).colour(3, Colour{0, 0, 0});
    for (std::uint32_t x = 0; x < 6; ++x) {
        full.index(x, x % 2, static_cast<std::uint8_t>(x % 4));
    }
    Bytes shortened = full.bytes();
    shortened.erase(shortened.begin() + 54 + 12, shortened.begin() + 54 + 16);
    put32le(shortened, 10, 54 + 12);
    put32le(shortened, 46, 3);
    expectTwins(shortened, full.bytes());
}

// ---- any width ----

TEST(AnyWidth, ConvertsInEveryMode)
{
    // 6000 pixels, a camera's width, and the widest, 16383. At 24 bits the twin is the PNG of
    // the same pixels, which has always been read at any width.
    for (const std::uint32_t width : {6000, 16383}) {
        SCOPED_TRACE(width);
        const Bytes plain = trueColourPicture(width, 3);
        PngPicture png;
        png.width = width;
        png.height = 3;
        for (const Colour& colour : pictureColours(plain)) {
            png.samples.insert(png.samples.end(), {colour.red, colour.green, colour.blue});
        }
        expectTwins(plain, writePng(png));
    }
    for (const std::uint8_t bitCount : {1, 2, 4, 8}) {
        SCOPED_TRACE(int{bitCount});
        const Bytes plain = indexedPicture(16383, 3, bitCount);
        expectTwins(storedTopDown(plain), plain);
    }
}
