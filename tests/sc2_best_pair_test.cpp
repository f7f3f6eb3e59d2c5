// The pair search of SCREEN 2 and 4 against its plain reference: every pattern of every pair,
// each costed by runCost, on random runs with and without error passed on along the run.
#include "encode/search/sc2_best_pair.h"

#include "core/sc2_tables.h"
#include "perception/colour_space.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

using namespace kavrilo;

namespace {

// Returns the lowest runCost over all pairs and patterns, as the yardstick for bestRunPair. It
// gives only the cost, so where several pairs tie, the search may pick another one. With fewer
// than two colours it returns infinity.
float bruteForceCost(const RunPixels& pixels, const RunColours& colours, const RunSearch& how)
{
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < colours.numbers.size(); ++i) {
        // Starting at i + 1 takes each pair once: 15 colours make 105 pairs.
        for (std::size_t j = i + 1; j < colours.numbers.size(); ++j) {
            // One bit per pixel, so 3 pixels give 8 patterns. The counter is wider than the byte
            // passed on: with 8 pixels a byte would wrap at 255 and the loop would never end.
            for (unsigned choices = 0; choices < 1U << pixels.count; ++choices) {
                best = std::min(best, runCost(pixels, colours.light[colours.numbers[i]], colours.light[colours.numbers[j]],
                                              static_cast<std::uint8_t>(choices), how));
            }
        }
    }
    return best;
}

TEST(Sc2BestPair, EqualsTryingEveryPatternOfEveryPair)
{
    std::array<FloatColour, 16> light;
    for (std::size_t c = 0; c < light.size(); ++c) {
        light[c] = lightOf(TMS9918_COLOURS[c]);
    }
    // Numbers 1 to 15 index light directly, so colour 0 is never offered.
    std::array<std::uint8_t, 15> numbers;
    std::iota(numbers.begin(), numbers.end(), std::uint8_t{1});
    const RunColours colours{numbers, light};
    // The fixed seed repeats the same runs, so a failing trial can be found again.
    std::mt19937 random(24);
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_real_distribution<float> carried(-0.4f, 0.4f);
    const RunSearch searches[] = {{0, 0}, {1, 7.f / 16}, {0.8f, 7.f / 16}, {1, 1}};
    for (const RunSearch& how : searches) {
        for (int trial = 0; trial < 60; ++trial) {
            RunPixels pixels;
            // Trials 0, 10, up to 50 take short runs of 1 to 6 pixels; the rest are full.
            pixels.count = trial % 10 == 0 ? 1U + static_cast<unsigned>(trial / 10) : MOST_RUN_PIXELS;
            for (unsigned k = 0; k < pixels.count; ++k) {
                pixels.light[k] = {unit(random), unit(random), unit(random)};
                pixels.carried[k] = {carried(random), carried(random), carried(random)};
            }
            SCOPED_TRACE(testing::Message() << "strength " << how.strength << ", forward " << how.forward << ", trial "
                                            << trial << ", " << pixels.count << " pixels");
            const BestPair best = bestRunPair(pixels, colours, how);
            // Exact equality of floats: a search that adds its terms in another order than runCost
            // may fail here by rounding alone.
            EXPECT_EQ(best.cost, bruteForceCost(pixels, colours, how));
            EXPECT_LT(best.first, best.second);
            // The pair and pattern returned must themselves produce the reported cost.
            EXPECT_EQ(best.cost, runCost(pixels, light[best.first], light[best.second], best.choices, how));
            // No bits above the run's pixels: with 3 pixels, choices stays below 8.
            EXPECT_EQ(best.choices >> pixels.count, 0);
        }
    }
}

// The eye sees an error of the same light the larger the darker the colour under it, channel by
// channel; a black run still has weights to compare by.
TEST(Sc2BestPair, ErrorCostsMoreInTheChannelWhereTheRunIsDark)
{
    const auto runOf = [](const FloatColour& light) {
        RunPixels pixels;
        pixels.light.fill(light);
        return pixels;
    };
    struct Case {
        const char* channel;
        FloatColour error;
        FloatColour darkIn;
    };
    const Case cases[] = {
        {"red", {0.05f, 0, 0}, {0.01f, 0.6f, 0.6f}},
        {"green", {0, 0.05f, 0}, {0.6f, 0.01f, 0.6f}},
        {"blue", {0, 0, 0.05f}, {0.6f, 0.6f, 0.01f}},
    };
    const FloatColour shown{0.3f, 0.3f, 0.3f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const FloatColour off{shown.red + c.error.red, shown.green + c.error.green, shown.blue + c.error.blue};
        const float dark = runPixelCost(off, shown, runChannelWeights(runOf(c.darkIn)));
        // Both costs compare the same two colours, and the runs differ only in the tested channel,
        // 0.01 against 0.6, so only the weights can part them.
        const float light = runPixelCost(off, shown, runChannelWeights(runOf({0.6f, 0.6f, 0.6f})));
        EXPECT_GT(dark, 1.5f * light);
    }
    const FloatColour black = runChannelWeights(runOf({}));
    // Catches a division by zero light.
    EXPECT_TRUE(std::isfinite(black.red) && std::isfinite(black.green) && std::isfinite(black.blue));
    // A weight of zero would be finite too, but would make errors free.
    EXPECT_GT(runPixelCost({0.1f, 0.1f, 0.1f}, {}, black), 0);
}

}  // namespace
