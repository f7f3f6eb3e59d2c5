/*
 * Checks an encoder that shows a colour between two screen levels by alternating two bytes in a
 * checkerboard. Whether x plus the line parity is even or odd picks the byte, so the tests encode
 * flat colours with both parities and compare neighbouring pixels. Further tests take the bytes
 * apart to check the sums of the levels, look for writes past the width, and run a whole
 * conversion to see the parity follow the line number.
 */
#include "encode/line/sc8_pseudo.h"

#include "app/settings.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/encoder_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kavrilo;

namespace {

OutputLine encoded(const std::vector<Colour>& colours, std::uint8_t lineParity)
{
    OutputLine line{};
    encodeSc8Pseudo(colours, lineParity, line);
    return line;
}

struct WorkedValue {
    Colour average;
    std::uint8_t evenSquare;
    std::uint8_t oddSquare;
};

// For 200, 100, 50 the fine levels are 11, 5 and 1. The even square shows red 5, green 3, blue 0
// (0x74), the odd one red 6, green 2, blue 1 (0x59). Green rounds up on the even square while red
// and blue round down there.
const WorkedValue WORKED_VALUES[] = {
    {{255, 255, 255}, 0xFF, 0xFF}, {{0, 0, 0}, 0x00, 0x00},       {{200, 100, 50}, 0x74, 0x59},
    {{128, 128, 128}, 0x8D, 0x72}, {{20, 20, 40}, 0x20, 0x05}, {{100, 200, 150}, 0xCA, 0xAE},
};

TEST(Sc8Pseudo, WorkedValuesOnBothSquares)
{
    for (const WorkedValue& worked : WORKED_VALUES) {
        // Two pixels are enough to meet both squares on a line.
        const std::vector<Colour> colours = uniformColours(worked.average, 2);
        const OutputLine line0 = encoded(colours, 0);
        const OutputLine line1 = encoded(colours, 1);
        SCOPED_TRACE(testing::Message() << "average " << int{worked.average.red} << ", "
                                        << int{worked.average.green} << ", " << int{worked.average.blue});
        EXPECT_EQ(line0[0], worked.evenSquare);
        EXPECT_EQ(line0[1], worked.oddSquare);
        EXPECT_EQ(line1[0], worked.oddSquare);
        EXPECT_EQ(line1[1], worked.evenSquare);
    }
}

// One component rounds its fine level up on one square and down on the other, so the screen
// levels of the two squares add up to the fine level itself.
struct FineLevelRange {
    int level;
    int lowest;
    int highest;
};

// Two squares of levels 0 to 7 add up to 0 to 14, which makes 15 fine levels. The bounds are those
// of input * 15 / 256 rounded down: 17 gives 0 and 18 gives 1.
const FineLevelRange RED_GREEN_FINE_LEVELS[] = {
    {0, 0, 17},     {1, 18, 34},    {2, 35, 51},    {3, 52, 68},    {4, 69, 85},
    {5, 86, 102},   {6, 103, 119},  {7, 120, 136},  {8, 137, 153},  {9, 154, 170},
    {10, 171, 187}, {11, 188, 204}, {12, 205, 221}, {13, 222, 238}, {14, 239, 255},
};
// Blue has levels 0 to 3 on a square, so its sums run from 0 to 6 and the bounds follow input * 7
// / 256.
const FineLevelRange BLUE_FINE_LEVELS[] = {
    {0, 0, 36}, {1, 37, 73}, {2, 74, 109}, {3, 110, 146}, {4, 147, 182}, {5, 183, 219}, {6, 220, 255},
};

template <typename Ranges>
int expectedFineLevel(const Ranges& ranges, int input)
{
    for (const FineLevelRange& range : ranges) {
        if (input >= range.lowest && input <= range.highest) {
            return range.level;
        }
    }
    ADD_FAILURE() << "no fine level holds " << input;
    // ADD_FAILURE does not leave the function, and -1 can equal no sum of two levels.
    return -1;
}

TEST(Sc8Pseudo, FineLevelsFollowTheirInputRanges)
{
    for (int input = 0; input <= 255; ++input) {
        const auto value = static_cast<std::uint8_t>(input);
        const OutputLine line = encoded(uniformColours({value, value, value}, 2), 0);
        const std::uint8_t even = line[0];
        const std::uint8_t odd = line[1];
        SCOPED_TRACE(testing::Message() << "input " << input);
        EXPECT_EQ(((even >> 2) & 7) + ((odd >> 2) & 7), expectedFineLevel(RED_GREEN_FINE_LEVELS, input));
        EXPECT_EQ((even >> 5) + (odd >> 5), expectedFineLevel(RED_GREEN_FINE_LEVELS, input));
        EXPECT_EQ((even & 3) + (odd & 3), expectedFineLevel(BLUE_FINE_LEVELS, input));
    }
}

TEST(Sc8Pseudo, CheckerboardRunsAcrossTheWholeLineAndSwapsWithTheParity)
{
    const std::vector<Colour> colours = uniformColours({128, 128, 128}, LINE_BYTES);
    const OutputLine line0 = encoded(colours, 0);
    const OutputLine line1 = encoded(colours, 1);
    for (std::uint16_t x = 0; x < LINE_BYTES; ++x) {
        EXPECT_EQ(line0[x], x % 2 == 0 ? 0x8D : 0x72) << "x " << x;
        EXPECT_EQ(line1[x], x % 2 == 0 ? 0x72 : 0x8D) << "x " << x;
    }
}

TEST(Sc8Pseudo, BytesFromOutWidthOnKeepWhatTheyHeld)
{
    const std::vector<Colour> colours = uniformColours({255, 255, 255}, 3);
    OutputLine line;
    line.fill(0xAB);
    // The width is the number of colours, here 3, not the length of the line.
    encodeSc8Pseudo(colours, 0, line);
    for (std::uint16_t x = 0; x < LINE_BYTES; ++x) {
        EXPECT_EQ(line[x], x < 3 ? 0xFF : 0xAB) << "x " << x;
    }
}

TEST(Sc8Pseudo, WritesTheCheckerboardOverTheWholePicture)
{
    // Every row holds four of the worked colours; the second row starts on an odd square.
    const Colour row[] = {{200, 100, 50}, {128, 128, 128}, {20, 20, 40}, {100, 200, 150}};
    const std::vector<std::uint8_t> bmp =
        BmpBuilder(4, 2, 24).fill([&](std::uint32_t x, std::uint32_t) { return row[x]; }).bytes();
    // One-to-one scaling hands the pixels over unaveraged, so the worked bytes can be expected as
    // they are, with the squares swapped on the second line.
    EXPECT_EQ(convertToScreenFile(conversionSettings(1, 2), bmp).file,  // /M1 /Q2
              expectedScreenFile({{0x74, 0x72, 0x20, 0xAE}, {0x59, 0x8D, 0x05, 0xCA}}));
}

}  // namespace
