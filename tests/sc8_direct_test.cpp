#include "core/failure.h"
#include "encode/line/average_pixel.h"
#include "encode/line/encode_line.h"
#include "core/sc8_byte.h"
#include "encode/line/sc8_direct.h"

#include <gtest/gtest.h>

using namespace kavrilo;

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(PackSc8, PutsGreenRedBlueFromTheHighBits)
{
    EXPECT_EQ(packSc8(7, 7, 3), 0xFF);
    EXPECT_EQ(packSc8(7, 0, 0), 0x1C);
    EXPECT_EQ(packSc8(0, 7, 0), 0xE0);
    EXPECT_EQ(packSc8(0, 0, 3), 0x03);
}

TEST(AveragePixel, IsTheRoundedDownMeanOfEachComponent)
{
    AccumulatorRow cells;
    cells[0] = PixelSum{61, 0, 765, 3};
    EXPECT_EQ(averagePixel(cells, 0), (Colour{20, 0, 255}));
    cells[1] = PixelSum{255 * 54288U, 254 * 54288U + 54287, 0, 54288};
    EXPECT_EQ(averagePixel(cells, 1), (Colour{255, 254, 0}));
}

TEST(AveragePixel, AnEmptyCellIsReportedAndAveragesToBlack)
{
    AccumulatorRow cells;
    cells[3] = PixelSum{765, 765, 765, 3};
    OutputLine line{};
    line.fill(0x55);
    CaptureStdout();
    encodeSc8Direct(cells, 4, line);
    EXPECT_EQ(GetCapturedStdout(), "Division by 0.\nDivision by 0.\nDivision by 0.\n");
    EXPECT_EQ(line[0], 0x00);
    EXPECT_EQ(line[2], 0x00);
    EXPECT_EQ(line[3], 0xFF);
    EXPECT_EQ(cells[0].count, 1);
    EXPECT_EQ(cells[2].count, 1);
}

TEST(Sc8Direct, KeepsTheTopBitsOfEachComponent)
{
    struct Case {
        Colour average;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {{255, 255, 255}, 0xFF}, {{0, 0, 0}, 0x00},     {{200, 100, 50}, 0x78}, {{128, 128, 128}, 0x92},
        {{31, 31, 63}, 0x00},    {{32, 32, 64}, 0x25},  {{255, 0, 0}, 0x1C},    {{0, 255, 0}, 0xE0},
        {{0, 0, 255}, 0x03},     {{100, 200, 150}, 0xCE},
    };
    AccumulatorRow cells;
    for (std::size_t x = 0; x < std::size(cases); ++x) {
        cells[x] = PixelSum{cases[x].average.red, cases[x].average.green, cases[x].average.blue, 1};
    }
    OutputLine line{};
    line.fill(0x77);
    encodeSc8Direct(cells, std::size(cases), line);
    for (std::size_t x = 0; x < std::size(cases); ++x) {
        EXPECT_EQ(line[x], cases[x].byte) << x;
    }
    for (std::size_t x = std::size(cases); x < LINE_BYTES; ++x) {
        ASSERT_EQ(line[x], 0x77) << "byte " << x << " behind the width was written";
    }
}

TEST(EncodeLine, RefusesAQualityOutsideTheNineEncoders)
{
    AccumulatorRow cells;
    OutputLine line{};
    DiffusionCarry carry;
    CarriedError carriedError;
    for (const std::uint8_t quality : {0, 10, 255}) {
        try {
            encodeLine(quality, Dither::Diffuse, LinePlace{}, 1, LineEncoderBuffers{cells, line, carry, carriedError});
            ADD_FAILURE() << "quality " << int{quality} << " accepted";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "???");
        }
    }
}

}  // namespace
