/*
 * Turns a picture's averages into pattern and colour bytes, choosing two colours for each run of
 * pixels and passing on what the choice leaves over. renderSc2Runs splits the picture into bands
 * for the pool's threads, and each band sends its lines from top to bottom through
 * Sc2LineRenderer::render. That method settles a whole run first, then walks its pixels to spread
 * their errors into the two rows of CarriedError. The rows swap roles by line parity, so a carry
 * must see consecutive lines. The threads share one const renderer, while each band has a carry of
 * its own.
 */
#include "encode/diffusion/sc2_run_diffusion.h"

#include "perception/colour_space.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace kavrilo {

namespace {

// The part of a pixel's error that render gives the next pixel of the line when no neighbour is
// dropped: 7 of 7 + 3 + 5 + 1. The pair search receives it through sc2RunSearch, so it has to
// change together with the weights in render.
constexpr float FORWARD_WEIGHT = 7.f / 16;

// The colours a picture is drawn in, 1 to 15: colour 0 shows the backdrop.
constexpr std::array<std::uint8_t, PICTURE_COLOURS> PICTURE_COLOUR_NUMBERS = [] {
    std::array<std::uint8_t, PICTURE_COLOURS> numbers{};
    std::iota(numbers.begin(), numbers.end(), std::uint8_t{1});
    return numbers;
}();

// The part of the error passed on: all of it, down to DARKEST_STRENGTH for a picture whose mean
// light is DARK_LIGHT or less; the transparent pixels, which show the backdrop, do not count.
float strengthFor(const ScreenAverages& averages)
{
    // Between the two limits the strength rises in a straight line: a mean of 0.035 lies halfway,
    // so the result is 0.8 + 0.2 x 0.5 = 0.9.
    constexpr float DARK_LIGHT = 0.02f;
    constexpr float LIGHT = 0.05f;
    constexpr float DARKEST_STRENGTH = 0.8f;
    double sum = 0;
    std::size_t shown = 0;  // the pixels not transparent
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::uint16_t x = 0; x < averages.width(); ++x) {
            if (!averages.isTransparent(x, y)) {
                sum += luminanceOf(lightOf(averages.at(x, y)));
                ++shown;
            }
        }
    }
    // The divisor is at least 1, so a wholly transparent picture has a mean of 0 instead of 0 / 0.
    const auto mean = static_cast<float>(sum / static_cast<double>(std::max<std::size_t>(shown, 1)));
    const float lightness = std::clamp((mean - DARK_LIGHT) / (LIGHT - DARK_LIGHT), 0.f, 1.f);
    return DARKEST_STRENGTH + (1 - DARKEST_STRENGTH) * lightness;
}

}  // namespace

Sc2LineRenderer::Sc2LineRenderer(std::span<const FloatColour> light, const RunSearch& how)
    : colours_{PICTURE_COLOUR_NUMBERS, light}, how_(how)
{
}

// Gathers the opaque pixels, still in scan order, and scores each colour on them alone. The first
// colour of the result stays 0 for the transparent pixels, and the second is the cheapest colour
// found.
BestPair Sc2LineRenderer::bestAroundTransparent(const RunPixels& pixels, std::uint8_t transparentChoices) const
{
    RunPixels opaque;
    opaque.count = 0;
    for (unsigned k = 0; k < pixels.count; ++k) {
        if ((transparentChoices >> k & 1) == 0) {
            opaque.light[opaque.count] = pixels.light[k];
            opaque.carried[opaque.count++] = pixels.carried[k];
        }
    }
    BestPair best{0, 0, 0, 0};
    if (opaque.count == 0) {
        return best;
    }
    // Each opaque pixel takes the second colour; the mask clears the bits past the run's end. In a
    // full run with pixels 0 and 1 transparent, the choices are 0xFC.
    best.choices = static_cast<std::uint8_t>(~transparentChoices & (0xFF >> (MOST_RUN_PIXELS - pixels.count)));
    for (const std::uint8_t number : colours_.numbers) {
        const FloatColour& light = colours_.light[number];
        const float cost = runCost(opaque, light, light, 0, how_);
        // A second colour of 0 means that none has been tried yet, since the numbers start at 1;
        // without that test the initial cost of 0 would never be beaten. On a tie the lower number
        // stays.
        if (best.second == 0 || cost < best.cost) {
            best.second = number;
            best.cost = cost;
        }
    }
    return best;
}

float Sc2LineRenderer::render(std::span<const FloatColour> line, LinePlace place, CarriedError& carry,
                              std::span<Sc2Run> runs, const TransparentOfLines& transparent) const
{
    CarriedErrorRow& current = carry.rows[1 - place.parity];
    CarriedErrorRow& next = carry.rows[place.parity];
    const int width = static_cast<int>(line.size());
    const int count = (width + SC2_RUN_PIXELS - 1) / SC2_RUN_PIXELS;
    const bool leftToRight = place.parity == 0;
    const int ahead = leftToRight ? 1 : -1;
    float cost = 0;
    for (int step = 0; step < count; ++step) {
        const int run = leftToRight ? step : count - 1 - step;
        const int start = run * SC2_RUN_PIXELS;
        RunPixels pixels;
        pixels.count = static_cast<unsigned>(std::min<int>(SC2_RUN_PIXELS, width - start));
        // k counts pixels in the order of the scan, so on a line scanned right to left k = 0 of
        // the run at 8 is x = 15. The bits of the choices follow k, those of the pattern byte
        // follow x.
        const auto xOf = [&](unsigned k) {
            return leftToRight ? start + static_cast<int>(k) : start + static_cast<int>(pixels.count - 1 - k);
        };
        std::uint8_t transparentChoices = 0;
        for (unsigned k = 0; k < pixels.count; ++k) {
            const auto x = static_cast<std::size_t>(xOf(k));
            pixels.light[k] = line[x];
            // A copy taken before the run spreads anything, so it holds only what earlier runs and
            // the line above passed on.
            pixels.carried[k] = current[x];
            if (!transparent.line.empty() && transparent.line[x] != 0) {
                transparentChoices |= static_cast<std::uint8_t>(1U << k);
            }
        }
        const BestPair best = transparentChoices != 0 ? bestAroundTransparent(pixels, transparentChoices)
                                                      : bestRunPair(pixels, colours_, how_);
        cost += best.cost;
        // The second colour goes in the high four bits and is shown where the pattern has a 1:
        // second 15 and first 4 give 0xF4.
        Sc2Run bytes{0, static_cast<std::uint8_t>(best.second << 4 | best.first)};
        for (unsigned k = 0; k < pixels.count; ++k) {
            const int x = xOf(k);
            const bool second = (best.choices >> k & 1) != 0;
            if (second) {
                bytes.pattern |= static_cast<std::uint8_t>(0x80 >> (x - start));
            }
            if (how_.strength == 0 || (transparentChoices >> k & 1) != 0) {
                continue;
            }
            // Read afresh rather than from pixels.carried, because the pixels of this run already
            // handled have added their errors to the row since.
            const FloatColour& carried = current[static_cast<std::size_t>(x)];
            const FloatColour& light = pixels.light[k];
            const FloatColour& shown = colours_.light[second ? best.second : best.first];
            const FloatColour error{how_.strength * (limitedTarget(light.red + carried.red) - shown.red),
                                    how_.strength * (limitedTarget(light.green + carried.green) - shown.green),
                                    how_.strength * (limitedTarget(light.blue + carried.blue) - shown.blue)};
            ErrorShares shares(static_cast<std::uint16_t>(width));
            // Dropped neighbours leave their weight to the others: at x = 0, scanning right,
            // nothing lies behind, so the parts are 7, 5 and 1 thirteenths. With no neighbour
            // left, the error goes nowhere.
            shares.add(current, x + ahead, 7, transparent.line);
            shares.addNextLine(next, place.last, x, ahead, {3, 5, 1}, transparent.next);
            shares.spread(error);
        }
        // Past the picture's width the backdrop should show; the darker of the two comes nearest,
        // or colour 0 itself in a run that has it.
        if (transparentChoices == 0 && luminanceOf(colours_.light[best.second]) < luminanceOf(colours_.light[best.first])) {
            bytes.pattern |= static_cast<std::uint8_t>(0xFF >> pixels.count);
        }
        // Stored by position on the line, not by step, so runs reads left to right whichever way
        // the line was scanned.
        runs[static_cast<std::size_t>(run)] = bytes;
    }
    current.fill(FloatColour{});
    return cost;
}


std::array<FloatColour, PALETTE_COLOURS> lightOfColours(const PaletteColours& colours)
{
    std::array<FloatColour, PALETTE_COLOURS> light;
    std::transform(colours.begin(), colours.end(), light.begin(), lightOf);
    return light;
}

RunSearch sc2RunSearch(const ScreenAverages& averages, Dither dither)
{
    return {dither == Dither::None ? 0.f : strengthFor(averages), FORWARD_WEIGHT};
}

float renderSc2Runs(const ScreenAverages& averages, std::span<const FloatColour> light, Dither dither, WorkerPool& pool,
                    std::span<std::uint8_t> body)
{
    const Sc2LineRenderer renderer(light, sc2RunSearch(averages, dither));
    const unsigned bands = (averages.lines() + SC2_BAND_LINES - 1) / SC2_BAND_LINES;
    // One sum for each band, written only by the thread that has the band. Adding them in band
    // order at the end keeps the rounding of the total the same for any number of threads.
    std::vector<float> bandCosts(bands);
    pool.run([&](unsigned t) {
        std::vector<FloatColour> line(averages.width());
        std::vector<Sc2Run> runs((averages.width() + SC2_RUN_PIXELS - 1) / SC2_RUN_PIXELS);
        const auto render = [&](unsigned y, CarriedError& carry) {
            std::transform(averages.line(static_cast<std::uint16_t>(y)).begin(),
                           averages.line(static_cast<std::uint16_t>(y)).end(), line.begin(), lightOf);
            const bool last = y + 1 == averages.lines();
            // The last line has none below it, so an empty span is passed instead of asking for a
            // line past the picture.
            const TransparentOfLines transparent{
                averages.transparentLine(static_cast<std::uint16_t>(y)),
                last ? std::span<const std::uint8_t>{} : averages.transparentLine(static_cast<std::uint16_t>(y + 1))};
            return renderer.render(line, {static_cast<std::uint8_t>(y & 1), last}, carry, runs, transparent);
        };
        for (unsigned band = t; band < bands; band += pool.threads()) {
            CarriedError carry;
            const unsigned start = band * SC2_BAND_LINES;
            const unsigned end = std::min<unsigned>(averages.lines(), start + SC2_BAND_LINES);
            for (unsigned y = start - std::min(start, SC2_LEAD_IN_LINES); y < start; ++y) {
                render(y, carry);
            }
            for (unsigned y = start; y < end; ++y) {
                bandCosts[band] += render(y, carry);
                for (std::size_t run = 0; run < runs.size(); ++run) {
                    setSc2Run(body, static_cast<std::uint16_t>(run * SC2_RUN_PIXELS), static_cast<std::uint16_t>(y), runs[run]);
                }
            }
        }
    });
    writeSc2Tables(body);
    return std::accumulate(bandCosts.begin(), bandCosts.end(), 0.f);
}

}  // namespace kavrilo
