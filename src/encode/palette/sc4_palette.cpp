#include "encode/palette/sc4_palette.h"

#include "core/sc2_tables.h"
#include "encode/diffusion/sc2_run_diffusion.h"
#include "encode/palette/msx2_colours.h"
#include "encode/palette/palette_lookup.h"
#include "encode/palette/palette_search.h"
#include "encode/palette/palette_start.h"
#include "encode/palette/picture_region.h"
#include "perception/colour_space.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kavrilo {

namespace {

// The pair rule's patterns are noise that no palette takes away; weighed as SCREEN 5 weighs its
// dither's (0.2), it holds the search back from palettes that the eye prefers.
constexpr double NOISE_WEIGHT = 0;

// Twice the lines that SCREEN 5 scores on: the rendering is cheap enough, and it pays (sc4_palette.h).
constexpr std::uint16_t SEARCHED_BAND_STEP = 2;

// The region rendered as SCREEN 4 renders a picture, but with each run's pair and pattern chosen
// with nothing passed on along the run (the runs still pass their error on): each pixel's entry
// the colour number its run shows, less one.
double renderedRuns(const PictureRegion& region, const RunSearch& how, const PaletteLookup& palette, CarriedError& carry,
                    std::span<std::uint8_t> chosen)
{
    std::array<FloatColour, PALETTE_COLOURS> light{};
    for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
        light[c + 1] = palette.light(static_cast<std::uint8_t>(c));
    }
    const Sc2LineRenderer renderer(light, how);
    const auto width = static_cast<std::size_t>(region.width());
    std::vector<Sc2Run> runs((width + SC2_RUN_PIXELS - 1) / SC2_RUN_PIXELS);
    std::int64_t squared = 0;
    for (std::size_t r = 0; r < static_cast<std::size_t>(region.height()); ++r) {
        const LinePlace place{static_cast<std::uint8_t>(r & 1), r + 1 == static_cast<std::size_t>(region.height())};
        renderer.render(region.lightOfLine(r), place, carry, runs, region.transparentOf(r));
        const std::span<const Colour> averages = region.line(r);
        for (std::size_t x = 0; x < width; ++x) {
            // Colour 0, a transparent pixel's, is no entry: TRANSPARENT_CHOICE.
            const auto entry = static_cast<std::uint8_t>(sc2PixelColour(runs[x / SC2_RUN_PIXELS], x % SC2_RUN_PIXELS) - 1);
            chosen[r * width + x] = entry;
            if (entry != TRANSPARENT_CHOICE) {
                squared += squaredError(palette.shown(entry), averages[x]);
            }
        }
    }
    return static_cast<double>(squared);
}

}  // namespace

ScreenPalette sc4Palette(const ScreenAverages& averages, Dither dither, WorkerPool& pool)
{
    const PictureRegion searched(averages, searchedLines(averages.lines(), SEARCHED_BAND_STEP));
    const RunSearch how{sc2RunSearch(averages, dither).strength, 0};
    const PaletteCodes codes = searchedPalette(
        searched, startingPalette(averages, PICTURE_COLOURS),
        [&](const PaletteLookup& palette, CarriedError& carry, std::span<std::uint8_t> chosen) {
            return renderedRuns(searched, how, palette, carry, chosen);
        },
        NOISE_WEIGHT, pool);
    ScreenPalette palette{};  // colour 0 black
    for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
        palette[c + 1] = levelsOfCode(codes[c]);
    }
    return palette;
}

}  // namespace kavrilo
