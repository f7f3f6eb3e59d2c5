#include "encode/screen/sc2_screen.h"

#include "core/sc2_tables.h"
#include "encode/diffusion/sc2_run_diffusion.h"
#include "encode/palette/sc4_palette.h"
#include "encode/palette/seen_run_search.h"
#include "perception/colour_space.h"

#include <vector>

namespace kavrilo {

namespace {

constexpr int SWEEPS = 4;

// The share of the nearer distance (SeenError): measured on bench/quality -l 192's photos
// (S-CIELAB at 10 / 20 pixels per degree, blurred CIEDE2000), SCREEN 2 at 0.2 gives
// 28.93 / 14.19 / 7.85, at 0.05 32.75 / 11.97 / 7.06, at 0 37.23 / 11.14 / 6.67 (diffused:
// 42.73 / 12.68 / 5.69); SCREEN 4 11.52 / 5.12 / 2.92, 13.52 / 4.39 / 2.47 and 15.74 / 4.23 / 2.32
// (diffused: 16.13 / 5.42 / 2.16). Only 0.05 wins at both distances on both screens.
const SeenError& seen()
{
    static const SeenError error(0.05);
    return error;
}

// The picture rendered as the runs' diffusion renders it (which diffuses for Dither::Search), and
// with Dither::Search the runs then searched for the eye from there.
void renderRuns(const ScreenAverages& averages, std::span<const FloatColour> light, Dither dither, WorkerPool& pool,
                std::span<std::uint8_t> body)
{
    renderSc2Runs(averages, light, dither, pool, body);
    if (dither != Dither::Search) {
        return;
    }
    const std::size_t across = (averages.width() + SC2_RUN_PIXELS - 1) / SC2_RUN_PIXELS;
    std::vector<FloatColour> picture(std::size_t{averages.width()} * averages.lines());
    std::vector<Sc2Run> runs(across * averages.lines());
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::uint16_t x = 0; x < averages.width(); ++x) {
            picture[std::size_t{y} * averages.width() + x] = lightOf(averages.at(x, y));
        }
        for (std::size_t run = 0; run < across; ++run) {
            runs[y * across + run] = sc2RunAt(body, static_cast<std::uint16_t>(run * SC2_RUN_PIXELS), y);
        }
    }
    searchSc2Runs(picture, averages.width(), averages.lines(), light, runs, seen(), SWEEPS, pool);
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::size_t run = 0; run < across; ++run) {
            setSc2Run(body, static_cast<std::uint16_t>(run * SC2_RUN_PIXELS), y, runs[y * across + run]);
        }
    }
}

}  // namespace

ScreenPalette encodeSc2Screen(const ScreenAverages& averages, Dither dither, Machine machine, WorkerPool& pool,
                              std::span<std::uint8_t> body)
{
    const PaletteColours colours =
        machine == Machine::Msx1 ? TMS9918_COLOURS : paletteColours(MSX2_DEFAULT_PALETTE, Machine::Msx2);
    renderRuns(averages, lightOfColours(colours), dither, pool, body);
    return MSX2_DEFAULT_PALETTE;
}

ScreenPalette encodeSc4Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool, std::span<std::uint8_t> body,
                              const std::optional<ScreenPalette>& imposed)
{
    const ScreenPalette palette = imposed ? *imposed : sc4Palette(averages, dither, pool);
    renderRuns(averages, lightOfColours(paletteColours(palette, Machine::Msx2)), dither, pool, body);
    return palette;
}

}  // namespace kavrilo
