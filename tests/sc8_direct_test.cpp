/*
 * Checks how three reduced colour levels are packed into one byte, how the direct encoder fills a
 * line with such bytes, and that a line encoder refuses quality numbers it has no encoder for.
 */
#include "core/failure.h"
#include "encode/line/encode_line.h"
#include "core/sc8_byte.h"
#include "encode/line/sc8_direct.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kavrilo;

namespace {

TEST(PackSc8, PutsGreenRedBlueFromTheHighBits)
{
    EXPECT_EQ(packSc8(7, 7, 3), 0xFF);
    EXPECT_EQ(packSc8(7, 0, 0), 0x1C);
    EXPECT_EQ(packSc8(0, 7, 0), 0xE0);
    EXPECT_EQ(packSc8(0, 0, 3), 0x03);
}

TEST(Sc8Direct, KeepsTheTopBitsOfEachComponent)
{
    struct Case {
        Colour average;
        std::uint8_t byte;
    };
    // Red and green keep their top 3 bits, blue its top 2. So 200, 100, 50 becomes 6, 3, 0, and 3
    // << 5 | 6 << 2 | 0 is 0x78.
    const Case cases[] = {
        {{255, 255, 255}, 0xFF}, {{0, 0, 0}, 0x00},     {{200, 100, 50}, 0x78}, {{128, 128, 128}, 0x92},
        {{31, 31, 63}, 0x00},    {{32, 32, 64}, 0x25},  {{255, 0, 0}, 0x1C},    {{0, 255, 0}, 0xE0},
        {{0, 0, 255}, 0x03},     {{100, 200, 150}, 0xCE},
    };
    std::vector<Colour> colours;
    for (const Case& test : cases) {
        colours.push_back(test.average);
    }
    OutputLine line{};
    // No expected byte is 0x77, so a pixel left unwritten fails the first loop and a write past
    // the ten colours fails the second.
    line.fill(0x77);
    encodeSc8Direct(colours, line);
    for (std::size_t x = 0; x < std::size(cases); ++x) {
        EXPECT_EQ(line[x], cases[x].byte) << x;
    }
    for (std::size_t x = std::size(cases); x < LINE_BYTES; ++x) {
        ASSERT_EQ(line[x], 0x77) << "byte " << x << " behind the width was written";
    }
}

TEST(EncodeLine, RefusesAQualityOutsideTheNineEncoders)
{
    const std::vector<Colour> colours(1);
    // 0 and 10 lie directly beside the accepted 1 to 9.
    for (const std::uint8_t quality : {0, 10, 255}) {
        try {
            LineEncoder(quality, Dither::Diffuse, 1).encode(colours);
            ADD_FAILURE() << "quality " << int{quality} << " accepted";
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), "???");
        }
    }
}

}  // namespace
