#include "encode/palette/sc4_palette.h"

#include "core/sc2_tables.h"
#include "encode/diffusion/sc2_run_diffusion.h"
#include "encode/palette/k_means.h"
#include "perception/colour_space.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace kavrilo {

namespace {

constexpr int KMEANS_ROUNDS = 10;
constexpr int REFINING_ROUNDS = 4;
constexpr unsigned LEVELS = 8;

Lab labOf(const FloatColour& light)
{
    return labOfLinear(light.red, light.green, light.blue);
}

// Each centre in turn the colour nearest to it of those not yet taken.
ScreenPalette startingPalette(const ScreenAverages& averages)
{
    std::vector<WeightedPoint> points;
    for (std::uint16_t y = 0; y < averages.lines(); y += 2) {
        for (std::uint16_t x = 0; x < averages.width(); x += 2) {
            const Lab lab = labOf(lightOf(averages.at(x, y)));
            points.push_back({{static_cast<float>(lab.lightness), static_cast<float>(lab.a), static_cast<float>(lab.b)}});
        }
    }
    const std::vector<Centre> centres = kMeans(points, PICTURE_COLOURS, KMEANS_ROUNDS);
    ScreenPalette palette{};
    std::array<bool, LEVELS * LEVELS * LEVELS> taken{};
    for (std::size_t c = 0; c < centres.size(); ++c) {
        const Lab centre{centres[c][0], centres[c][1], centres[c][2]};
        double nearest = std::numeric_limits<double>::infinity();
        std::size_t chosen = 0;
        for (std::size_t code = 0; code < taken.size(); ++code) {
            const PaletteLevels levels{static_cast<std::uint8_t>(code >> 6), static_cast<std::uint8_t>(code >> 3 & 7),
                                       static_cast<std::uint8_t>(code & 7)};
            const double distance = squaredDistance(labOf(lightOf(paletteColour(levels, Machine::Msx2))), centre);
            if (!taken[code] && distance < nearest) {
                nearest = distance;
                chosen = code;
            }
        }
        taken[chosen] = true;
        palette[c + 1] = {static_cast<std::uint8_t>(chosen >> 6), static_cast<std::uint8_t>(chosen >> 3 & 7),
                          static_cast<std::uint8_t>(chosen & 7)};
    }
    return palette;
}

// The level whose light is nearest to a mean light.
std::uint8_t nearestLevel(double light)
{
    std::uint8_t best = 0;
    for (std::uint8_t level = 1; level < LEVELS; ++level) {
        if (std::abs(linearLight(showLevel3(level)) - light) < std::abs(linearLight(showLevel3(best)) - light)) {
            best = level;
        }
    }
    return best;
}

struct LightSum {
    double red = 0;
    double green = 0;
    double blue = 0;
    double count = 0;
};

// Each colour moved to the mean light of the pixels that show it in the rendered body.
ScreenPalette movedPalette(const ScreenPalette& palette, const ScreenAverages& averages, std::span<const std::uint8_t> body)
{
    std::array<LightSum, PALETTE_COLOURS> sums{};
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::uint16_t x = 0; x < averages.width(); ++x) {
            const std::uint8_t colour = sc2PixelColour(sc2RunAt(body, x, y), x % SC2_RUN_PIXELS);
            const FloatColour light = lightOf(averages.at(x, y));
            LightSum& sum = sums[colour];
            sum.red += light.red;
            sum.green += light.green;
            sum.blue += light.blue;
            ++sum.count;
        }
    }
    ScreenPalette moved = palette;
    for (std::size_t c = 1; c < PALETTE_COLOURS; ++c) {
        if (sums[c].count > 0) {
            moved[c] = {nearestLevel(sums[c].red / sums[c].count), nearestLevel(sums[c].green / sums[c].count),
                        nearestLevel(sums[c].blue / sums[c].count)};
        }
    }
    return moved;
}

}  // namespace

ScreenPalette sc4Palette(const ScreenAverages& averages, Dither dither, WorkerPool& pool)
{
    std::vector<std::uint8_t> body(std::size_t{SC2_LAST_ADDRESS} + 1);
    const auto render = [&](const ScreenPalette& palette) {
        std::fill(body.begin(), body.end(), 0);
        return renderSc2Runs(averages, lightOfColours(paletteColours(palette, Machine::Msx2)), dither, pool, body);
    };
    ScreenPalette best = startingPalette(averages);
    float bestCost = render(best);
    for (int round = 0; round < REFINING_ROUNDS; ++round) {
        const ScreenPalette moved = movedPalette(best, averages, body);
        if (moved == best) {
            break;
        }
        const float cost = render(moved);
        if (cost >= bestCost) {
            break;
        }
        best = moved;
        bestCost = cost;
    }
    return best;
}

}  // namespace kavrilo
