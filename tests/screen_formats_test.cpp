// The machine's formats of SCREEN 5, 10 and 11 in core/, which the encoders pack with and the
// previewer decodes with: the palette table, the SCREEN 5 byte and the SCREEN 10/11 group.
#include "core/palette_table.h"
#include "core/sc10_group.h"
#include "core/sc5_byte.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace kavrilo;

namespace {

TEST(PaletteTable, RedAndBlueInTheFirstByteGreenInTheSecond)
{
    ScreenPalette palette{};
    palette[1] = {7, 0, 0};
    palette[2] = {0, 7, 0};
    palette[3] = {0, 0, 7};
    palette[15] = {1, 2, 3};
    const PaletteTableBytes bytes = packPaletteTable(palette);
    PaletteTableBytes expected{};
    expected[2] = 0x70;
    expected[5] = 0x07;
    expected[6] = 0x07;
    expected[30] = 0x13;
    expected[31] = 0x02;
    EXPECT_EQ(bytes, expected);
}

TEST(PaletteTable, EveryLevelRoundTripsAndTheSpareBitsAreIgnored)
{
    ScreenPalette palette{};
    for (std::size_t c = 0; c < PALETTE_COLOURS; ++c) {
        palette[c] = {static_cast<std::uint8_t>(c % 8), static_cast<std::uint8_t>(c / 2 % 8),
                      static_cast<std::uint8_t>((c + 3) % 8)};
    }
    EXPECT_EQ(unpackPaletteTable(packPaletteTable(palette)), palette);
    PaletteTableBytes spare{};
    spare.fill(0x88);  // bit 7 and bit 3 of the first byte, bit 7 and bit 3 of the second
    spare[1] = 0xF8;   // every bit above the green level
    EXPECT_EQ(unpackPaletteTable(spare), ScreenPalette{});
}

// Worked by hand: floor(255 n / 7) on the MSX2; on the MSX2+ the 5-bit levels 0, 4, 9, 13, 18,
// 22, 27, 31 as floor(255 v / 31).
TEST(PaletteColour, AsEachMachineShowsTheLevels)
{
    constexpr std::array<std::uint8_t, 8> MSX2 = {0, 36, 72, 109, 145, 182, 218, 255};
    constexpr std::array<std::uint8_t, 8> MSX2PLUS = {0, 32, 74, 106, 148, 180, 222, 255};
    for (std::uint8_t n = 0; n < 8; ++n) {
        const PaletteLevels levels{n, static_cast<std::uint8_t>(7 - n), static_cast<std::uint8_t>(n / 2)};
        EXPECT_EQ(paletteColour(levels, Machine::Msx2), (Colour{MSX2[n], MSX2[7 - n], MSX2[n / 2]}));
        EXPECT_EQ(paletteColour(levels, Machine::Msx2Plus), (Colour{MSX2PLUS[n], MSX2PLUS[7 - n], MSX2PLUS[n / 2]}));
    }
}

TEST(Sc5Byte, TheLeftPixelInTheHighFourBits)
{
    EXPECT_EQ(packSc5Pair(0x1, 0xF), 0x1F);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto value = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(sc5PixelColour(value, 0), byte >> 4);
        EXPECT_EQ(sc5PixelColour(value, 1), byte & 15);
        EXPECT_EQ(packSc5Pair(sc5PixelColour(value, 0), sc5PixelColour(value, 1)), value);
    }
}

TEST(Sc10Group, WorkedGroupOfYjkAndPalettePixels)
{
    PaletteColours palette{};
    palette[0] = {1, 2, 3};
    palette[9] = {200, 100, 50};
    // Pixel 0 YJK with Y 14 (bits 7-3 01110, A = 0), pixel 1 colour 9, pixel 2 colour 0, pixel 3
    // YJK with Y 30; K = 0b000'101 = 5, J = 0b111'110 = -2.
    const Sc12GroupBytes bytes = {0x75, 0x98, 0x0E, 0xF7};
    const GroupColours colours = sc10GroupColours(bytes, palette);
    EXPECT_EQ(colours[0], yjkColour(14, -2, 5));
    EXPECT_EQ(colours[1], palette[9]);
    EXPECT_EQ(colours[2], palette[0]);
    EXPECT_EQ(colours[3], yjkColour(30, -2, 5));

    const Sc10Group group = unpackSc10Group(bytes);
    EXPECT_EQ(group.yjk.j, -2);
    EXPECT_EQ(group.yjk.k, 5);
    EXPECT_EQ(group.paletteColour, (std::array<std::int8_t, 4>{YJK_PIXEL, 9, 0, YJK_PIXEL}));
    EXPECT_EQ(group.yjk.y[0], 14);
    EXPECT_EQ(group.yjk.y[3], 30);
    EXPECT_EQ(packSc10Group(group), bytes);
}

// Any four bytes are a group, and a group packs back to its bytes; a YJK pixel's odd Y loses its
// lowest bit, which is A's place.
TEST(Sc10Group, EveryGroupRoundTrips)
{
    std::mt19937 random(10);
    for (int n = 0; n < 20000; ++n) {
        Sc12GroupBytes bytes;
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        const Sc10Group group = unpackSc10Group(bytes);
        ASSERT_EQ(packSc10Group(group), bytes);
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            ASSERT_EQ(group.paletteColour[i] != YJK_PIXEL, (bytes[i] & 0x08) != 0);
            ASSERT_EQ(group.yjk.y[i] % 2, 0);
        }
    }
    Sc10Group odd;
    odd.yjk.y = {31, 1, 2, 17};
    odd.yjk.j = 31;
    odd.yjk.k = -32;
    const Sc12GroupBytes bytes = packSc10Group(odd);
    EXPECT_EQ(bytes, (Sc12GroupBytes{0xF0, 0x04, 0x17, 0x83}));
    EXPECT_EQ(unpackSc10Group(bytes).yjk.y, (std::array<std::uint8_t, 4>{30, 0, 2, 16}));
}

}  // namespace
