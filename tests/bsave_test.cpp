/*
 * Checks the seven-byte BSAVE header and the table of screen facts behind it: end addresses,
 * palette table addresses, line widths, numerals and file extensions. Headers are compared byte
 * for byte and then read back, so writer and reader must agree on the layout. The screen tests
 * compare each lookup with literal values, and the name test also goes back from numeral to
 * screen.
 */
#include "core/bsave_header.h"
#include "core/screen_layout.h"

#include <gtest/gtest.h>

#include <array>

using namespace kavrilo;

namespace {

using Header = std::array<std::uint8_t, BSAVE_HEADER_BYTES>;

TEST(BsaveHeader, HoldsTheEndAddressLowByteFirst)
{
    // The end address takes bytes 3 and 4, low byte first: 0xD3FF is stored as 0xFF, 0xD3. The
    // start and execution addresses around it stay zero.
    EXPECT_EQ(bsaveHeader(0xD3FF), (Header{0xFE, 0, 0, 0xFF, 0xD3, 0, 0}));
    EXPECT_EQ(bsaveHeader(0x769F), (Header{0xFE, 0, 0, 0x9F, 0x76, 0, 0}));
    EXPECT_EQ(bsaveHeader(0x00FF), (Header{0xFE, 0, 0, 0xFF, 0x00, 0, 0}));
    EXPECT_EQ(bsaveHeader(0), (Header{0xFE, 0, 0, 0, 0, 0, 0}));
    const BsaveHeader parsed = parseBsaveHeader(bsaveHeader(0xFA9F));
    EXPECT_EQ(parsed.type, BSAVE_TYPE);
    EXPECT_EQ(parsed.startAddress, 0);
    EXPECT_EQ(parsed.endAddress, 0xFA9F);
    EXPECT_EQ(parsed.executionAddress, 0);
}

// SCREEN 8 and 12 files hold the picture's lines; SCREEN 5, 10 and 11 files reach the end of the
// palette table, where BASIC keeps the palette for COLOR=RESTORE, whatever the lines; SCREEN 2 and
// 4 files hold their whole tables.
TEST(ScreenLayout, EndAddressOfEveryScreen)
{
    // The end is the address of the last byte, not one past it: 212 lines of 256 bytes on SCREEN 8
    // give 54272 - 1 = 0xD3FF.
    struct Case {
        Screen screen;
        std::uint16_t lines;
        std::uint16_t end;
    };
    const Case cases[] = {
        {Screen::Sc8, 212, 0xD3FF},  {Screen::Sc8, 200, 0xC7FF},  {Screen::Sc8, 188, 0xBBFF},
        {Screen::Sc12, 1, 0x00FF},   {Screen::Sc5, 212, 0x769F},  {Screen::Sc5, 1, 0x769F},
        {Screen::Sc10, 212, 0xFA9F}, {Screen::Sc11, 30, 0xFA9F}, {Screen::Sc2, 192, 0x37FF},
        {Screen::Sc4, 5, 0x37FF},    {Screen::Sc6, 212, 0x769F},  {Screen::Sc7, 212, 0xFA9F},
        {Screen::Sc7, 3, 0xFA9F},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(endAddressOf(test.screen, test.lines), test.end) << screenNumeral(test.screen) << ", " << test.lines;
    }
    // The table address and the end address above must move together: 0x7680 plus 32 bytes of
    // palette ends at 0x769F, and 0xFA80 plus 32 at 0xFA9F.
    EXPECT_EQ(paletteTableAddress(Screen::Sc5), 0x7680);
    EXPECT_EQ(paletteTableAddress(Screen::Sc6), 0x7680);
    EXPECT_EQ(paletteTableAddress(Screen::Sc7), 0xFA80);
    EXPECT_EQ(paletteTableAddress(Screen::Sc10), 0xFA80);
    EXPECT_EQ(paletteTableAddress(Screen::Sc11), 0xFA80);
    // SCREEN 8 and 12 have no palette table, and a caller must handle the empty result.
    EXPECT_EQ(paletteTableAddress(Screen::Sc8), std::nullopt);
    EXPECT_EQ(paletteTableAddress(Screen::Sc12), std::nullopt);
    EXPECT_EQ(paletteTableAddress(Screen::Sc2), 0x1B80);
    EXPECT_EQ(paletteTableAddress(Screen::Sc4), 0x1B80);
    // 212 lines of 128 bytes lie below the table; of 256 bytes too. SCREEN 6 and 7 end their
    // bitmaps at 0x69FF and 0xD3FF.
    EXPECT_LE(212 * lineBytesOf(Screen::Sc5), 0x7680);
    EXPECT_LE(212 * lineBytesOf(Screen::Sc10), 0xFA80);
    EXPECT_EQ(212 * lineBytesOf(Screen::Sc6), 0x6A00);
    EXPECT_EQ(212 * lineBytesOf(Screen::Sc7), 0xD400);
    EXPECT_EQ(lineWidthOf(Screen::Sc6), 512);
    EXPECT_EQ(lineWidthOf(Screen::Sc7), 512);
    EXPECT_EQ(lineWidthOf(Screen::Sc5), 256);
}

TEST(ScreenLayout, NumeralsAndExtensions)
{
    const std::array<std::pair<std::string_view, std::string_view>, 9> expected = {{{"2", "SC2"},
                                                                                     {"4", "SC4"},
                                                                                     {"5", "SC5"},
                                                                                     {"6", "SC6"},
                                                                                     {"7", "SC7"},
                                                                                     {"8", "SC8"},
                                                                                     {"10", "SCA"},
                                                                                     {"11", "SCB"},
                                                                                     {"12", "SCC"}}};
    // The rows are matched to EVERY_SCREEN by index, so both lists must keep the same order.
    for (std::size_t s = 0; s < expected.size(); ++s) {
        EXPECT_EQ(screenNumeral(EVERY_SCREEN[s]), expected[s].first);
        EXPECT_EQ(screenFileExtension(EVERY_SCREEN[s]), expected[s].second);
        EXPECT_EQ(screenNamed(expected[s].first), EVERY_SCREEN[s]);
    }
    // Numerals match as whole words: a leading zero, a space, a prefix or an extra digit gives no
    // screen.
    for (const std::string_view word : {"", "3", "9", "05", "1", "112", " 5", "5 ", "SC5", "x"}) {
        EXPECT_EQ(screenNamed(word), std::nullopt) << word;
    }
}

}  // namespace
