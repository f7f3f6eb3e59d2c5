/*
 * Renders a picture for SCREEN 8 in two passes: error diffusion in linear light gives each pixel a
 * starting byte, and the search under the seen error then revises those bytes. Both passes take
 * the same linear-light picture and the same palette, so a byte means the same colour in each.
 */
#include "encode/screen/sc8_screen.h"

#include "core/screen_geometry.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/sc8_machine_palette.h"
#include "encode/palette/seen_search.h"
#include "perception/colour_space.h"

#include <vector>

namespace kavrilo {

namespace {

// The share of the nearer distance (SeenError): measured on bench/quality's photos (S-CIELAB at
// 10 / 20 pixels per degree), 0.3 gives 6.79 / 2.39; 0.5 6.64 / 2.65; 1 6.56 / 3.02; 0 11.43 / 2.32.
constexpr double NEAR_SHARE = 0.3;
constexpr int SWEEPS = 4;

}  // namespace

void encodeSc8SearchedScreen(const ScreenAverages& averages, float runPreference, WorkerPool& pool,
                             std::span<std::uint8_t> bitmap)
{
    const Sc8MachinePalette& palette = sc8MachinePalette();
    const std::size_t width = averages.width();
    std::vector<FloatColour> light(width * averages.lines());
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::uint16_t x = 0; x < averages.width(); ++x) {
            light[y * width + x] = lightOf(averages.at(x, y));
        }
    }
    std::vector<std::uint8_t> bytes(light.size());
    // Has to come before the search, which starts from these bytes; the 1 passes on all of the
    // error.
    diffuseInLight(light, width, palette, LightDiffusion{1, true}, bytes);
    static const SeenError seen(NEAR_SHARE);
    SeenSearch search(light, averages.width(), averages.lines(), seen, runPreference);
    search.render(palette.lights(), bytes, SWEEPS, pool);
    // The bytes are packed at width a line, the bitmap's lines lie LINE_BYTES apart.
    for (std::size_t y = 0; y < averages.lines(); ++y) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                    bitmap.begin() + static_cast<std::ptrdiff_t>(y * LINE_BYTES));
    }
}

}  // namespace kavrilo
