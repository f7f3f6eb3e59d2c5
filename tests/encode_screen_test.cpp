// The screens encoded whole, SCREEN 5, 6 and 7 and SCREEN 10/11: the body's layout, what the palette buys,
// greys that stay grey, and the same file whatever the number of threads. Each body is judged as
// the previewer decodes it.
#include "encode/screen/encode_screen.h"

#include "core/palette_table.h"
#include "core/sc10_group.h"
#include "core/sc5_byte.h"
#include "core/sc6_byte.h"
#include "core/screen_geometry.h"
#include "perception/colour_space.h"
#include "encode/search/sc12_best_group.h"

#include "support/encoder_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

ScreenPalette paletteOf(const std::vector<std::uint8_t>& body, Screen screen)
{
    return unpackPaletteTable(std::span(body).subspan(*paletteTableAddress(screen)).first<PALETTE_TABLE_BYTES>());
}

// The colour of a pixel of SCREEN 5 (the default), 6 or 7.
std::uint8_t colourAt(const std::vector<std::uint8_t>& body, int x, int y, Screen screen = Screen::Sc5)
{
    const std::size_t line = static_cast<std::size_t>(y) * lineBytesOf(screen);
    const auto perByte = static_cast<int>(screen == Screen::Sc6 ? SC6_PIXELS_PER_BYTE : SC5_PIXELS_PER_BYTE);
    const std::uint8_t byte = body[line + static_cast<std::size_t>(x / perByte)];
    const auto pixel = static_cast<unsigned>(x % perByte);
    return screen == Screen::Sc6 ? sc6PixelColour(byte, pixel) : sc5PixelColour(byte, pixel);
}

TEST(Sc5Screen, GreysStayGrey)
{
    for (const Dither dither : {Dither::Diffuse, Dither::None}) {
        for (const int level : {5, 20, 60, 100, 128, 200, 250}) {
            SCOPED_TRACE(testing::Message() << "grey " << level << (dither == Dither::None ? ", no dither" : ""));
            const auto grey = static_cast<std::uint8_t>(level);
            const ScreenAverages flat = pictureOf(64, 48, [&](int, int) { return Colour{grey, grey, grey}; });
            const std::vector<std::uint8_t> body = encodeScreen(Screen::Sc5, dither, flat, 1);
            const PaletteColours palette = paletteColours(paletteOf(body, Screen::Sc5), Machine::Msx2);
            for (int y = 0; y < flat.lines(); ++y) {
                for (int x = 0; x < flat.width(); ++x) {
                    const Colour shown = palette[colourAt(body, x, y)];
                    ASSERT_TRUE(shown.red == shown.green && shown.green == shown.blue) << x << ", " << y;
                }
            }
        }
    }
}

// A picture of fifteen of the colours the screen shows is shown exactly, with diffusion or
// without: the palette takes those colours and no move of the search can better them. Every
// entry shows in the picture, the fifteenth too.
TEST(Sc5Screen, APictureOfFifteenMachineColoursIsShownExactly)
{
    const std::array<PaletteLevels, PICTURE_COLOURS> levels = {{
        {7, 0, 0}, {0, 5, 2}, {1, 1, 6}, {7, 7, 7}, {3, 3, 3}, {0, 0, 0}, {6, 6, 0}, {0, 6, 6},
        {5, 0, 5}, {2, 4, 1}, {4, 2, 1}, {1, 2, 4}, {6, 4, 5}, {3, 3, 4}, {7, 5, 3},
    }};
    const ScreenAverages blocks = pictureOf(60, 30, [&](int x, int y) {
        return paletteColour(levels[static_cast<std::size_t>((x / 4 + y / 5) % PICTURE_COLOURS)], Machine::Msx2);
    });
    for (const Dither dither : {Dither::Diffuse, Dither::None, Dither::Search}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(dither));
        const std::vector<std::uint8_t> body = encodeScreen(Screen::Sc5, dither, blocks, 2);
        const PaletteColours palette = paletteColours(paletteOf(body, Screen::Sc5), Machine::Msx2);
        for (int y = 0; y < blocks.lines(); ++y) {
            for (int x = 0; x < blocks.width(); ++x) {
                ASSERT_EQ(palette[colourAt(body, x, y)], blocks.at(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)))
                    << x << ", " << y;
            }
        }
    }
}

// Colours 1 to 15 in the picture's part, colour 0 beyond its width and lines, zeros up to the
// palette table, colour 0 black in it; SCREEN 7 the same on lines of 512 pixels, with a picture
// wider than SCREEN 5's screen.
TEST(Sc5Screen, TheBodyHoldsThePictureColourZeroAroundItAndThePalette)
{
    struct Case {
        Screen screen;
        int width;
        std::size_t bodySize;
        std::size_t table;
    };
    for (const Case& test : {Case{Screen::Sc5, 37, 0x76A0, 0x7680}, Case{Screen::Sc7, 301, 0xFAA0, 0xFA80}}) {
        SCOPED_TRACE(testing::Message() << "SCREEN " << screenNumeral(test.screen));
        std::mt19937 random(5);
        const ScreenAverages noise = pictureOf(test.width, 5, [&](int, int) {
            return Colour{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
        });
        const std::vector<std::uint8_t> body = encodeScreen(test.screen, Dither::Diffuse, noise, 1);
        ASSERT_EQ(body.size(), test.bodySize);
        for (int y = 0; y < SCREEN_LINES; ++y) {
            for (int x = 0; x < lineWidthOf(test.screen); ++x) {
                const bool inPicture = x < noise.width() && y < noise.lines();
                ASSERT_EQ(colourAt(body, x, y, test.screen) != 0, inPicture) << x << ", " << y;
            }
        }
        for (std::size_t address = SCREEN_LINES * std::size_t{lineBytesOf(test.screen)}; address < test.table; ++address) {
            ASSERT_EQ(body[address], 0) << address;
        }
        EXPECT_EQ(paletteOf(body, test.screen)[0], PaletteLevels{});
    }
}

// SCREEN 6: a picture of four machine colours is shown exactly in every dither, the darkest as
// colour 0, which also fills the screen beside it (a width that ends inside a byte included).
TEST(Sc6Screen, FourMachineColoursAreShownExactlyTheDarkestAsColourZero)
{
    const std::array<PaletteLevels, SC6_COLOURS> levels = {{{7, 6, 0}, {0, 2, 5}, {1, 0, 1}, {6, 7, 7}}};
    const ScreenAverages blocks = pictureOf(302, 9, [&](int x, int y) {
        return paletteColour(levels[static_cast<std::size_t>((x / 3 + y / 2) % SC6_COLOURS)], Machine::Msx2);
    });
    for (const Dither dither : {Dither::Diffuse, Dither::None, Dither::Search}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(dither));
        const std::vector<std::uint8_t> body = encodeScreen(Screen::Sc6, dither, blocks, 2);
        ASSERT_EQ(body.size(), 0x76A0U);
        const ScreenPalette table = paletteOf(body, Screen::Sc6);
        EXPECT_EQ(table[0], levels[2]);
        const PaletteColours palette = paletteColours(table, Machine::Msx2);
        for (int y = 0; y < SCREEN_LINES; ++y) {
            for (int x = 0; x < WIDE_LINE_PIXELS; ++x) {
                const std::uint8_t colour = colourAt(body, x, y, Screen::Sc6);
                if (x < blocks.width() && y < blocks.lines()) {
                    ASSERT_EQ(palette[colour], blocks.at(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)))
                        << x << ", " << y;
                } else {
                    ASSERT_EQ(colour, 0) << x << ", " << y;
                }
            }
        }
        for (std::size_t address = SCREEN_LINES * std::size_t{SC6_LINE_BYTES}; address < 0x7680; ++address) {
            ASSERT_EQ(body[address], 0) << address;
        }
    }
}

// Stripes of two colours with their edges inside the groups: SCREEN 12 can give a group one chroma
// only, SCREEN 10 shows the pixels it cannot serve from the palette.
TEST(Sc10Screen, ThePaletteServesTheEdgesInsideGroups)
{
    const Colour red{230, 30, 40};
    const Colour green{40, 200, 70};
    const ScreenAverages stripes = pictureOf(64, 8, [&](int x, int) { return (x + 2) / 4 % 2 == 0 ? red : green; });
    const std::vector<std::uint8_t> body = encodeScreen(Screen::Sc10, Dither::None, stripes, 1);
    const PaletteColours palette = paletteColours(paletteOf(body, Screen::Sc10), Machine::Msx2Plus);
    long yjkAlone = 0;
    long withPalette = 0;
    for (std::uint16_t y = 0; y < stripes.lines(); ++y) {
        for (std::uint16_t x = 0; x < stripes.width(); x += YJK_GROUP_PIXELS) {
            GroupColours targets;
            std::copy_n(stripes.line(y).begin() + x, YJK_GROUP_PIXELS, targets.begin());
            const auto bytes = std::span(body).subspan(std::size_t{y} * LINE_BYTES + x).first<YJK_GROUP_PIXELS>();
            const GroupColours shown = sc10GroupColours(bytes, palette);
            const GroupColours best = sc12GroupColours(packSc12Group(bestGroup(targets, GroupCost::Eye)));
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
                withPalette += squaredError(shown[i], targets[i]);
                yjkAlone += squaredError(best[i], targets[i]);
            }
        }
    }
    EXPECT_LT(withPalette * 10, yjkAlone);
}

// Without dither every group is the best for its pixels under the eye's cost, so flat greys are
// shown neutral: mean C* 0.6, where the squared samples leave 2.3.
TEST(Sc10Screen, FlatGreysWithoutDitherStayGrey)
{
    const ScreenAverages greys = flatGreyGroups();
    const std::vector<std::uint8_t> body = encodeScreen(Screen::Sc10, Dither::None, greys, 1);
    const PaletteColours palette = paletteColours(paletteOf(body, Screen::Sc10), Machine::Msx2Plus);
    std::vector<Colour> shown;
    for (std::uint16_t y = 0; y < greys.lines(); ++y) {
        for (std::uint16_t x = 0; x < greys.width(); x += YJK_GROUP_PIXELS) {
            const GroupColours group =
                sc10GroupColours(std::span(body).subspan(std::size_t{y} * LINE_BYTES + x).first<YJK_GROUP_PIXELS>(), palette);
            shown.insert(shown.end(), group.begin(), group.end());
        }
    }
    EXPECT_LE(meanChroma(shown), 1.0);
}

// A width that is not a multiple of four ends in a group padded with black; nothing is written
// behind it, nor below the picture, and colour 0 of the palette table is black.
TEST(Sc10Screen, TheBodyHoldsWholeGroupsZerosAroundThemAndThePalette)
{
    std::mt19937 random(10);
    const ScreenAverages noise = pictureOf(37, 5, [&](int, int) {
        return Colour{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
    });
    for (const Dither dither : {Dither::Diffuse, Dither::None}) {
        const std::vector<std::uint8_t> body = encodeScreen(Screen::Sc10, dither, noise, 1);
        ASSERT_EQ(body.size(), 0xFAA0U);
        for (std::size_t address = 0; address < 0xFA80; ++address) {
            const std::size_t x = address % LINE_BYTES;
            if (address / LINE_BYTES >= noise.lines() || x >= 40) {
                ASSERT_EQ(body[address], 0) << address;
            }
        }
        EXPECT_EQ(paletteOf(body, Screen::Sc10)[0], PaletteLevels{});
        EXPECT_EQ(body, encodeScreen(Screen::Sc11, dither, noise, 1));
    }
}

// The threads split the work by their number alone, so the body is the same however many there
// are.
TEST(EncodeScreen, TheSameBodyOnAnyNumberOfThreads)
{
    std::mt19937 random(3);
    const ScreenAverages photo = pictureOf(90, 70, [&](int x, int y) {
        const auto smooth = [&](int base, int scale) {
            return static_cast<std::uint8_t>(std::clamp(base + scale * (x + 2 * y) / 50 + static_cast<int>(random() % 40), 0, 255));
        };
        return Colour{smooth(40, 60), smooth(200, -50), smooth(90, 20)};
    });
    for (const Screen screen : {Screen::Sc5, Screen::Sc6, Screen::Sc7, Screen::Sc10, Screen::Sc2, Screen::Sc4, Screen::Sc8}) {
        for (const Dither dither : {Dither::Diffuse, Dither::None, Dither::Search}) {
            // SCREEN 8 is encoded whole only when searched; the other screens search or not.
            if (screen == Screen::Sc8 && dither != Dither::Search) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "SCREEN " << screenNumeral(screen) << ", dither " << static_cast<int>(dither));
            const std::vector<std::uint8_t> oneThread = encodeScreen(screen, dither, photo, 1);
            for (const unsigned threads : {2U, 3U, 8U}) {
                EXPECT_EQ(encodeScreen(screen, dither, photo, threads), oneThread) << threads << " threads";
            }
        }
    }
}

}  // namespace
