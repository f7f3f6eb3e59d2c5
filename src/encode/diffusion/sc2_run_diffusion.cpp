#include "encode/diffusion/sc2_run_diffusion.h"

#include "core/sc2_tables.h"
#include "encode/diffusion/carried_error.h"
#include "encode/search/sc2_best_pair.h"
#include "perception/colour_space.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace kavrilo {

namespace {

constexpr float FORWARD_WEIGHT = 7.f / 16;

// The colours a picture is drawn in, 1 to 15: colour 0 shows the backdrop.
constexpr std::array<std::uint8_t, PICTURE_COLOURS> PICTURE_COLOUR_NUMBERS = [] {
    std::array<std::uint8_t, PICTURE_COLOURS> numbers{};
    std::iota(numbers.begin(), numbers.end(), std::uint8_t{1});
    return numbers;
}();

float luminanceOf(const FloatColour& light)
{
    return 0.2126f * light.red + 0.7152f * light.green + 0.0722f * light.blue;
}

// The part of the error passed on: all of it, down to DARKEST_STRENGTH for a picture whose mean
// light is DARK_LIGHT or less.
float strengthFor(const ScreenAverages& averages)
{
    constexpr float DARK_LIGHT = 0.02f;
    constexpr float LIGHT = 0.05f;
    constexpr float DARKEST_STRENGTH = 0.8f;
    double sum = 0;
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (const Colour& colour : averages.line(y)) {
            sum += luminanceOf(lightOf(colour));
        }
    }
    const auto mean = static_cast<float>(sum / (static_cast<double>(averages.width()) * averages.lines()));
    const float lightness = std::clamp((mean - DARK_LIGHT) / (LIGHT - DARK_LIGHT), 0.f, 1.f);
    return DARKEST_STRENGTH + (1 - DARKEST_STRENGTH) * lightness;
}

// One line's runs, in the order of the scan, with the error of each passed on.
class LineRuns {
public:
    LineRuns(const ScreenAverages& averages, std::span<const FloatColour> light, const RunSearch& how, CarriedError& carry)
        : averages_(averages), colours_{PICTURE_COLOUR_NUMBERS, light}, how_(how), carry_(carry)
    {
    }

    float render(std::uint16_t y, bool last, std::span<std::uint8_t> body)
    {
        const std::uint8_t parity = y & 1;
        CarriedErrorRow& current = carry_.rows[1 - parity];
        CarriedErrorRow& next = carry_.rows[parity];
        const int width = averages_.width();
        const int runs = (width + SC2_RUN_PIXELS - 1) / SC2_RUN_PIXELS;
        const bool leftToRight = parity == 0;
        const int ahead = leftToRight ? 1 : -1;
        float cost = 0;
        for (int step = 0; step < runs; ++step) {
            const int run = leftToRight ? step : runs - 1 - step;
            const int start = run * SC2_RUN_PIXELS;
            RunPixels pixels;
            pixels.count = static_cast<unsigned>(std::min<int>(SC2_RUN_PIXELS, width - start));
            const auto xOf = [&](unsigned k) {
                return leftToRight ? start + static_cast<int>(k) : start + static_cast<int>(pixels.count - 1 - k);
            };
            for (unsigned k = 0; k < pixels.count; ++k) {
                const auto x = static_cast<std::uint16_t>(xOf(k));
                pixels.light[k] = lightOf(averages_.at(x, y));
                pixels.carried[k] = current[x];
            }
            const BestPair best = bestRunPair(pixels, colours_, how_);
            cost += best.cost;
            Sc2Run bytes{0, static_cast<std::uint8_t>(best.second << 4 | best.first)};
            for (unsigned k = 0; k < pixels.count; ++k) {
                const int x = xOf(k);
                const bool second = (best.choices >> k & 1) != 0;
                if (second) {
                    bytes.pattern |= static_cast<std::uint8_t>(0x80 >> (x - start));
                }
                if (how_.strength == 0) {
                    continue;
                }
                const FloatColour& carried = current[static_cast<std::size_t>(x)];
                const FloatColour& light = pixels.light[k];
                const FloatColour& shown = colours_.light[second ? best.second : best.first];
                const FloatColour error{how_.strength * (limitedTarget(light.red + carried.red) - shown.red),
                                        how_.strength * (limitedTarget(light.green + carried.green) - shown.green),
                                        how_.strength * (limitedTarget(light.blue + carried.blue) - shown.blue)};
                ErrorShares shares(static_cast<std::uint16_t>(width));
                shares.add(current, x + ahead, 7);
                shares.addNextLine(next, last, x, ahead, {3, 5, 1});
                shares.spread(error);
            }
            // Past the picture's width the backdrop should show; the darker of the two comes nearest.
            if (luminanceOf(colours_.light[best.second]) < luminanceOf(colours_.light[best.first])) {
                bytes.pattern |= static_cast<std::uint8_t>(0xFF >> pixels.count);
            }
            setSc2Run(body, static_cast<std::uint16_t>(start), y, bytes);
        }
        current.fill(FloatColour{});
        return cost;
    }

private:
    const ScreenAverages& averages_;
    RunColours colours_;
    RunSearch how_;
    CarriedError& carry_;
};

}  // namespace

std::array<FloatColour, PALETTE_COLOURS> lightOfColours(const PaletteColours& colours)
{
    std::array<FloatColour, PALETTE_COLOURS> light;
    std::transform(colours.begin(), colours.end(), light.begin(), lightOf);
    return light;
}

float renderSc2Runs(const ScreenAverages& averages, std::span<const FloatColour> light, Dither dither, WorkerPool& pool,
                    std::span<std::uint8_t> body)
{
    const RunSearch how{dither == Dither::None ? 0.f : strengthFor(averages), FORWARD_WEIGHT};
    const unsigned bands = (averages.lines() + SC2_BAND_LINES - 1) / SC2_BAND_LINES;
    std::vector<float> bandCosts(bands);
    pool.run([&](unsigned t) {
        std::vector<std::uint8_t> leadIn(body.size());
        for (unsigned band = t; band < bands; band += pool.threads()) {
            CarriedError carry;
            LineRuns runs(averages, light, how, carry);
            const unsigned start = band * SC2_BAND_LINES;
            const unsigned end = std::min<unsigned>(averages.lines(), start + SC2_BAND_LINES);
            for (unsigned y = start - std::min(start, SC2_LEAD_IN_LINES); y < start; ++y) {
                runs.render(static_cast<std::uint16_t>(y), false, leadIn);
            }
            for (unsigned y = start; y < end; ++y) {
                bandCosts[band] += runs.render(static_cast<std::uint16_t>(y), y + 1 == averages.lines(), body);
            }
        }
    });
    writeSc2Tables(body);
    return std::accumulate(bandCosts.begin(), bandCosts.end(), 0.f);
}

}  // namespace kavrilo
