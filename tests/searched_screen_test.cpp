// SCREEN 8, SCREEN 5 and SCREEN 2 and 4 searched for the picture the eye sees (Dither::Search): the faults that the
// search exists to mend, each on a small picture and judged as the previewer decodes the body,
// and the search's own bookkeeping against the seen error computed afresh.
#include "core/palette_table.h"
#include "core/sc5_byte.h"
#include "core/sc2_tables.h"
#include "core/sc8_byte.h"
#include "core/screen_geometry.h"
#include "encode/diffusion/sc2_run_diffusion.h"
#include "encode/palette/seen_run_search.h"
#include "encode/palette/seen_search.h"
#include "encode/screen/encode_screen.h"
#include "perception/colour_space.h"
#include "perception/s_cielab.h"
#include "perception/seen_error.h"

#include "support/encoder_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace kavrilo;

namespace {

// The picture as the previewer shows a body of SCREEN 8 or 5, with an MSX2's colours.
std::vector<Colour> shownPicture(Screen screen, const std::vector<std::uint8_t>& body, const ScreenAverages& averages)
{
    std::vector<Colour> shown;
    const PaletteColours palette =
        screen == Screen::Sc5
            ? paletteColours(unpackPaletteTable(std::span(body).subspan(*paletteTableAddress(screen)).first<PALETTE_TABLE_BYTES>()),
                             Machine::Msx2)
            : PaletteColours{};
    for (int y = 0; y < averages.lines(); ++y) {
        for (int x = 0; x < averages.width(); ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * LINE_BYTES + static_cast<std::size_t>(x);
            shown.push_back(screen == Screen::Sc8
                                ? sc8Colour(body[at], Machine::Msx2)
                                : palette[sc5PixelColour(body[static_cast<std::size_t>(y) * SC5_LINE_BYTES + static_cast<std::size_t>(x) / 2],
                                                         static_cast<unsigned>(x % 2))]);
        }
    }
    return shown;
}

std::vector<Colour> searched(Screen screen, const ScreenAverages& averages)
{
    return shownPicture(screen, encodeScreen(screen, Dither::Search, averages, 2), averages);
}

Lab labOf(Colour colour)
{
    const FloatColour light = lightOf(colour);
    return labOfLinear(light.red, light.green, light.blue);
}

// The mean light of some pixels, in CIELAB.
Lab meanLab(const std::vector<Colour>& pixels)
{
    double red = 0;
    double green = 0;
    double blue = 0;
    for (const Colour pixel : pixels) {
        const FloatColour light = lightOf(pixel);
        red += light.red;
        green += light.green;
        blue += light.blue;
    }
    const auto count = static_cast<double>(pixels.size());
    return labOfLinear(red / count, green / count, blue / count);
}

double deltaE(const Lab& one, const Lab& two)
{
    return std::sqrt(squaredDistance(one, two));
}

constexpr Screen SEARCHED[] = {Screen::Sc8, Screen::Sc5};

// The seen error by its definition: every weighted error plane filtered at each distance, summed
// over every point of the plane, M between the channels; shownAt(i) the light pixel i shows.
double seenErrorAfresh(const std::vector<FloatColour>& picture, int width, int height, const SeenError& seen,
                       const std::function<FloatColour(std::size_t)>& shownAt)
{
    const int across = width + 2 * SeenError::REACH;
    const int down = height + 2 * SeenError::REACH;
    std::array<std::vector<float>, 3> error;
    for (std::size_t c = 0; c < 3; ++c) {
        error[c].assign(static_cast<std::size_t>(across * down), 0.f);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * width + x);
            const FloatColour& light = picture[i];
            const double weight = SeenError::weightOf(0.2126729 * light.red + 0.7151522 * light.green + 0.0721750 * light.blue);
            const Opponent shown = opponentOfLinear(shownAt(i));
            const Opponent wanted = opponentOfLinear(light);
            const std::size_t at = static_cast<std::size_t>((y + SeenError::REACH) * across + x + SeenError::REACH);
            error[0][at] = static_cast<float>(weight * (shown.luminance - wanted.luminance));
            error[1][at] = static_cast<float>(weight * (shown.redGreen - wanted.redGreen));
            error[2][at] = static_cast<float>(weight * (shown.blueYellow - wanted.blueYellow));
        }
    }
    double sum = 0;
    for (std::size_t d = 0; d < SeenError::DISTANCES.size(); ++d) {
        std::array<std::vector<float>, 3> filtered;
        for (std::size_t c = 0; c < 3; ++c) {
            filtered[c].resize(error[c].size());
            seen.filter(d, c, error[c], across, down, filtered[c]);
        }
        for (std::size_t i = 0; i < error[0].size(); ++i) {
            for (std::size_t c = 0; c < 3; ++c) {
                for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
                    sum += seen.share(d) * seen.metric()[c][cPrime] * filtered[c][i] * filtered[cPrime][i];
                }
            }
        }
    }
    return sum;
}

}  // namespace

// The greys that a screen shows: SCREEN 8's four, SCREEN 5's eight palette levels.
std::vector<Colour> screenGreys(Screen screen)
{
    std::vector<Colour> greys;
    for (int i = 0; i < 256; ++i) {
        const Colour colour = screen == Screen::Sc8 ? sc8Colour(static_cast<std::uint8_t>(i), Machine::Msx2)
                                                    : paletteColour({static_cast<std::uint8_t>(i % 8), static_cast<std::uint8_t>(i % 8),
                                                                     static_cast<std::uint8_t>(i % 8)},
                                                                    Machine::Msx2);
        if (colour.red == colour.green && colour.green == colour.blue) {
            greys.push_back(colour);
        }
    }
    return greys;
}

// A flat grey of any level, seen from a distance, stays grey: its mean light has a chroma of at
// most 2, and a lightness within 1 of what the nearest grey that the screen shows would give
// flat (a dark grey may stay black where sparse dots would cost the eye more).
TEST(SearchedScreen, FlatGreysStayNeutral)
{
    for (const Screen screen : SEARCHED) {
        const std::vector<Colour> greys = screenGreys(screen);
        for (int level = 0; level <= 255; level += 15) {
            SCOPED_TRACE(testing::Message() << "SCREEN " << screenNumeral(screen) << ", grey " << level);
            const auto grey = static_cast<std::uint8_t>(level);
            const ScreenAverages flat = pictureOf(48, 40, [&](int, int) { return Colour{grey, grey, grey}; });
            const double wanted = labOf(flat.at(0, 0)).lightness;
            double nearest = 100;
            for (const Colour shown : greys) {
                nearest = std::min(nearest, std::abs(labOf(shown).lightness - wanted));
            }
            const Lab mean = meanLab(searched(screen, flat));
            EXPECT_LE(std::hypot(mean.a, mean.b), 2.0);
            EXPECT_LE(std::abs(mean.lightness - wanted), nearest + 1);
        }
    }
}

// A flat area of a colour that the screen shows is not dotted: every pixel shows that colour.
TEST(SearchedScreen, AFlatColourThatTheScreenShowsIsNotDotted)
{
    const Colour navy = sc8Colour(0b000'000'10, Machine::Msx2);
    const Colour skin = sc8Colour(0b101'110'01, Machine::Msx2);
    for (const Screen screen : SEARCHED) {
        for (const Colour colour : {navy, skin}) {
            const ScreenAverages flat = pictureOf(40, 30, [&](int, int) { return colour; });
            for (const Colour shown : searched(screen, flat)) {
                ASSERT_EQ(shown, colour) << "SCREEN " << screenNumeral(screen);
            }
        }
    }
}

// A flat dark colour with a zero channel, navy, keeps its hue: seen from a distance (the mean
// light) it lies within 2 of the navy (CIE76), not a grey-teal.
TEST(SearchedScreen, AFlatNavyKeepsItsHue)
{
    const Colour navy{0, 0, 64};
    const ScreenAverages flat = pictureOf(48, 40, [&](int, int) { return navy; });
    for (const Screen screen : SEARCHED) {
        EXPECT_LT(deltaE(meanLab(searched(screen, flat)), labOf(navy)), 2.0) << "SCREEN " << screenNumeral(screen);
    }
}

// A picture of two flat colours that SCREEN 5 shows gets exactly those two, each pixel its own.
TEST(SearchedScreen, ATwoColourPictureGetsExactlyItsTwoColours)
{
    const Colour blue = paletteColour({1, 2, 6}, Machine::Msx2);
    const Colour sand = paletteColour({6, 5, 3}, Machine::Msx2);
    const ScreenAverages halves = pictureOf(64, 48, [&](int x, int y) { return x + y < 70 ? blue : sand; });
    const std::vector<Colour> shown = searched(Screen::Sc5, halves);
    for (int y = 0; y < halves.lines(); ++y) {
        for (int x = 0; x < halves.width(); ++x) {
            ASSERT_EQ(shown[static_cast<std::size_t>(y * halves.width() + x)],
                      halves.at(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)))
                << x << ", " << y;
        }
    }
}

// A small sprite of a hue that the background lacks keeps its hue: its pixels' mean light lies
// within 10 of the sprite's colour (CIE76), not a mix of black and white.
TEST(SearchedScreen, ASpriteOnABackgroundKeepsItsHue)
{
    const Colour background{70, 90, 110};
    const Colour sprite{220, 60, 40};
    const auto inSprite = [](int x, int y) { return x >= 50 && x < 58 && y >= 30 && y < 38; };
    const ScreenAverages picture = pictureOf(128, 96, [&](int x, int y) { return inSprite(x, y) ? sprite : background; });
    for (const Screen screen : SEARCHED) {
        const std::vector<Colour> shown = searched(screen, picture);
        std::vector<Colour> spritePixels;
        for (int y = 0; y < picture.lines(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (inSprite(x, y)) {
                    spritePixels.push_back(shown[static_cast<std::size_t>(y * picture.width() + x)]);
                }
            }
        }
        EXPECT_LT(deltaE(meanLab(spritePixels), labOf(sprite)), 10.0) << "SCREEN " << screenNumeral(screen);
    }
}

// The search keeps the seen error's gradient up to date pixel by pixel; the change it reports
// must be the change of the error computed afresh from the pictures before and after, with a run
// preference too, which must lower the error and the breaks' price together and leave far fewer
// breaks.
TEST(SeenSearch, TheChangeItKeepsIsTheChangeOfTheSeenErrorComputedAfresh)
{
    constexpr int WIDTH = 50;
    constexpr int HEIGHT = 45;  // more than one tile each way, and tiles cut short at the edges
    std::mt19937 random(9);
    std::vector<FloatColour> picture(WIDTH * HEIGHT);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const float ramp = static_cast<float>(i % WIDTH) / WIDTH;
        picture[i] = {ramp, 0.5f * (1 - ramp), static_cast<float>(random() % 100) / 100};
    }
    const std::vector<FloatColour> colours = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0.2f, 0.2f}};
    const SeenError seen(0.4);
    const auto cost = [&](const std::vector<std::uint8_t>& indices) {
        return seenErrorAfresh(picture, WIDTH, HEIGHT, seen, [&](std::size_t i) { return colours[indices[i]]; });
    };
    std::vector<std::uint8_t> start(picture.size());
    for (std::size_t i = 0; i < start.size(); ++i) {
        start[i] = static_cast<std::uint8_t>(random() % colours.size());
    }
    // The pixels unlike their left neighbour, which a run preference prices.
    const auto breaks = [&](const std::vector<std::uint8_t>& indices) {
        int count = 0;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            count += i % WIDTH != 0 && indices[i] != indices[i - 1] ? 1 : 0;
        }
        return count;
    };
    double squaredWeights = 0;
    for (const FloatColour& light : picture) {
        const double weight = SeenError::weightOf(0.2126729 * light.red + 0.7151522 * light.green + 0.0721750 * light.blue);
        squaredWeights += weight * weight;
    }
    const double meanSquaredWeight = squaredWeights / static_cast<double>(picture.size());
    WorkerPool pool(3);
    int breaksUnpreferred = 0;
    for (const float preference : {0.f, 2000.f}) {
        std::vector<std::uint8_t> indices = start;
        const double before = cost(indices);
        SeenSearch search(picture, WIDTH, HEIGHT, seen, preference);
        const double change = search.render(colours, indices, 8, pool);
        const double after = cost(indices);
        EXPECT_NEAR(change, after - before, 1e-3 * before) << preference;
        // What the search lowers: the error and the breaks' price together.
        const double breakCost = preference * meanSquaredWeight;
        EXPECT_LT(after + breakCost * breaks(indices), 0.5 * (before + breakCost * breaks(start))) << preference;
        if (preference == 0) {
            breaksUnpreferred = breaks(indices);
        } else {
            EXPECT_LT(breaks(indices), breaksUnpreferred / 2);
        }
    }
}

// The palette's step: for a flat area shown in one wrong colour, the step from the sum of its
// pixels' gradients is the way back to the right colour, off only by what the filters lose past
// the picture's edges (on a picture of 160 x 120 a quarter of the way; here less than 15 %).
TEST(SeenSearch, TheFlatStepOfAFlatAreaLeadsBackToItsColour)
{
    constexpr int WIDTH = 600;
    constexpr int HEIGHT = 500;
    const FloatColour wanted{0.3f, 0.2f, 0.1f};
    const FloatColour shown{0.25f, 0.3f, 0.05f};
    const std::vector<FloatColour> picture(WIDTH * HEIGHT, wanted);
    std::vector<std::uint8_t> indices(picture.size(), 0);
    const SeenError seen(0.3);
    WorkerPool pool(2);
    SeenSearch search(picture, WIDTH, HEIGHT, seen);
    search.render(std::vector<FloatColour>{shown}, indices, 1, pool);
    std::array<double, 3> gradient{};
    double squaredWeights = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::array<double, 3> one = search.weightedGradient(i);
        for (std::size_t c = 0; c < 3; ++c) {
            gradient[c] += one[c];
        }
        squaredWeights += search.weight(i) * search.weight(i);
    }
    const std::array<double, 3> step = seen.flatStep(gradient, squaredWeights);
    const Opponent from = opponentOfLinear(shown);
    const Opponent to = opponentOfLinear(wanted);
    const std::array<double, 3> way = {to.luminance - from.luminance, to.redGreen - from.redGreen, to.blueYellow - from.blueYellow};
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(step[c], way[c], 0.15 * std::abs(way[c]) + 1e-4) << c;
    }
}

// SCREEN 2's runs searched so: the change that the search reports is the change of the seen error
// computed afresh, it falls, and every run keeps the rule: two colours of 1 to 15, and the pixels
// past the picture's width (60 = 7 runs and a half) in the darker of the two.
TEST(SeenRunSearch, TheChangeItKeepsIsTheChangeOfTheSeenErrorAndTheRuleHolds)
{
    constexpr int WIDTH = 60;
    constexpr int HEIGHT = 45;
    constexpr int ACROSS = (WIDTH + 7) / 8;
    std::mt19937 random(5);
    std::vector<FloatColour> picture(WIDTH * HEIGHT);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const float ramp = static_cast<float>(i % WIDTH) / WIDTH;
        picture[i] = {ramp, 0.6f * (1 - ramp), static_cast<float>(random() % 100) / 100};
    }
    const std::array<FloatColour, PALETTE_COLOURS> light = lightOfColours(TMS9918_COLOURS);
    std::vector<Sc2Run> runs(ACROSS * HEIGHT);
    for (Sc2Run& run : runs) {
        run = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(16 + random() % 240)};
        if ((run.colours & 0xF) == 0) {
            run.colours |= 1;
        }
    }
    const SeenError seen(0.05);
    const auto cost = [&] {
        return seenErrorAfresh(picture, WIDTH, HEIGHT, seen, [&](std::size_t i) {
            const std::size_t x = i % WIDTH;
            return light[sc2PixelColour(runs[i / WIDTH * ACROSS + x / 8], x % 8)];
        });
    };
    const double before = cost();
    WorkerPool pool(3);
    const double change = searchSc2Runs(picture, WIDTH, HEIGHT, light, runs, seen, 8, pool);
    const double after = cost();
    EXPECT_LT(after, 0.5 * before);
    EXPECT_NEAR(change, after - before, 1e-3 * before);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Sc2Run run = runs[r];
        ASSERT_NE(run.colours >> 4, 0) << r;
        ASSERT_NE(run.colours & 0xF, 0) << r;
        if (r % ACROSS == ACROSS - 1) {
            const bool foregroundDarker = luminanceOf(light[run.colours >> 4]) < luminanceOf(light[run.colours & 0xF]);
            EXPECT_EQ(run.pattern & 0x0F, foregroundDarker ? 0x0F : 0) << r;
        }
    }
}

// The whole conversion searched: the same file whatever the number of threads, and below the
// diffused start in seen error (as the encoder judges it).
TEST(SeenRunSearch, OneThreadOrEightGiveTheSameFileBelowTheDiffusedOne)
{
    constexpr int WIDTH = 128;  // tiles of 24 x 20: two of a phase in a row, at the same time
    constexpr int HEIGHT = 96;
    const ScreenAverages averages = pictureOf(WIDTH, HEIGHT, [](int x, int y) {
        return Colour{static_cast<std::uint8_t>(2 * x), static_cast<std::uint8_t>(y * 8 / 3),
                      static_cast<std::uint8_t>((x * y) % 251)};
    });
    for (const Screen screen : {Screen::Sc2, Screen::Sc4}) {
        SCOPED_TRACE(screen == Screen::Sc2 ? "SCREEN 2" : "SCREEN 4");
        const std::vector<std::uint8_t> one = encodeScreen(screen, Dither::Search, averages, 1);
        EXPECT_EQ(one, encodeScreen(screen, Dither::Search, averages, 8));
        const std::vector<std::uint8_t> diffused = encodeScreen(screen, Dither::Diffuse, averages, 8);
        const PaletteColours colours =
            screen == Screen::Sc2
                ? TMS9918_COLOURS
                : paletteColours(unpackPaletteTable(std::span(one).subspan(SC2_PALETTE_TABLE).first<PALETTE_TABLE_BYTES>()),
                                 Machine::Msx2);
        const std::array<FloatColour, PALETTE_COLOURS> light = lightOfColours(colours);
        std::vector<FloatColour> picture;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                picture.push_back(lightOf(averages.at(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y))));
            }
        }
        const SeenError seen(0.05);
        const auto seenErrorOf = [&](const std::vector<std::uint8_t>& body) {
            return seenErrorAfresh(picture, WIDTH, HEIGHT, seen, [&](std::size_t i) {
                const auto x = static_cast<std::uint16_t>(i % WIDTH);
                return light[sc2PixelColour(sc2RunAt(body, x, static_cast<std::uint16_t>(i / WIDTH)), x % 8)];
            });
        };
        EXPECT_LT(seenErrorOf(one), 0.9 * seenErrorOf(diffused));
    }
}
