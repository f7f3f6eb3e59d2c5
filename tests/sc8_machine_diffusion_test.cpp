#include "encode/line/sc8_machine_diffusion.h"

#include "core/sc8_byte.h"
#include "perception/colour_space.h"
#include "support/encoder_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

struct Light {
    double red = 0;
    double green = 0;
    double blue = 0;
};

Light lightOfSamples(Colour colour)
{
    return {linearLight(colour.red), linearLight(colour.green), linearLight(colour.blue)};
}

Light shownLight(std::uint8_t byte)
{
    return lightOfSamples(sc8Colour(byte, Machine::Msx2));
}

// The nearest of the 256 colours by trying them all, ties to the lower byte.
std::uint8_t nearestByTryingAll(Colour colour)
{
    const Light wanted = lightOfSamples(colour);
    const Lab want = labOfLinear(wanted.red, wanted.green, wanted.blue);
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int byte = 0; byte < 256; ++byte) {
        const Light have = shownLight(static_cast<std::uint8_t>(byte));
        const Lab lab = labOfLinear(have.red, have.green, have.blue);
        const double distance = (lab.lightness - want.lightness) * (lab.lightness - want.lightness) +
                                (lab.a - want.a) * (lab.a - want.a) + (lab.b - want.b) * (lab.b - want.b);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = byte;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::vector<OutputLine> flatScreen(Colour colour, std::uint16_t width, std::uint16_t lines)
{
    return encodeScreen(7, width, lines, [colour](std::uint16_t, std::uint16_t) { return colour; });
}

// A pixel alone on the screen passes no error on and receives none: it is the nearest colour.
TEST(Sc8MachineDiffusion, APixelAloneIsTheNearestOfTheMachinesColours)
{
    std::vector<Colour> colours;
    for (int red = 0; red < 256; red += 17) {
        for (int green = 0; green < 256; green += 17) {
            for (int blue = 0; blue < 256; blue += 17) {
                colours.push_back({static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                   static_cast<std::uint8_t>(blue)});
            }
        }
    }
    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
        colours.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())});
    }
    for (const Colour colour : colours) {
        ASSERT_EQ(flatScreen(colour, 1, 1)[0][0], nearestByTryingAll(colour))
            << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue};
    }
}

TEST(Sc8MachineDiffusion, WithoutDiffusionEveryPixelIsItsNearestColour)
{
    std::mt19937 random(70);
    std::vector<Colour> colours(64 * 6);
    for (Colour& colour : colours) {
        colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                  static_cast<std::uint8_t>(random())};
    }
    const std::vector<OutputLine> screen = encodeScreen(
        7, 64, 6, [&](std::uint16_t x, std::uint16_t y) { return colours[y * 64U + x]; }, Dither::None);
    for (std::uint16_t y = 0; y < 6; ++y) {
        for (std::uint16_t x = 0; x < 64; ++x) {
            ASSERT_EQ(screen[y][x], nearestByTryingAll(colours[y * 64U + x])) << x << ", " << y;
        }
    }
}

TEST(Sc8MachineDiffusion, ColoursTheMachineShowsStayExactInEveryPixel)
{
    for (const std::uint8_t byte : {0x00, 0xFF, 0x1C, 0xE0, 0x03, 0x49, 0x6D, 0xB6, 0x2A, 0xC5}) {
        const std::vector<OutputLine> screen = flatScreen(sc8Colour(byte, Machine::Msx2), 256, 12);
        for (const OutputLine& line : screen) {
            for (const std::uint8_t shown : line) {
                ASSERT_EQ(shown, byte);
            }
        }
    }
}

// A flat grey of any level comes out of the four greys alone (neutral in every pixel), and its
// light over the screen is the grey's: within 2 % in every channel. Error lost at the edges of
// the screen would show first in the darkest greys, which light a pixel only every few hundred.
// The levels come in eight runs of 32, tests of their own that can run side by side.
class EveryFlatGrey : public testing::TestWithParam<int> {};

TEST_P(EveryFlatGrey, IsNeutralAndOfTheSameLight)
{
    const std::array<std::uint8_t, 4> greys = {0x00, 0x49, 0x92, 0xFF};
    for (int level = GetParam(); level < GetParam() + 32; ++level) {
        SCOPED_TRACE(testing::Message() << "grey " << level);
        const auto sample = static_cast<std::uint8_t>(level);
        const std::vector<OutputLine> screen = flatScreen({sample, sample, sample}, LINE_BYTES, 212);
        Light sum;
        for (const OutputLine& line : screen) {
            for (const std::uint8_t byte : line) {
                ASSERT_NE(std::find(greys.begin(), greys.end(), byte), greys.end()) << "byte " << int{byte};
                const Light light = shownLight(byte);
                sum.red += light.red;
                sum.green += light.green;
                sum.blue += light.blue;
            }
        }
        const double pixels = 212.0 * LINE_BYTES;
        const double wanted = linearLight(sample);
        for (const double mean : {sum.red / pixels, sum.green / pixels, sum.blue / pixels}) {
            EXPECT_NEAR(mean, wanted, 0.02 * wanted);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryFlatGrey, testing::Range(0, 256, 32),
                         [](const testing::TestParamInfo<int>& run) { return "From" + std::to_string(run.param); });

// Each pixel's error goes to its neighbours on the screen, the shares of those off it included,
// so that over the screen only the last pixel's error is missing from the light shown. (Colours
// whose error the nearest colours never pay back, as the green of a dark purple, are limited
// instead; these are not.)
TEST(Sc8MachineDiffusion, NoErrorIsLostAtTheEdges)
{
    for (const Colour colour : {Colour{100, 150, 200}, Colour{60, 120, 90}, Colour{240, 200, 5}}) {
        constexpr std::uint16_t WIDTH = 5;
        constexpr std::uint16_t LINES = 40;
        Light sum;
        for (const OutputLine& line : flatScreen(colour, WIDTH, LINES)) {
            for (std::uint16_t x = 0; x < WIDTH; ++x) {
                const Light light = shownLight(line[x]);
                sum.red += light.red;
                sum.green += light.green;
                sum.blue += light.blue;
            }
        }
        const Light wanted = lightOfSamples(colour);
        const double pixels = WIDTH * LINES;
        // The last pixel's error is less than the widest step of light between two shown
        // levels, blue's from 145 to 255 (0.283 to 1).
        constexpr double WIDEST_STEP = 0.72;
        EXPECT_NEAR(sum.red, wanted.red * pixels, WIDEST_STEP);
        EXPECT_NEAR(sum.green, wanted.green * pixels, WIDEST_STEP);
        EXPECT_NEAR(sum.blue, wanted.blue * pixels, WIDEST_STEP);
    }
}

// A dark colour with a channel at 0, as flat navy: the lit pixels of the other channels that the
// nearest colours take on the way (navy's teal) leave a debt below 0 in that channel, which the
// diffusion must still see when it picks the next colours, or the debt never falls and the area
// turns grey-teal. Over the flat, the light shown is the colour's within 1 in CIELAB.
TEST(Sc8MachineDiffusion, DarkColoursWithAChannelAtZeroKeepTheirHue)
{
    for (const Colour colour : {Colour{0, 0, 64}, Colour{0, 0, 110}, Colour{64, 0, 0}, Colour{0, 48, 0},
                                Colour{60, 0, 60}, Colour{0, 40, 40}}) {
        SCOPED_TRACE(testing::Message() << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue});
        constexpr std::uint16_t LINES = 64;
        Light sum;
        for (const OutputLine& line : flatScreen(colour, LINE_BYTES, LINES)) {
            for (const std::uint8_t byte : line) {
                const Light light = shownLight(byte);
                sum.red += light.red;
                sum.green += light.green;
                sum.blue += light.blue;
            }
        }
        const double pixels = double{LINES} * LINE_BYTES;
        const Light wanted = lightOfSamples(colour);
        const Lab shown = labOfLinear(sum.red / pixels, sum.green / pixels, sum.blue / pixels);
        EXPECT_LT(std::sqrt(squaredDistance(shown, labOfLinear(wanted.red, wanted.green, wanted.blue))), 1.0);
    }
}

// Lines of parity 1 run right to left with the kernel mirrored: such a line of a picture is the
// mirror image of a line of parity 0 of the mirrored picture, and so is the error it passes down.
TEST(Sc8MachineDiffusion, OddLinesAreTheMirrorOfEvenOnes)
{
    constexpr std::uint16_t WIDTH = 200;
    std::mt19937 random(3);
    std::array<Colour, WIDTH> colours;
    for (Colour& colour : colours) {
        colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                  static_cast<std::uint8_t>(random())};
    }
    std::array<Colour, WIDTH> mirrored;
    std::reverse_copy(colours.begin(), colours.end(), mirrored.begin());
    OutputLine odd{};
    OutputLine even{};
    CarriedError oddCarry;
    CarriedError evenCarry;
    encodeSc8MachineDiffusion(colours, LinePlace{1, false}, odd, oddCarry, Dither::Diffuse);
    encodeSc8MachineDiffusion(mirrored, LinePlace{0, false}, even, evenCarry, Dither::Diffuse);
    for (std::uint16_t x = 0; x < WIDTH; ++x) {
        ASSERT_EQ(odd[x], even[WIDTH - 1 - x]) << x;
        const FloatColour& down = oddCarry.rows[1][x];
        const FloatColour& mirroredDown = evenCarry.rows[0][WIDTH - 1 - x];
        ASSERT_FLOAT_EQ(down.red, mirroredDown.red) << x;
        ASSERT_FLOAT_EQ(down.green, mirroredDown.green) << x;
        ASSERT_FLOAT_EQ(down.blue, mirroredDown.blue) << x;
    }
}

}  // namespace
