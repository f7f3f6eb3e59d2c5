// Transparency: in every screen that has a colour 0, a pixel is colour 0 exactly where the
// picture is transparent (alpha below one half, a GIF's transparent index, or the key colour),
// from every form that carries transparency; the diffusions treat a transparent pixel as one off
// the screen, taking no error and passing none on; a cell partly transparent is transparent from
// more than half on, and otherwise shows the colour of its opaque part.
#include "app/transparency.h"
#include "core/bsave_header.h"
#include "core/qualities.h"
#include "core/sc10_group.h"
#include "core/sc2_tables.h"
#include "core/sc6_byte.h"
#include "encode/diffusion/group_diffusion.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/palette_lookup.h"
#include "perception/colour_space.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Three runs of 8 pixels, or six groups of 4, so that no run or group is cut by the picture's
// right edge.
constexpr std::uint32_t WIDTH = 24;
constexpr std::uint32_t HEIGHT = 16;
// Must not occur among the opaque pixels of a keyed picture, or they would count as transparent.
// The green of colourAt stays between 35 and 200 over WIDTH by HEIGHT, and that of halfPicture
// between 60 and 198, so neither reaches the key's green of 0.
const Colour KEY{255, 0, 255};

// Scattered, so that runs of 8 and groups of 4 hold both kinds, and some are wholly transparent.
bool isTransparentAt(std::uint32_t x, std::uint32_t y)
{
    return (x * 3 + y * 5) % 7 < 3 || (x >= 16 && y < 8);
}

// Within WIDTH by HEIGHT no component leaves a byte: red ends at 40 + 23 x 9 = 247, green at 200 -
// 15 x 11 = 35, and blue stays below 210. For larger coordinates the casts wrap modulo 256, which
// the palettes and the 40 by 30 opaque picture do not mind, as they need only varied colours.
Colour colourAt(std::uint32_t x, std::uint32_t y)
{
    return Colour{static_cast<std::uint8_t>(40 + x * 9), static_cast<std::uint8_t>(200 - y * 11),
                  static_cast<std::uint8_t>(60 + x * y % 150)};
}

Bytes alphaPng()
{
    PngPicture png{WIDTH, HEIGHT, PngColourType::RgbAlpha, 8, false, {}, {}, {}, {}};
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            // A transparent pixel keeps the colour it would have if opaque, so that nothing but
            // its alpha tells the two kinds apart.
            const Colour colour = colourAt(x, y);
            // Alphas of either side of one half: 127 is transparent, 128 is not.
            const std::uint16_t alpha = isTransparentAt(x, y) ? (x % 2 == 0 ? 0 : 127) : (x % 2 == 0 ? 255 : 128);
            png.samples.insert(png.samples.end(), {colour.red, colour.green, colour.blue, alpha});
        }
    }
    return writePng(png);
}

// Eight colours, each once opaque and once transparent (tRNS 0 and 100).
std::uint8_t indexAt(std::uint32_t x, std::uint32_t y)
{
    // Even indexes are opaque and odd ones transparent, from 0 to 15, which is why the palette has
    // sixteen entries. Pixel (0, 0) is transparent and gets 1, pixel (1, 0) is opaque and gets 2,
    // and pixel (3, 0) is transparent and gets 7.
    return static_cast<std::uint8_t>((x + y) % 8 * 2 + (isTransparentAt(x, y) ? 1 : 0));
}

Bytes palettePng()
{
    PngPicture png{WIDTH, HEIGHT, PngColourType::Palette, 8, true, {}, {}, {}, {}};
    for (std::uint8_t index = 0; index < 16; ++index) {
        png.palette.push_back(colourAt(index * 2, index));
        // Indexes 1, 5, 9 and 13 get alpha 0, and 3, 7, 11 and 15 get 100. Both lie below one
        // half, so a partial alpha in the palette must count as transparent just as a zero does.
        png.paletteAlpha.push_back(index % 2 == 0 ? 255 : (index % 4 == 1 ? 0 : 100));
    }
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            png.samples.push_back(indexAt(x, y));
        }
    }
    return writePng(png);
}

// The transparent pixels at index 16, and the frame leaving the last column uncovered, which
// shows the backdrop as browsers show it.
Bytes transparentGif()
{
    // The opaque pixels use indexes 0 to 15 only, so index 16 is free to mean transparent; the
    // table must still be long enough to hold it.
    GifPicture gif{WIDTH, HEIGHT, {}, {}};
    for (std::uint8_t index = 0; index < 32; ++index) {
        gif.globalTable.push_back(colourAt(index, index / 2));
    }
    GifFrame frame{0, 0, WIDTH - 1, HEIGHT, false, {}, 16, {}};
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        // Stops one column short, to give exactly the 23 indexes a line that the frame's width
        // announces; one more or less would shift every following line.
        for (std::uint32_t x = 0; x + 1 < WIDTH; ++x) {
            frame.indexes.push_back(isTransparentAt(x, y) ? 16 : static_cast<std::uint8_t>((x + y) % 16));
        }
    }
    gif.frames.push_back(frame);
    return writeGif(gif);
}

// The expected mask of transparentGif: the uncovered column 23 joins the scattered pixels,
// whatever isTransparentAt says of it.
bool gifTransparentAt(std::uint32_t x, std::uint32_t y)
{
    return x + 1 == WIDTH || isTransparentAt(x, y);
}

// No transparent index: only the pixels the frame leaves uncovered are transparent.
Bytes smallFrameGif()
{
    GifPicture gif{WIDTH, HEIGHT, {}, {}};
    for (std::uint8_t index = 0; index < 16; ++index) {
        gif.globalTable.push_back(colourAt(index * 3, index));
    }
    GifFrame frame{2, 1, WIDTH - 4, HEIGHT - 2, false, {}, -1, {}};
    for (std::uint32_t i = 0; i < frame.width * frame.height; ++i) {
        frame.indexes.push_back(static_cast<std::uint8_t>(i % 16));
    }
    gif.frames.push_back(frame);
    return writeGif(gif);
}

// The expected mask of smallFrameGif: a border two pixels wide at the left and right and one pixel
// high at the top and bottom.
bool uncoveredAt(std::uint32_t x, std::uint32_t y)
{
    return x < 2 || x >= WIDTH - 2 || y < 1 || y >= HEIGHT - 1;
}

// Uses only the alphas 0 and 255; the values next to one half are left to alphaPng.
Bytes alphaWebp()
{
    WebpPicture webp{WIDTH, HEIGHT, true, true, {}};
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const Colour colour = colourAt(x, y);
            webp.samples.insert(webp.samples.end(),
                                {colour.red, colour.green, colour.blue, static_cast<std::uint8_t>(isTransparentAt(x, y) ? 0 : 255)});
        }
    }
    return writeWebp(webp);
}

// The pixels carry no alpha of their own, so the conversion can learn of the transparency only
// from the key colour that the fixture passes in its settings.
Bytes keyedBmp()
{
    return BmpBuilder(WIDTH, HEIGHT, 24)
        .fill([](std::uint32_t x, std::uint32_t y) { return isTransparentAt(x, y) ? KEY : colourAt(x, y); })
        .bytes();
}

// One picture with what the conversion is told and what it must find. `transparent` holds a key
// colour only where the picture cannot mark its own transparent pixels, and `transparentAt` gives
// the expected answer for each pixel independently of the decoders.
struct Fixture {
    const char* name;
    Bytes picture;
    TransparentPixels transparent;
    bool (*transparentAt)(std::uint32_t, std::uint32_t);
};

std::vector<Fixture> fixtures()
{
    return {
        {"RGBA PNG", alphaPng(), {}, isTransparentAt},
        {"interlaced palette PNG", palettePng(), {}, isTransparentAt},
        {"GIF", transparentGif(), {}, gifTransparentAt},
        {"GIF of a small frame", smallFrameGif(), {}, uncoveredAt},
        {"WebP", alphaWebp(), {}, isTransparentAt},
        {"BMP keyed", keyedBmp(), {KEY}, isTransparentAt},
    };
}

// The colour number of a pixel of the screen file; -1 for a YJK pixel of SCREEN 10 and 11.
int colourNumber(Screen screen, const Bytes& file, std::uint32_t x, std::uint32_t y)
{
    // The table and line offsets below count from the screen's first byte, so the BSAVE header has
    // to be skipped first. Nothing checks the file's size: the caller must have made sure that the
    // conversion succeeded.
    const std::uint8_t* body = file.data() + BSAVE_HEADER_BYTES;
    switch (screen) {
    case Screen::Sc2:
    case Screen::Sc4: {
        // The pattern byte and the colour byte of a run lie at the same offset in their two
        // tables, and both are needed to name a pixel's colour.
        const Sc2Run run{body[SC2_PATTERN_TABLE + sc2RunOffset(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y))],
                         body[SC2_COLOUR_TABLE + sc2RunOffset(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y))]};
        return sc2PixelColour(run, x % SC2_RUN_PIXELS);
    }
    case Screen::Sc5:
    case Screen::Sc7: {
        // Two pixels a byte, the left one in the high four bits: 0x3F gives 3 for an even x and 15
        // for an odd one.
        const std::uint8_t pair = body[y * lineBytesOf(screen) + x / 2];
        return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
    }
    case Screen::Sc6: return sc6PixelColour(body[y * SC6_LINE_BYTES + x / SC6_PIXELS_PER_BYTE], x % SC6_PIXELS_PER_BYTE);
    case Screen::Sc10:
    case Screen::Sc11: {
        // Bit 3 marks a palette pixel, with its colour in the top four bits: 0x98 is colour 9 and
        // 0x08 colour 0. A byte of 0x00 is a YJK pixel, so it gives -1 and is not mistaken for the
        // transparent colour 0.
        const std::uint8_t byte = body[y * LINE_BYTES + x];
        return (byte & 0x08) != 0 ? byte >> 4 : -1;
    }
    case Screen::Sc8:
    case Screen::Sc12: break;
    }
    // SCREEN 8 and 12 have no colour numbers; a negative result can never equal the 0 that the
    // tests look for.
    return -2;
}

// Passing an empty TransparentPixels still sets the option, which asks for transparency without a
// key colour. That differs from resetting settings.transparent, as the opaque test does for its
// comparison.
Settings transparentSettings(Screen screen, Dither dither, const TransparentPixels& transparent)
{
    Settings settings = conversionSettings(1, 7);
    settings.screen = screen;
    settings.dither = dither;
    settings.transparent = transparent;
    return settings;
}

}  // namespace

// Takes pixel (x, y) of the screen for pixel (x, y) of the picture, so the settings must neither
// scale nor move it. Each fixture goes through each pair of screen and dither, since the encoders
// treat transparent pixels in their own ways.
TEST(Transparent, PixelsAreColourZeroExactlyWhereThePictureIsTransparent)
{
    const std::pair<Screen, Dither> screens[] = {
        {Screen::Sc2, Dither::Diffuse}, {Screen::Sc4, Dither::Diffuse}, {Screen::Sc5, Dither::Search},
        {Screen::Sc5, Dither::None},    {Screen::Sc10, Dither::Diffuse}, {Screen::Sc11, Dither::None},
        {Screen::Sc6, Dither::Search},  {Screen::Sc6, Dither::None},    {Screen::Sc7, Dither::Search},
    };
    for (const Fixture& fixture : fixtures()) {
        for (const auto& [screen, dither] : screens) {
            SCOPED_TRACE(std::string(fixture.name) + ", SCREEN " + std::string(screenNumeral(screen)) + " dither " +
                         std::to_string(static_cast<int>(dither)));
            const Converted converted = convertToScreenFile(transparentSettings(screen, dither, fixture.transparent),
                                                            fixture.picture);
            // Stops here when a conversion fails, before colourNumber indexes a file that may be
            // empty.
            ASSERT_EQ(converted.message, "");
            int wrong = 0;
            for (std::uint32_t y = 0; y < HEIGHT; ++y) {
                for (std::uint32_t x = 0; x < WIDTH; ++x) {
                    // Compares two truths, so it catches both errors: a transparent pixel shown in
                    // some other colour, and an opaque one that was given colour 0.
                    const bool colourZero = colourNumber(screen, converted.file, x, y) == 0;
                    if (colourZero != fixture.transparentAt(x, y)) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " colour " << colourNumber(screen, converted.file, x, y);
                        // The third wrong pixel of one conversion ends the whole test, the
                        // remaining fixtures included, to keep the output readable. With one or
                        // two the test goes on, and the count starts again at 0 for the next
                        // conversion.
                        if (++wrong == 3) {
                            return;
                        }
                    }
                }
            }
        }
    }
}

namespace {

// An opaque picture 16 pixels wide, and the same with 16 transparent pixels on its right.
Bytes halfPicture(std::uint32_t width)
{
    return BmpBuilder(width, 24, 24)
        .fill([](std::uint32_t x, std::uint32_t y) {
            return x >= 16 ? KEY : Colour{static_cast<std::uint8_t>(90 + x * 5), static_cast<std::uint8_t>(60 + y * 6), 120};
        })
        .bytes();
}

}  // namespace

TEST(Transparent, SeenByTheDiffusionAsOffTheScreen)
{
    // SCREEN 2's colours are fixed: its runs depend only on the pixels and the error they carry.
    Settings settings = transparentSettings(Screen::Sc2, Dither::Diffuse, {KEY});
    // Both conversions get the key colour, though the narrow picture holds no pixel of it: the
    // transparent half is then the only difference between them.
    const Converted framed = convertToScreenFile(settings, halfPicture(32));
    const Converted alone = convertToScreenFile(settings, halfPicture(16));
    ASSERT_EQ(framed.message, "");
    ASSERT_EQ(alone.message, "");
    // Each of a cell's lines has bytes of its own, so y goes up by one while x goes by whole runs.
    for (std::uint16_t y = 0; y < 24; ++y) {
        for (std::uint16_t x = 0; x < 32; x += SC2_RUN_PIXELS) {
            for (const std::size_t table : {std::size_t{SC2_PATTERN_TABLE}, std::size_t{SC2_COLOUR_TABLE}}) {
                const std::size_t at = BSAVE_HEADER_BYTES + table + sc2RunOffset(x, y);
                // Left of column 16 the bytes must be those of the picture alone: any error taken
                // from or lost to the transparent half could change the runs beside it. From 16 on
                // both the pattern and the colour byte must be 0.
                EXPECT_EQ(framed.file[at], x < 16 ? alone.file[at] : 0) << x << "," << y;
            }
        }
    }
}

namespace {

// Three lines use both parities and then return to the first one, so that a carried row is also
// reused, and the third takes the path of the last line.
constexpr std::size_t LINES = 3;

// Gives the framed and the narrow line the same light at the same x. Only the blue at (7, 2)
// passes a byte, 90 + 182 = 272 wrapping to 16, and both diffusion tests have that pixel masked.
FloatColour lightAt(std::size_t x, std::size_t y)
{
    return lightOf(Colour{static_cast<std::uint8_t>(30 + x * 25), static_cast<std::uint8_t>(200 - y * 40 - x * 7),
                          static_cast<std::uint8_t>(90 + x * y * 13)});
}

}  // namespace

TEST(Transparent, TheLightDiffusionPassesNoErrorIntoNorOutOf)
{
    // Eight pixels a line, the last three transparent, against five pixels a line.
    const std::vector<int> codes = {0, 73, 146, 219, 292, 365, 438, 511, 7, 56};
    const PaletteLookup palette(codes);
    const std::vector<std::uint8_t> mask = {0, 0, 0, 0, 0, 1, 1, 1};
    // Kept outside the loop because the error must travel from line to line, and one for each run
    // so that neither sees the other's.
    CarriedError framedCarry;
    CarriedError aloneCarry;
    for (std::size_t y = 0; y < LINES; ++y) {
        std::vector<FloatColour> light(8);
        for (std::size_t x = 0; x < light.size(); ++x) {
            light[x] = lightAt(x, y);
        }
        const LinePlace place{static_cast<std::uint8_t>(y & 1), y + 1 == LINES};
        std::vector<std::uint8_t> framed(8);
        std::vector<std::uint8_t> alone(5);
        // The diffusion is given the mask of this line and that of the line below, as error flows
        // into both. The last line has none below it and gets an empty span.
        diffuseLineInLight(std::span<const FloatColour>(light), place, framedCarry, LightDiffusion{}, palette,
                           std::span(framed), TransparentOfLines{mask, place.last ? std::span<const std::uint8_t>{} : mask});
        diffuseLineInLight(std::span<const FloatColour>(light).first(5), place, aloneCarry, LightDiffusion{}, palette,
                           std::span(alone));
        for (std::size_t x = 0; x < 8; ++x) {
            EXPECT_EQ(framed[x], x < 5 ? alone[x] : TRANSPARENT_CHOICE) << x << "," << y;
            // The chosen colours alone could hide a small leak that tips no choice, so the carried
            // error is compared as well. Exact equality of floats is meant: both runs must do the
            // same arithmetic on the opaque pixels, and a transparent one must hold exactly zero.
            const FloatColour& carried = framedCarry.rows[place.parity][x];
            const FloatColour expected = x < 5 ? aloneCarry.rows[place.parity][x] : FloatColour{};
            EXPECT_TRUE(carried.red == expected.red && carried.green == expected.green && carried.blue == expected.blue)
                << x << "," << y;
        }
    }
}

TEST(Transparent, TheGroupDiffusionPassesNoErrorIntoNorOutOf)
{
    // Two groups a line, the second transparent, against one group a line; the encoder shows
    // each sample cut to a multiple of 64, so that every group leaves an error.
    const std::vector<std::uint8_t> mask = {0, 0, 0, 0, 1, 1, 1, 1};
    CarriedError framedCarry;
    CarriedError aloneCarry;
    for (std::size_t y = 0; y < LINES; ++y) {
        const LinePlace place{static_cast<std::uint8_t>(y & 1), y + 1 == LINES};
        // Light of at most 1 becomes at most 250, so the cast to a byte does not wrap.
        const auto averagesAt = [y](std::uint16_t x0) {
            GroupColours group{};
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
                const FloatColour light = lightAt(x0 + i, y);
                group[i] = Colour{static_cast<std::uint8_t>(light.red * 250), static_cast<std::uint8_t>(light.green * 250),
                                  static_cast<std::uint8_t>(light.blue * 250)};
            }
            return group;
        };
        std::vector<GroupColours> framedTargets;
        std::vector<GroupColours> aloneTargets;
        // Makes an encoder that writes what it was asked for into the given vector. It holds the
        // vector by reference, so the vector has to outlive the call of diffuseGroupLine.
        const auto encoder = [](std::vector<GroupColours>& targetsSeen) {
            return [&targetsSeen](std::uint16_t x0, const GroupColours& targets) {
                // Only the first group is recorded, as it is the one both runs have; the test thus
                // does not depend on whether the encoder is called for the transparent group.
                if (x0 == 0) {
                    targetsSeen.push_back(targets);
                }
                GroupColours shown{};
                for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
                    // A target of 200 is shown as 192 and leaves an error of 8 to pass on.
                    shown[i] = Colour{static_cast<std::uint8_t>(targets[i].red & 0xC0),
                                      static_cast<std::uint8_t>(targets[i].green & 0xC0),
                                      static_cast<std::uint8_t>(targets[i].blue & 0xC0)};
                }
                return shown;
            };
        };
        diffuseGroupLine(place, 8, framedCarry, averagesAt, encoder(framedTargets),
                         TransparentOfLines{mask, place.last ? std::span<const std::uint8_t>{} : mask});
        diffuseGroupLine(place, 4, aloneCarry, averagesAt, encoder(aloneTargets));
        // The targets already include the error carried in, so equal targets show that the opaque
        // group took nothing from its transparent neighbour.
        EXPECT_TRUE(framedTargets == aloneTargets) << "line " << y;
        for (std::size_t x = 0; x < 8; ++x) {
            const FloatColour& carried = framedCarry.rows[place.parity][x];
            const FloatColour expected = x < 4 ? aloneCarry.rows[place.parity][x] : FloatColour{};
            EXPECT_TRUE(carried.red == expected.red && carried.green == expected.green && carried.blue == expected.blue)
                << x << "," << y;
        }
    }
}

TEST(Transparent, ACellIsTransparentFromMoreThanHalfOnAndElseShowsItsOpaquePart)
{
    // The same cell averaged with the picture laid over black and over white. The lighter it is
    // over white, the less is opaque: alpha is 255 less the mean difference, rounded. The shown
    // colour is the one over black times 255 / alpha: with a difference of 127, alpha is 128 and a
    // red of 10 becomes 19.9, shown as 20.
    struct Case {
        Colour overBlack;
        Colour overWhite;
        bool transparent;
        Colour shown;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, true, {}},                   // wholly transparent
        {{10, 20, 30}, {138, 148, 158}, true, {}},                // alpha 127: lighter by 128
        {{10, 20, 30}, {137, 147, 157}, false, {20, 40, 60}},     // alpha 128, its colour at 255 / 128
        {{10, 10, 10}, {137, 138, 138}, true, {}},                // lighter by 127.7 on the mean: 128
        {{100, 50, 0}, {100, 50, 0}, false, {100, 50, 0}},        // opaque
        {{100, 50, 0}, {227, 177, 127}, false, {199, 100, 0}},    // half a cell of (200, 100, 0)
        // Averages rounded apart, lighter over white by 55, 56, 56: 200 x 255 / 199 is past 255.
        {{200, 100, 100}, {255, 156, 156}, false, {255, 128, 128}},
    };
    // One line with a cell for each case, so that x is the number of the case in a failure
    // message.
    ScreenAverages overBlack(static_cast<std::uint16_t>(std::size(cases)), 1);
    ScreenAverages overWhite(static_cast<std::uint16_t>(std::size(cases)), 1);
    for (std::uint16_t x = 0; x < std::size(cases); ++x) {
        overBlack.line(0)[x] = cases[x].overBlack;
        overWhite.line(0)[x] = cases[x].overWhite;
    }
    // The result is written into the averages over black, flags and colours both; those over white
    // serve only as input.
    markTransparency(overBlack, overWhite);
    for (std::uint16_t x = 0; x < std::size(cases); ++x) {
        EXPECT_EQ(overBlack.isTransparent(x, 0), cases[x].transparent) << x;
        // A transparent cell is checked too: its colour must have been cleared to black, not left
        // as the average.
        EXPECT_TRUE(overBlack.at(x, 0) == cases[x].shown) << x << ": " << int{overBlack.at(x, 0).red} << ","
                                                          << int{overBlack.at(x, 0).green} << ","
                                                          << int{overBlack.at(x, 0).blue};
    }
}

TEST(Transparent, AnOpaquePictureConvertsAsWithoutIt)
{
    // Nothing transparent: the reading over white changes no cell, and every encoder its usual way.
    const Bytes opaque = BmpBuilder(40, 30, 24).fill(colourAt).bytes();
    for (const Screen screen : {Screen::Sc2, Screen::Sc4, Screen::Sc5, Screen::Sc6, Screen::Sc7, Screen::Sc10}) {
        Settings settings =
            transparentSettings(screen, searchesForTheEye(screen, 7) ? Dither::Search : Dither::Diffuse, {});
        settings.mode = 3;
        const Converted transparent = convertToScreenFile(settings, opaque);
        // Switches transparency off altogether, where the first conversion had it on without a key
        // colour. All else stays equal, so any differing byte comes from the transparency path.
        settings.transparent.reset();
        EXPECT_TRUE(transparent.file == convertToScreenFile(settings, opaque).file) << screenNumeral(screen);
    }
}
