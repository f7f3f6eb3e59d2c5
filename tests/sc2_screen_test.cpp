// SCREEN 2 and 4 through the whole conversion: every table where the machine looks for it, and a
// picture that keeps the screen's rule (two machine colours in every run of 8 pixels) given back
// exactly. The pixels are read as the video processor reads them: through the name table.
#include "app/settings.h"
#include "core/bsave_header.h"
#include "core/palette_table.h"
#include "core/sc2_tables.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "view/screen_decode.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <vector>

using namespace kavrilo;

namespace {

Settings sc2Settings(Screen screen, Machine machine, Dither dither)
{
    Settings settings = conversionSettings(2);
    settings.screen = screen;
    settings.machine = machine;
    settings.dither = dither;
    return settings;
}

std::span<const std::uint8_t> bodyOf(const Converted& converted)
{
    return std::span(converted.file).subspan(BSAVE_HEADER_BYTES);
}

// The colour number that pixel (x, y) shows, found as the machine finds it.
std::uint8_t colourNumberAt(std::span<const std::uint8_t> body, int x, int y)
{
    const int character = body[static_cast<std::size_t>(0x1800 + y / 8 * 32 + x / 8)] + 256 * (y / 64);
    const std::size_t row = static_cast<std::size_t>(character * 8 + y % 8);
    const bool foreground = (body[row] >> (7 - x % 8) & 1) != 0;
    return static_cast<std::uint8_t>(foreground ? body[0x2000 + row] >> 4 : body[0x2000 + row] & 0xF);
}

// A 256 x 192 picture whose every run shows two colours of the given ones (1 to 15), at random.
std::vector<Colour> ruleKeepingPicture(const PaletteColours& colours, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> colour(1, 15);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Colour> picture(256 * 192);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; x += 8) {
            const Colour pair[] = {colours[static_cast<std::size_t>(colour(random))],
                                   colours[static_cast<std::size_t>(colour(random))]};
            const int pattern = byte(random);
            for (int i = 0; i < 8; ++i) {
                picture[static_cast<std::size_t>(y * 256 + x + i)] = pair[pattern >> i & 1];
            }
        }
    }
    return picture;
}

std::vector<std::uint8_t> bmpOf(const std::vector<Colour>& picture, std::uint32_t width, std::uint32_t height)
{
    return BmpBuilder(width, height, 24).fill([&](std::uint32_t x, std::uint32_t y) { return picture[y * width + x]; }).bytes();
}

TEST(Sc2Screen, PictureThatKeepsTheRuleComesOutExactly)
{
    struct Case {
        const char* name;
        Screen screen;
        Machine machine;
        PaletteColours colours;
    };
    const Case cases[] = {
        {"SCREEN 2, TMS9918 colours", Screen::Sc2, Machine::Msx1, TMS9918_COLOURS},
        {"SCREEN 2 for the MSX2", Screen::Sc2, Machine::Msx2, paletteColours(MSX2_DEFAULT_PALETTE, Machine::Msx2)},
        // 15 colours that are no palette's: SCREEN 4 must find them all.
        {"SCREEN 4", Screen::Sc4, Machine::Msx1,
         paletteColours({{{0, 0, 0}, {1, 0, 0}, {0, 2, 1}, {3, 1, 7}, {7, 0, 2}, {2, 2, 2}, {5, 6, 1}, {0, 7, 7},
                          {4, 4, 0}, {6, 3, 5}, {1, 5, 3}, {7, 7, 7}, {3, 0, 4}, {6, 6, 6}, {2, 7, 0}, {7, 4, 4}}},
                        Machine::Msx2)},
    };
    for (const Case& test : cases) {
        for (const Dither dither : {Dither::Diffuse, Dither::None, Dither::Search}) {
            SCOPED_TRACE(testing::Message() << test.name << (dither == Dither::None     ? ", no dither"
                                                             : dither == Dither::Search ? ", searched"
                                                                                        : ""));
            const std::vector<Colour> picture = ruleKeepingPicture(test.colours, 7);
            Settings settings = sc2Settings(test.screen, test.machine, dither);
            if (test.screen == Screen::Sc4) {
                settings.machine = Machine::Msx1;  // the default, which SCREEN 4 does not look at
            }
            const Converted converted = convertToScreenFile(settings, bmpOf(picture, 256, 192));
            ASSERT_EQ(converted.message, "");
            const std::span<const std::uint8_t> body = bodyOf(converted);
            const PaletteColours shown =
                test.machine == Machine::Msx1 && test.screen == Screen::Sc2
                    ? TMS9918_COLOURS
                    : paletteColours(unpackPaletteTable(body.subspan(0x1B80).first<PALETTE_TABLE_BYTES>()), Machine::Msx2);
            int wrong = 0;
            for (int y = 0; y < 192; ++y) {
                for (int x = 0; x < 256; ++x) {
                    wrong += shown[colourNumberAt(body, x, y)] == picture[static_cast<std::size_t>(y * 256 + x)] ? 0 : 1;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Pure colours that the TMS9918 has not: the error that no machine colour pays back must not
// build up until black wins, which once drew a pure red nearly all black.
TEST(Sc2Screen, FlatColourBeyondTheMachinesKeepsItsNearestColour)
{
    struct Case {
        const char* name;
        Colour colour;
        std::uint8_t nearest;  // the TMS9918's colour number
    };
    const Case cases[] = {{"red", {255, 0, 0}, 8}, {"magenta", {255, 0, 255}, 13}, {"blue", {0, 0, 255}, 4}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<Colour> picture(256 * 192, test.colour);
        const Converted converted =
            convertToScreenFile(sc2Settings(Screen::Sc2, Machine::Msx1, Dither::Diffuse), bmpOf(picture, 256, 192));
        ASSERT_EQ(converted.message, "");
        int nearest = 0;
        int black = 0;
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < 256; ++x) {
                const std::uint8_t number = colourNumberAt(bodyOf(converted), x, y);
                nearest += number == test.nearest ? 1 : 0;
                black += number == 1 ? 1 : 0;
            }
        }
        EXPECT_GT(nearest, 256 * 192 * 9 / 10);
        EXPECT_LT(black, 256 * 192 / 50);
    }
}

// A picture of 20 x 12 in /M1: two whole runs and half of one on each of its lines.
TEST(Sc2Screen, EveryTableWhereTheMachineLooks)
{
    for (const Screen screen : {Screen::Sc2, Screen::Sc4}) {
        for (const Dither dither : {Dither::Diffuse, Dither::Search}) {
            SCOPED_TRACE(testing::Message() << (screen == Screen::Sc2 ? "SCREEN 2" : "SCREEN 4")
                                            << (dither == Dither::Search ? ", searched" : ""));
            Settings settings = sc2Settings(screen, Machine::Msx1, dither);
            settings.mode = 1;
            // White and black as each screen shows them.
            const Colour light = screen == Screen::Sc2 ? TMS9918_COLOURS[15] : Colour{255, 255, 255};
            const Colour dark = screen == Screen::Sc2 ? TMS9918_COLOURS[1] : Colour{0, 0, 0};
            const auto wanted = [&](int x, int y) { return (x / 3 + y) % 2 == 0 ? light : dark; };
            const std::vector<std::uint8_t> bmp =
                BmpBuilder(20, 12, 24)
                    .fill([&](std::uint32_t x, std::uint32_t y) { return wanted(static_cast<int>(x), static_cast<int>(y)); })
                    .bytes();
            const Converted converted = convertToScreenFile(settings, bmp);
            ASSERT_EQ(converted.message, "");
            ASSERT_EQ(converted.file.size(), BSAVE_HEADER_BYTES + 0x3800);
            EXPECT_EQ(parseBsaveHeader(std::span(converted.file).first<BSAVE_HEADER_BYTES>()).endAddress, 0x37FF);
            const std::span<const std::uint8_t> body = bodyOf(converted);
            for (int n = 0; n < 768; ++n) {
                ASSERT_EQ(body[static_cast<std::size_t>(0x1800 + n)], n % 256) << "name " << n;
            }
            EXPECT_EQ(body[0x1B00], 0xD0);
            EXPECT_EQ(body[0x1E00], 0xD8);
            if (screen == Screen::Sc2) {
                const PaletteTableBytes table = packPaletteTable(MSX2_DEFAULT_PALETTE);
                EXPECT_TRUE(std::equal(table.begin(), table.end(), body.begin() + 0x1B80));
            }
            // Inside the picture, its pixels as the machine shows them; beyond it, colour 0 (the
            // backdrop), but for the pixels past its width in its last run, which show the darker of
            // that run's colours, here the dark one.
            const PaletteColours colours =
                screen == Screen::Sc2
                    ? TMS9918_COLOURS
                    : paletteColours(unpackPaletteTable(body.subspan(0x1B80).first<PALETTE_TABLE_BYTES>()), Machine::Msx2);
            for (int y = 0; y < 192; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const std::uint8_t number = colourNumberAt(body, x, y);
                    if (y < 12 && x < 20) {
                        EXPECT_EQ(colours[number], wanted(x, y)) << x << ", " << y;
                    } else if (y < 12 && x < 24) {
                        EXPECT_EQ(colours[number], dark) << x << ", " << y;
                    } else {
                        ASSERT_EQ(number, 0) << x << ", " << y;
                    }
                }
            }
            // The bytes the tables leave alone are zero.
            for (std::size_t address = 0x1B01; address < 0x2000; ++address) {
                if (address != 0x1E00 && (address < 0x1B80 || address >= 0x1BA0)) {
                    ASSERT_EQ(body[address], 0) << std::hex << address;
                }
            }
        }
    }
}

// The previewer draws what the machine does: its decoder against the name-table reading above.
TEST(Sc2Screen, PreviewerReadsThroughTheTablesAsTheMachine)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    ScreenBitmap bitmap;
    bitmap.bytes.assign(0x3800, 0);
    for (std::size_t a = 0; a < 0x1800; ++a) {
        bitmap.bytes[a] = static_cast<std::uint8_t>(byte(random));
        bitmap.bytes[0x2000 + a] = static_cast<std::uint8_t>(byte(random));
    }
    writeSc2Tables(bitmap.bytes);
    bitmap.palette = MSX2_DEFAULT_PALETTE;
    bitmap.palette[3] = {7, 0, 7};
    for (const Machine machine : {Machine::Msx1, Machine::Msx2}) {
        const RgbPicture picture = decodeScreen(bitmap, Screen::Sc2, machine);
        const PaletteColours colours = machine == Machine::Msx1 ? TMS9918_COLOURS : paletteColours(bitmap.palette, machine);
        ASSERT_EQ(picture.width, 256U);
        ASSERT_EQ(picture.height, 192U);
        for (std::uint32_t y = 0; y < 192; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) {
                ASSERT_EQ(picture.at(x, y), colours[colourNumberAt(bitmap.bytes, static_cast<int>(x), static_cast<int>(y))])
                    << x << ", " << y;
            }
        }
    }
}

}  // namespace
