/*
 * Checks the decoding of screen bytes into RGB colours, first for single bytes and groups and then
 * for whole bitmaps. The expected colours come from level tables and sums worked out here, not
 * from the decoder, and the bitmap tests reuse them. Those tests set a few bytes in a bitmap of
 * zeros, mostly at the ends of lines, and look at the pixels beside them too, so that a wrong line
 * length or pixel order shows up. The tests share constants only and can run in any order.
 */
#include "core/sc12_group.h"
#include "core/sc8_byte.h"
#include "view/screen_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace kavrilo;

namespace {

// The shown values worked out by hand: floor(255 n / 7) for the MSX2, and for the MSX2+ the
// 5-bit levels 0, 4, 9, 13, 18, 22, 27, 31 as floor(255 v / 31).
constexpr std::array<std::uint8_t, 8> MSX2_LEVELS = {0, 36, 72, 109, 145, 182, 218, 255};
// Floored, not rounded: level 5 is 22 of 31, 255 x 22 / 31 = 180.97, which gives 180.
constexpr std::array<std::uint8_t, 8> MSX2PLUS_LEVELS = {0, 32, 74, 106, 148, 180, 222, 255};
// The 2-bit blue b shows as the 3-bit level 0, 2, 4, 7.
constexpr std::array<std::size_t, 4> BLUE_LEVEL = {0, 2, 4, 7};

void expectAllSc8Bytes(Machine machine, const std::array<std::uint8_t, 8>& levels)
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        // The byte holds green in its top three bits, red in the next three and blue in the lowest
        // two, while Colour takes red first. Blue has to go through BLUE_LEVEL before it can index
        // the same eight levels.
        const Colour expected{levels[(byte >> 2) & 7], levels[byte >> 5], levels[BLUE_LEVEL[byte & 3]]};
        EXPECT_EQ(sc8Colour(static_cast<std::uint8_t>(byte), machine), expected) << "byte " << byte;
    }
}

TEST(Sc8Colour, EveryByteOnAnMsx2)
{
    expectAllSc8Bytes(Machine::Msx2, MSX2_LEVELS);
}

TEST(Sc8Colour, EveryByteOnAnMsx2Plus)
{
    expectAllSc8Bytes(Machine::Msx2Plus, MSX2PLUS_LEVELS);
}

TEST(Sc8Colour, MidGreyDiffersBetweenTheMachines)
{
    // 0x92 is 100 100 10 in binary: green 4, red 4 and blue 2, which shows as level 4, so all
    // three components are equal.
    EXPECT_EQ(sc8Colour(0x92, Machine::Msx2), (Colour{145, 145, 145}));
    EXPECT_EQ(sc8Colour(0x92, Machine::Msx2Plus), (Colour{148, 148, 148}));
    EXPECT_EQ(sc8Colour(0x1C, Machine::Msx2), (Colour{255, 0, 0}));
    EXPECT_EQ(sc8Colour(0xE0, Machine::Msx2), (Colour{0, 255, 0}));
    EXPECT_EQ(sc8Colour(0x03, Machine::Msx2Plus), (Colour{0, 0, 255}));
}

// Four bytes are the smallest unit that can be decoded, since the pixels of a group share one J
// and one K spread over all of them.
struct Sc12Case {
    std::array<std::uint8_t, 4> bytes;
    std::array<Colour, 4> colours;
};

void expectGroups(const std::vector<Sc12Case>& cases)
{
    for (const Sc12Case& testCase : cases) {
        EXPECT_EQ(sc12GroupColours(testCase.bytes), testCase.colours)
            << std::hex << int{testCase.bytes[0]} << ' ' << int{testCase.bytes[1]} << ' ' << int{testCase.bytes[2]}
            << ' ' << int{testCase.bytes[3]};
    }
}

TEST(Sc12GroupColours, WorkedGroups)
{
    const Colour grey{131, 131, 131};
    const Colour blueish{41, 41, 213};
    // In the second group the low bits 2, 0 give K = 2 and 3, 0 give J = 3. Its first byte has Y =
    // 0x52 >> 3 = 10, so R = 13, G = 12 and B = (50 - 6 - 2 + 2) / 4 = 11, shown as 106, 98, 90.
    expectGroups({
        {{0x72, 0x70, 0x72, 0x70}, {grey, grey, grey, grey}},
        {{0x52, 0x50, 0x93, 0x10}, {Colour{106, 98, 90}, Colour{106, 98, 90}, Colour{172, 164, 172}, Colour{41, 32, 8}}},
        {{0x7E, 0x7E, 0x7E, 0xDE}, {blueish, blueish, blueish, Colour{139, 139, 255}}},
        {{0x00, 0x00, 0x00, 0x00}, {Colour{}, Colour{}, Colour{}, Colour{}}},
    });
}

// The four bytes of a group of one luminance with the chroma J and K (-32 to 31).
std::array<std::uint8_t, 4> uniformGroup(int y, int j, int k)
{
    // Keeps the six bits of the two's complement: -1 becomes 0x3F and -32 becomes 0x20.
    const auto bits = [](int value) { return static_cast<unsigned>(value) & 0x3F; };
    const auto byte = [y](unsigned low) { return static_cast<std::uint8_t>(y << 3 | (low & 7)); };
    // The order is K low, K high, J low, J high, three bits in each byte below the five of Y. For
    // Y 0 with J and K both -1, every byte is 0x07.
    return {byte(bits(k)), byte(bits(k) >> 3), byte(bits(j)), byte(bits(j) >> 3)};
}

TEST(Sc12GroupColours, ChromaAtItsExtremesIsLimitedPerComponent)
{
    struct Extreme {
        int y, j, k;
        Colour colour;
    };
    // Each line worked out by hand: R = Y + J, G = Y + K, B = (5Y - 2J - K + 2) / 4, limited to
    // 0..31, then floor(255 v / 31).
    const Extreme extremes[] = {
        {0, 31, -32, {255, 0, 0}},      // B = -28 / 4 = -7, limited to 0
        {0, -32, 31, {0, 255, 65}},     // B = 35 / 4 = 8
        {0, -32, -32, {0, 0, 197}},     // B = 98 / 4 = 24
        {0, 31, 31, {255, 255, 0}},     // B = -91 / 4, limited to 0
        {31, 31, 31, {255, 255, 131}},  // R, G = 62, limited to 31; B = 64 / 4 = 16
        {31, -32, -32, {0, 0, 255}},    // R, G = -1; B = 253 / 4 = 63, limited to 31
        {31, 31, -32, {255, 0, 255}},   // B = 127 / 4 = 31
        {31, 0, 0, {255, 255, 255}},    // B = 157 / 4 = 39, limited to 31
        {0, -1, -1, {0, 0, 8}},         // all chroma bits set is -1, not 63: B = 5 / 4 = 1
        {16, 0, 0, {131, 131, 164}},    // B = 82 / 4 = 20
    };
    for (const Extreme& extreme : extremes) {
        const auto colours = sc12GroupColours(uniformGroup(extreme.y, extreme.j, extreme.k));
        // All four pixels have the same luminance, so each must show the same colour.
        for (const Colour& colour : colours) {
            EXPECT_EQ(colour, extreme.colour) << "Y " << extreme.y << " J " << extreme.j << " K " << extreme.k;
        }
    }
}

TEST(DecodeSc8Screen, LineYStartsAtByte256TimesY)
{
    ScreenBitmap bitmap{3, std::vector<std::uint8_t>(3 * 256, 0)};
    bitmap.bytes[256 * 2 + 5] = 0x1C;
    bitmap.bytes[255] = 0x92;
    const RgbPicture picture = decodeSc8Screen(bitmap, Machine::Msx2);
    ASSERT_EQ(picture.width, 256u);
    ASSERT_EQ(picture.height, 3u);
    EXPECT_EQ(picture.at(5, 2), (Colour{255, 0, 0}));
    EXPECT_EQ(picture.at(255, 0), (Colour{145, 145, 145}));
    EXPECT_EQ(picture.at(5, 1), Colour{});
    EXPECT_EQ(picture.at(4, 2), Colour{});
    EXPECT_EQ(picture.at(0, 1), Colour{});
}

TEST(DecodeSc5Screen, TwoPixelsAByteInTheFilesPaletteOnEitherMachine)
{
    ScreenBitmap bitmap{2, std::vector<std::uint8_t>(2 * 128, 0), {}};
    // Colour 0 is deliberately not black: zero bytes must be looked up in the palette like any
    // others.
    bitmap.palette[0] = {1, 1, 1};
    bitmap.palette[3] = {7, 0, 4};
    bitmap.palette[15] = {2, 5, 7};
    bitmap.bytes[0] = 0x3F;
    bitmap.bytes[128 + 127] = 0xF3;
    for (const auto& [machine, levels] : {std::pair{Machine::Msx2, MSX2_LEVELS}, std::pair{Machine::Msx2Plus, MSX2PLUS_LEVELS}}) {
        const RgbPicture picture = decodeSc5Screen(bitmap, Screen::Sc5, machine);
        ASSERT_EQ(picture.width, 256u);
        ASSERT_EQ(picture.height, 2u);
        // A palette entry is red, green, blue in levels 0 to 7, so {7, 0, 4} picks levels 7, 0 and
        // 4 of the machine's table.
        const Colour three{levels[7], levels[0], levels[4]};
        const Colour fifteen{levels[2], levels[5], levels[7]};
        const Colour zero{levels[1], levels[1], levels[1]};
        EXPECT_EQ(picture.at(0, 0), three);
        EXPECT_EQ(picture.at(1, 0), fifteen);
        EXPECT_EQ(picture.at(2, 0), zero);
        EXPECT_EQ(picture.at(254, 1), fifteen);
        EXPECT_EQ(picture.at(255, 1), three);
        EXPECT_EQ(picture.at(0, 1), zero);
    }
}

// SCREEN 7 is SCREEN 5's byte on lines of 256 bytes, SCREEN 6 four pixels a byte, the leftmost in
// the top bits, on lines of 128: both 512 pixels wide.
TEST(DecodeWideScreens, FiveHundredTwelvePixelsALine)
{
    ScreenBitmap bitmap{2, std::vector<std::uint8_t>(2 * 256, 0), {}};
    bitmap.palette[1] = {7, 0, 0};
    bitmap.palette[2] = {0, 7, 0};
    bitmap.palette[3] = {0, 0, 7};
    bitmap.palette[15] = {7, 7, 7};
    const Colour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    bitmap.bytes[256 + 255] = 0x1F;
    const RgbPicture sc7 = decodeSc5Screen(bitmap, Screen::Sc7, Machine::Msx2);
    ASSERT_EQ(sc7.width, 512u);
    EXPECT_EQ(sc7.at(510, 1), red);
    EXPECT_EQ(sc7.at(511, 1), white);
    EXPECT_EQ(sc7.at(510, 0), Colour{});

    // Shrinks the same bitmap to SCREEN 6's 128 bytes a line and clears it; the palette set above
    // stays in use.
    bitmap.bytes.assign(2 * 128, 0);
    // The pairs 00, 01, 10, 11 are colours 0 to 3 from left to right, at pixels 508 to 511.
    bitmap.bytes[128 + 127] = 0b00011011;
    const RgbPicture sc6 = decodeSc6Screen(bitmap, Machine::Msx2);
    ASSERT_EQ(sc6.width, 512u);
    ASSERT_EQ(sc6.height, 2u);
    EXPECT_EQ(sc6.at(508, 1), Colour{});
    EXPECT_EQ(sc6.at(509, 1), red);
    EXPECT_EQ(sc6.at(510, 1), green);
    EXPECT_EQ(sc6.at(511, 1), blue);
    EXPECT_EQ(sc6.at(511, 0), Colour{});
}

TEST(DecodeSc10Screen, PalettePixelsBesideYjkPixelsOfTheirGroup)
{
    ScreenBitmap bitmap{1, std::vector<std::uint8_t>(256, 0), {}};
    bitmap.palette[9] = {7, 3, 0};
    // Y 14, colour 9, colour 0, Y 30; K = 5, J = -2 (as in the format's own test).
    const std::uint8_t group[] = {0x75, 0x98, 0x0E, 0xF7};
    // The two palette pixels still carry chroma in their low three bits: K is 5 from 0x75 and
    // 0x98, and J is 6 + 7 x 8 = 62, that is -2, from 0x0E and 0xF7. A decoder that skipped them
    // would give the YJK pixels a wrong colour.
    std::copy(std::begin(group), std::end(group), bitmap.bytes.begin() + 252);
    const RgbPicture picture = decodeSc10Screen(bitmap);
    EXPECT_EQ(picture.at(252, 0), yjkColour(14, -2, 5));
    // Entry {7, 3, 0} shows at the MSX2+ levels, 106 for the 3 where an MSX2 would have 109.
    EXPECT_EQ(picture.at(253, 0), (Colour{255, 106, 0}));
    EXPECT_EQ(picture.at(254, 0), Colour{});
    EXPECT_EQ(picture.at(255, 0), yjkColour(30, -2, 5));
    EXPECT_EQ(picture.at(0, 0), Colour{});
}

TEST(DecodeSc12Screen, GroupsAreDecodedInPlaceOnEveryLine)
{
    ScreenBitmap bitmap{2, std::vector<std::uint8_t>(2 * 256, 0)};
    const std::uint8_t lastGroup[] = {0x7E, 0x7E, 0x7E, 0xDE};
    std::copy(std::begin(lastGroup), std::end(lastGroup), bitmap.bytes.begin() + 256 + 252);
    const std::uint8_t firstGroup[] = {0x52, 0x50, 0x93, 0x10};
    std::copy(std::begin(firstGroup), std::end(firstGroup), bitmap.bytes.begin());
    const RgbPicture picture = decodeSc12Screen(bitmap);
    ASSERT_EQ(picture.width, 256u);
    ASSERT_EQ(picture.height, 2u);
    EXPECT_EQ(picture.at(2, 0), (Colour{172, 164, 172}));
    EXPECT_EQ(picture.at(3, 0), (Colour{41, 32, 8}));
    EXPECT_EQ(picture.at(4, 0), Colour{});
    EXPECT_EQ(picture.at(252, 1), (Colour{41, 41, 213}));
    EXPECT_EQ(picture.at(255, 1), (Colour{139, 139, 255}));
    EXPECT_EQ(picture.at(251, 1), Colour{});
    EXPECT_EQ(picture.at(255, 0), Colour{});
}

}  // namespace
