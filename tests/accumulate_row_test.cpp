/*
 * Checks two steps of the resampler on single rows: readPixel, which turns packed bytes into a
 * colour, and accumulateRow, which adds those colours to the cells a scale plan assigns them.
 * imageOf gives palette entry n the red n + 2, so a cell's red sum tells which pixels went into
 * it, and its count tells how many. The plans cover reducing, enlarging, one to one, and a step
 * whose last cell samples the final pixel again. Cells are added to and never cleared by
 * accumulateRow, so each test starts with an AccumulatorRow of its own.
 */
#include "resample/accumulate_row.h"
#include "resample/read_pixel.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kavrilo;

namespace {

// A picture of one row at 1, 4 or 8 bits, or 24 bits stored blue, green, red as a BMP stores it.
Picture imageOf(std::uint32_t width, std::uint8_t bitCount)
{
    Picture image;
    image.sizeX = width;
    image.sizeY = 1;
    image.rowForm = bitCount == 1   ? RowForm::Indexed1
                    : bitCount == 4 ? RowForm::Indexed4
                    : bitCount == 8 ? RowForm::Indexed8
                                    : RowForm::BlueGreenRed;
    for (std::size_t entry = 0; entry < 256; ++entry) {
        // The casts wrap: entry 254 has red 0 and entry 255 red 1, so a red sum identifies its
        // pixels only for indices below 254.
        image.palette[entry] = Colour{static_cast<std::uint8_t>(entry + 2), static_cast<std::uint8_t>(entry + 1),
                                      static_cast<std::uint8_t>(entry)};
    }
    return image;
}

// Palette entry n of imageOf: red n + 2, green n + 1, blue n.
Colour entry(std::uint8_t n)
{
    return Colour{static_cast<std::uint8_t>(n + 2), static_cast<std::uint8_t>(n + 1), n};
}

TEST(ReadPixel, EveryBitDepth)
{
    const std::vector<std::uint8_t> row{0x80, 0x12, 0x05, 0xFF};
    EXPECT_EQ(readPixel(row, imageOf(32, 1), 0), entry(1));
    for (std::uint32_t x = 1; x < 8; ++x) {
        EXPECT_EQ(readPixel(row, imageOf(32, 1), x), entry(0)) << x;
    }
    // Pixels 8 to 15 lie in the second byte, the leftmost in its highest bit, so pixel 15 is the
    // lowest bit of 0x12.
    EXPECT_EQ(readPixel(row, imageOf(32, 1), 15), entry(0));
    EXPECT_EQ(readPixel(row, imageOf(32, 1), 14), entry(1));  // 0x12 = 0001 0010
    // At 4 bits the high half of a byte is the left pixel: 0x12 holds pixel 2 as 1 and pixel 3 as
    // 2.
    EXPECT_EQ(readPixel(row, imageOf(8, 4), 2), entry(1));
    EXPECT_EQ(readPixel(row, imageOf(8, 4), 3), entry(2));
    EXPECT_EQ(readPixel(row, imageOf(8, 4), 7), entry(15));
    EXPECT_EQ(readPixel(row, imageOf(4, 8), 2), entry(5));

    const std::vector<std::uint8_t> bgr{10, 20, 30, 1, 2, 3};
    EXPECT_EQ(readPixel(bgr, imageOf(2, 24), 0), (Colour{30, 20, 10}));
    EXPECT_EQ(readPixel(bgr, imageOf(2, 24), 1), (Colour{3, 2, 1}));
    Picture redFirst = imageOf(2, 24);
    redFirst.rowForm = RowForm::RedGreenBlue;
    EXPECT_EQ(readPixel(bgr, redFirst, 0), (Colour{10, 20, 30}));
}

ScalePlan planOf(std::uint32_t srcStepX, std::uint32_t dstStepX, std::uint16_t outWidth)
{
    ScalePlan plan;
    plan.srcStepX = srcStepX;
    plan.dstStepX = dstStepX;
    plan.outWidth = outWidth;
    return plan;
}

// An 8-bit row whose pixel x has the palette index x mod 256: the red sum tells which pixels
// a cell received (red of entry x is x + 2).
std::vector<std::uint8_t> countingRow(std::uint32_t width)
{
    std::vector<std::uint8_t> row(width);
    for (std::uint32_t x = 0; x < width; ++x) {
        row[x] = static_cast<std::uint8_t>(x);
    }
    return row;
}

TEST(AccumulateRow, ReducingAddsEachPixelOnceInOrder)
{
    AccumulatorRow cells;
    accumulateRow(countingRow(320), imageOf(320, 8), planOf(320, 256, 256), cells);
    // Five pixels fall to every four cells, the first cell of each four taking two; 64 such groups
    // use up all 320 pixels.
    const std::uint16_t pattern[] = {2, 1, 1, 1};
    std::uint32_t totalCount = 0;
    for (std::size_t k = 0; k < 256; ++k) {
        EXPECT_EQ(cells[k].count, pattern[k % 4]) << k;
        totalCount += cells[k].count;
    }
    EXPECT_EQ(totalCount, 320U);
    EXPECT_EQ(cells[0].red, 2U + 3U);  // pixels 0 and 1
    EXPECT_EQ(cells[4].red, 7U + 8U);  // pixels 5 and 6
}

TEST(AccumulateRow, EnlargingGivesEveryCellOneSample)
{
    AccumulatorRow cells;
    accumulateRow(countingRow(100), imageOf(100, 8), planOf(100, 256, 256), cells);
    for (std::size_t k = 0; k < 256; ++k) {
        EXPECT_EQ(cells[k].count, 1) << k;
    }
    // A pixel spans 2.56 cells here, so cells 0 to 2 all sample pixel 0, and the last two sample
    // pixel 99 (red 99 + 2).
    for (const std::size_t k : {0, 1, 2}) {
        EXPECT_EQ(cells[k].red, 2U) << k;
    }
    EXPECT_EQ(cells[254].red, 101U);
    EXPECT_EQ(cells[255].red, 101U);
}

TEST(AccumulateRow, TheTickPastTheLastPixelAddsItOnceMore)
{
    // 640 x 480 in /M3 with 5:4: cell 225 gets 637..639, cell 226 pixel 639 alone.
    AccumulatorRow cells;
    std::vector<std::uint8_t> row(640, 0);
    row[637] = 1;
    row[638] = 2;
    row[639] = 3;
    // The second pass adds to the same cells, so each expected count and sum below is twice that
    // of one row.
    for (int repeat = 0; repeat < 2; ++repeat) {
        accumulateRow(row, imageOf(640, 8), planOf(2400, 848, 227), cells);
    }
    EXPECT_EQ(cells[225].count, 6);
    EXPECT_EQ(cells[225].red, 2 * (3U + 4U + 5U));
    EXPECT_EQ(cells[226].count, 2);
    EXPECT_EQ(cells[226].red, 2 * 5U);
    EXPECT_EQ(cells[227].count, 0);
}

TEST(AccumulateRow, OneToOneLeavesTheCellsBehindTheWidthEmpty)
{
    AccumulatorRow cells;
    accumulateRow(countingRow(100), imageOf(100, 8), planOf(1, 1, 100), cells);
    for (std::size_t k = 0; k < 100; ++k) {
        EXPECT_EQ(cells[k].count, 1);
        EXPECT_EQ(cells[k].red, k + 2);
    }
    for (std::size_t k = 100; k < 256; ++k) {
        EXPECT_EQ(cells[k], PixelSum{}) << k;
    }
}

TEST(AccumulateRow, AddsTheColourBytesOfEachSample)
{
    AccumulatorRow cells;
    const std::vector<std::uint8_t> bgr{10, 20, 30, 0, 0, 0};
    // Both pixels go to cell 0; the black one raises only the count. The sums stand red first
    // although the row is stored blue first.
    accumulateRow(bgr, imageOf(2, 24), planOf(2, 1, 1), cells);
    EXPECT_EQ(cells[0], (PixelSum{30, 20, 10, 2}));
}

}  // namespace
